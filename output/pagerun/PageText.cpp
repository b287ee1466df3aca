#include "output/pagerun/PageText.h"
#include "core/Interaction.h"
#include "core/VbError.h"
#include "platform/imagebox/control/ImageCore.h"
#include <QCoreApplication>
#include <chrono>
#include <future>

namespace pagerun {

RunText::RunText(const OcrSettingsRecord& choice, bool pdf)
{
    if (choice.AddText == 0 || !pdf)
        return;
    auto engines = std::make_shared<pageocr::OcrEngines>(choice.Languages.trimmed());
    const QString error = engines->start();
    if (!error.isEmpty()) {
        MsgBox(pageocr::startFailureMessage(error), vbmsg::vbExclamation);
        return;
    }
    m_engines = std::move(engines);
}

void RunText::countIn(PipelineStart& start, int workers) const
{
    if (!m_engines)
        return;
    start.heldByRun += qint64(std::max(workers, 1)) * pageocr::engineBytes(m_engines->languages());
    start.workBytes = [](qint64 pixelBytes) { return pageocr::workingBytes(pixelBytes / 4); };
}

void RunText::recognise(const ImageCore& box, PreparedPage& out) const
{
    if (!m_engines || !box.hasImage())
        return;
    try {
        out.text = m_engines->recognise(box.pixels(), box.dpiX(), box.dpiY());
    } catch (const VbError& e) {
        out.textError = e.description();
    } catch (const std::exception& e) {
        out.textError = QString::fromLocal8Bit(e.what());
    }
}

void RunText::place(ImageCore& work, const PreparedPage& page, const QString& pageName) const
{
    if (!m_engines)
        return;
    if (!page.textError.isEmpty())
        MsgBox(pageocr::pageFailureMessage(pageName, page.textError), vbmsg::vbExclamation);
    // Pages without words get no text layer.
    work.usePageText(page.text && page.text->wordCount() > 0 ? page.text : nullptr);
}

void RunText::recogniseHere(ImageCore& work, const QString& pageName) const
{
    if (!m_engines || !work.hasImage())
        return;
    PreparedPage page;
    const QImage picture = work.pixels();
    const double dpiX = work.dpiX(), dpiY = work.dpiY();
    auto engines = m_engines;
    std::future<void> done = std::async(std::launch::async, [&] {
        try {
            page.text = engines->recognise(picture, dpiX, dpiY);
        } catch (const VbError& e) {
            page.textError = e.description();
        } catch (const std::exception& e) {
            page.textError = QString::fromLocal8Bit(e.what());
        }
    });
    // The window keeps drawing meanwhile; a Cancel is seen between pages, as on every run.
    while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    done.get();
    place(work, page, pageName);
}
}  // namespace pagerun
