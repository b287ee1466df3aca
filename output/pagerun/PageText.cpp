#include "output/pagerun/PageText.h"
#include "output/pagerun/PipelineStart.h"
#include "output/pagerun/OcrPicture.h"
#include "core/Interaction.h"
#include "core/VbError.h"
#include "core/WorkPool.h"
#include "platform/imagebox/control/ImageCore.h"
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <future>

namespace pagerun {
namespace {
// Runs body; what it raises becomes out's textError (the page is then written without text).
template <class Body> void keepingTextError(PreparedPage& out, Body&& body)
{
    try {
        body();
    } catch (const VbError& e) {
        out.textError = e.description();
    } catch (const std::exception& e) {
        out.textError = QString::fromLocal8Bit(e.what());
    }
}

// The words on picture into out; a page with words has its JPEG file (jpeg, when it is one) go in a Flate
// stream, as OCRmyPDF stores scanned text, which compresses.
void wordsInto(pageocr::OcrEngines& engines, const QImage& picture, double dpiX, double dpiY, const QString& jpeg,
               PreparedPage& out)
{
    out.text = engines.recognise(picture, dpiX, dpiY);
    if (out.text && out.text->wordCount() > 0)
        out.deflatedJpeg = ImageCore::deflateJpegFile(jpeg, dpiX, dpiY);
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
    // An untouched JPEG that goes in as its bytes is read in grey for the recogniser only.
    const bool decodedAnyway = !(start.jpegsStayUndecoded && !start.replay);
    auto rowBytes = [paths = start.paths, decodedAnyway](int row) -> qint64 {
        const QString& path = paths.at(row);
        const qint64 picture = ocrPictureBytes(path, decodedAnyway);
        const qint64 pixels = estimatedPixelBytes(path);
        if (picture < pixels)  // the JPEG read in grey, nothing else decoded
            return picture + pageocr::workingBytes(picture);
        return pixels + pixels / 4 + pageocr::workingBytes(pixels / 4);  // decoded, and a grey copy
    };
    const qint64 budget = memoryBudgetBytes(pipeline.MemoryBudgetMB);
    const qint64 engine = pageocr::engineBytes(m_engines->languages());
    const qint64 row = start.paths.isEmpty() ? 0 : rowBytes(0);
    const qint64 fit = budget / std::max<qint64>(engine + row, 1);
    const int engines = int(std::clamp<qint64>(fit, 1, workerCount(pipeline.Workers)));
    m_engines->setMaxEngines(engines);
    start.heldByRun += engines * engine;
    start.rowBytes = rowBytes;
}

void RunText::recognise(const ImageCore& box, PreparedPage& out) const
{
    if (!m_engines || !box.hasImage())
        return;
    keepingTextError(out, [&] {
        const QImage picture = ocrPictureOf(box);
        // While the engine works the row holds its grey copy and working memory too. A JPEG not decoded
        // yet keeps its estimate, which counts them already.
        const qint64 grey = qint64(picture.width()) * picture.height();
        out.holdsNow(box, nullptr, grey + pageocr::workingBytes(grey));
        wordsInto(*m_engines, picture, box.dpiX(), box.dpiY(), box.untouchedJpegSource(), out);
    });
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
    const QImage picture = ocrPictureOf(work);
    const double dpiX = work.dpiX(), dpiY = work.dpiY();
    const QString jpeg = work.untouchedJpegSource();
    auto engines = m_engines;
    // On a thread of the work pool, which outlives the run; this thread waits for it below.
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> done = finished->get_future();
    workpool::post([&, engines, finished] {
        keepingTextError(page, [&] { wordsInto(*engines, picture, dpiX, dpiY, jpeg, page); });
        finished->set_value();
    });
    // The window keeps drawing meanwhile; a Cancel is seen between pages, as on every run.
    while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    done.get();
    place(work, page, pageName);
}
}  // namespace pagerun
