#pragma once
// Text recognition of a run's pages with Tesseract's LSTM engine, for the invisible text layer of the
// PDF pages. A run makes one OcrEngines; each worker borrows an engine for a page and gives it back, so
// no more engines exist than pages are recognised at once, and each is made once in the run (loading a
// language takes a while). Each engine works on the one thread that calls it (its OpenMP regions are
// limited to that thread, as OMP_THREAD_LIMIT=1 does for OCRmyPDF's engines): the run's parallelism is
// its workers.
#include "foundation/settings/Settings.h"
#include "platform/imagebox/documents/PdfTextLayer.h"
#include <QImage>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace pageocr {
// The languages whose data Tesseract finds (sorted, without the script detector "osd").
QStringList installedLanguages();
// The first part of a choice such as "eng+deu" that is not installed; "" when every part is. A blank
// choice names itself.
QString missingLanguage(const QString& languages);
// "Recognising text" and the page's name: what the progress shows while a page is recognised.
QString progressText(const QString& pageName);
// The message of a page the engine failed on (it is written without text).
QString pageFailureMessage(const QString& pageName, const QString& reason);
// The message when no engine can start (the run then writes its pages without text).
QString startFailureMessage(const QString& reason);

// Memory an engine holds between pages (its language models, about 12 MB with "eng") and what it takes
// to recognise a grey page of that many pixels (its own copies, binary page, layout and activations:
// about 3.5 bytes a pixel), for the pipeline's budget. Measured with six engines at once on 300 dpi
// Letter pages, with a margin.
qint64 engineBytes(const QString& languages);
qint64 workingBytes(qint64 pixelCount);

class OcrEngines {
public:
    // At most maxEngines engines exist at once (a page waits for one to be free).
    explicit OcrEngines(QString languages, int maxEngines = 64);
    ~OcrEngines();
    OcrEngines(const OcrEngines&) = delete;
    OcrEngines& operator=(const OcrEngines&) = delete;

    const QString& languages() const { return m_languages; }
    // Lowers (or raises) the number of engines that may exist at once; set before the pages come.
    void setMaxEngines(int maxEngines);
    // Makes the first engine now, on the calling thread: "" when it started, else why not (then every
    // recognise() fails the same way).
    QString start();
    // The words on picture (any format) at its resolution (dpi outside 70..2400: the engine estimates it).
    // Any thread; raises VbError when the engine fails on the page.
    std::shared_ptr<const RecognisedText> recognise(const QImage& picture, double dpiX, double dpiY);

    // Ends the recognitions under way (they fail at once) and every later one: the run stops.
    void cancel();

    // Test seam: called with the picture before each recognition; it may throw to fail that page.
    static void setPageHookForTesting(std::function<void(const QImage&)> hook);

private:
    struct Engine;
    std::unique_ptr<Engine> borrow();
    void giveBack(std::unique_ptr<Engine> engine);

    const QString m_languages;
    int m_maxEngines;
    std::mutex m_lock;
    std::condition_variable m_returned;
    std::vector<std::unique_ptr<Engine>> m_idle;
    int m_made = 0;
    std::atomic<bool> m_cancelled{false};
    QString m_startError;
};
}  // namespace pageocr
