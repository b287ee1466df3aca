#include "output/pagerun/PageText.h"
#include "core/Interaction.h"
#include "core/VbError.h"
#include "platform/imagebox/control/ImageCore.h"
#include <QCoreApplication>
#include <QImageReader>
#include <algorithm>
#include <chrono>
#include <future>

namespace pagerun {
namespace {
// What the recogniser reads. An untouched JPEG is read from its file (a grey one stays one byte a pixel),
// so the page need not be decoded in full colour when the file goes into the PDF as it stands.
QImage pictureOf(const ImageCore& box)
{
    const QString jpeg = box.untouchedJpegSource();
    if (!jpeg.isEmpty()) {
        QImageReader reader(jpeg);
        reader.setAutoTransform(true);
        const QImage picture = reader.read();
        if (!picture.isNull() && picture.size() == box.imageSize())
            return picture;
    }
    return box.pixels();
}
}  // namespace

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

void RunText::countIn(PipelineStart& start, const PipelineSettingsRecord& pipeline) const
{
    if (!m_engines)
        return;
    const qint64 budget = qint64(std::max<int32_t>(pipeline.MemoryBudgetMB, 1)) * 1024 * 1024;
    const qint64 engine = pageocr::engineBytes(m_engines->languages());
    const qint64 pixels = start.paths.isEmpty() ? 0 : estimatedPixelBytes(start.paths.first());
    const qint64 row = pixels + pageocr::workingBytes(pixels / 4);
    const qint64 fit = budget / std::max<qint64>(engine + row, 1);
    const int engines = int(std::clamp<qint64>(fit, 1, workerCount(pipeline.Workers)));
    m_engines->setMaxEngines(engines);
    start.heldByRun += engines * engine;
    start.workBytes = [](qint64 pixelBytes) { return pageocr::workingBytes(pixelBytes / 4); };
}

void RunText::recognise(const ImageCore& box, PreparedPage& out) const
{
    if (!m_engines || !box.hasImage())
        return;
    try {
        out.text = m_engines->recognise(pictureOf(box), box.dpiX(), box.dpiY());
        // Scanned text compresses: the JPEG's bytes go in a Flate stream, as OCRmyPDF stores them.
        if (out.text && out.text->wordCount() > 0)
            out.deflatedJpeg = box.ImgPdfDeflateJpeg();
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
    work.useDeflatedJpeg(page.deflatedJpeg);
}

void RunText::stop() const
{
    if (m_engines)
        m_engines->cancel();
}

void RunText::recogniseHere(ImageCore& work, const QString& pageName) const
{
    if (!m_engines || !work.hasImage())
        return;
    PreparedPage page;
    const QImage picture = pictureOf(work);
    const double dpiX = work.dpiX(), dpiY = work.dpiY();
    const QString jpeg = work.untouchedJpegSource();
    auto engines = m_engines;
    std::future<void> done = std::async(std::launch::async, [&] {
        try {
            page.text = engines->recognise(picture, dpiX, dpiY);
            if (page.text && page.text->wordCount() > 0)
                page.deflatedJpeg = ImageCore::deflateJpegFile(jpeg, dpiX, dpiY);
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
