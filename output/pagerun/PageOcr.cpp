/*
 * Turns page pictures into lines of words with boxes and baselines, using a pool of Tesseract
 * engines shared by the worker threads. recognise() converts the picture to grey, borrows an
 * engine, reads the words through the result iterator and gives the engine back, also when the
 * page fails. One mutex guards the idle list, the number of engines made and the start error; the
 * cancel flag is atomic because the engine polls it in mid-page. The first engine that fails to
 * load leaves its reason behind, and later borrowers raise that same error.
 */
#include "output/pagerun/PageOcr.h"
#include "core/VbError.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <dlfcn.h>

namespace pageocr {
namespace {
// The hook is read without a lock in each recognise(), so it has to be set before the workers
// start.
std::function<void(const QImage&)>& pageHook()
{
    static std::function<void(const QImage&)> hook;
    return hook;
}

// Where Tesseract looks for its data: TESSDATA_PREFIX (itself or its tessdata folder), else where
// Debian's language packages put it.
QString dataFolder()
{
    QStringList candidates;
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    if (!prefix.isEmpty())
        candidates << prefix << prefix + QStringLiteral("/tessdata");
    candidates << QStringLiteral("/usr/share/tesseract-ocr/5/tessdata")
               << QStringLiteral("/usr/share/tesseract-ocr/4.00/tessdata") << QStringLiteral("/usr/share/tessdata");
    // The first folder holding any language data wins as a whole; languages are not gathered from
    // several folders.
    for (const QString& c : candidates)
        if (!QDir(c).entryList({QStringLiteral("*.traineddata")}, QDir::Files).isEmpty())
            return c;
    return {};
}

// One thread per engine, as OMP_THREAD_LIMIT=1 would give: libgomp (which the engine uses) reads its
// environment when it is loaded, before main, so the limit is set where it still counts: the calling
// thread's max-active-levels, 0 while the engine runs (every parallel region started on this thread runs
// on it alone), and back afterwards for whatever else the thread runs. Eight engines at once took 2.6 s
// so against 7.5 s with the engine's own threads.
class OneThreadPerEngine {
public:
    OneThreadPerEngine()
    {
        // Both functions are looked up in the running process. When either is missing, m_before
        // stays -1 and the destructor restores nothing.
        if (get() && set()) {
            m_before = get()();
            set()(0);
        }
    }
    ~OneThreadPerEngine()
    {
        if (m_before >= 0)
            set()(m_before);
    }
    OneThreadPerEngine(const OneThreadPerEngine&) = delete;
    OneThreadPerEngine& operator=(const OneThreadPerEngine&) = delete;

private:
    using Get = int (*)();
    using Set = void (*)(int);
    static Get get()
    {
        static const auto f = reinterpret_cast<Get>(dlsym(RTLD_DEFAULT, "omp_get_max_active_levels"));
        return f;
    }
    static Set set()
    {
        static const auto f = reinterpret_cast<Set>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
        return f;
    }
    int m_before = -1;
};

// Takes over a string that Tesseract allocated with new[] and frees it; null gives an empty
// string.
QString utf8(const char* text)
{
    const QString s = QString::fromUtf8(text ? text : "");
    delete[] text;
    return s;
}
}  // namespace

QStringList installedLanguages()
{
    const QString folder = dataFolder();
    QStringList found;
    for (const QString& f : QDir(folder).entryList({QStringLiteral("*.traineddata")}, QDir::Files, QDir::Name)) {
        const QString lang = QFileInfo(f).completeBaseName();
        if (lang != u"osd" && !lang.isEmpty())
            found << lang;
    }
    return found;
}

QString missingLanguage(const QString& languages)
{
    const QStringList have = installedLanguages();
    const QStringList parts = languages.split(QLatin1Char('+'));
    // With only "eng" installed, "eng+deu" gives "deu". "eng+" has a blank part, so the whole
    // choice is returned, as a blank name would tell the user nothing.
    for (const QString& p : parts)
        if (p.trimmed().isEmpty() || !have.contains(p.trimmed()))
            return p.trimmed().isEmpty() ? languages : p.trimmed();
    return {};
}

QString progressText(const QString& pageName) { return QStringLiteral("Recognising text - ") + pageName; }

QString pageFailureMessage(const QString& pageName, const QString& reason)
{
    return QStringLiteral("The text of '%1' could not be recognised; the page is written without text.\n\n%2")
        .arg(pageName, reason);
}

QString startFailureMessage(const QString& reason)
{
    return QStringLiteral("Text recognition could not start; the pages are written without text.\n\n%1").arg(reason);
}

qint64 engineBytes(const QString& languages)
{
    // Languages are counted by their plus signs: "eng+deu" gives 8 + 6 * 2 = 20 MB.
    return qint64(8 + 6 * (languages.count(QLatin1Char('+')) + 1)) * 1024 * 1024;
}

// A 2550 by 3300 page has 8,415,000 pixels, so this gives 33,660,000 bytes plus 4 MB.
qint64 workingBytes(qint64 pixelCount) { return 4 * pixelCount + qint64(4) * 1024 * 1024; }

// Defined here so that the header needs no Tesseract include; the destructor below is in this file
// because it needs the complete type.
struct OcrEngines::Engine {
    tesseract::TessBaseAPI api;
};

void OcrEngines::setPageHookForTesting(std::function<void(const QImage&)> hook) { pageHook() = std::move(hook); }

// A limit below 1 becomes 1, since with no engine allowed every borrow() would wait for ever.
OcrEngines::OcrEngines(QString languages, int maxEngines)
    : m_languages(std::move(languages)), m_maxEngines(std::max(1, maxEngines))
{}

OcrEngines::~OcrEngines() = default;

// Hands out an idle engine if there is one, else makes one while the limit allows, else waits. The
// caller must pass the engine to giveBack() on every path, or its place in the limit is lost.
std::unique_ptr<OcrEngines::Engine> OcrEngines::borrow()
{
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_returned.wait(lock, [&] { return !m_idle.empty() || m_made < m_maxEngines || !m_startError.isEmpty(); });
        // Tested before the idle list, so after a failed start even an engine that is free is no
        // longer lent.
        if (!m_startError.isEmpty())
            vbRaise(vb::errUnexpected, m_startError);
        if (!m_idle.empty()) {
            std::unique_ptr<Engine> e = std::move(m_idle.back());
            m_idle.pop_back();
            return e;
        }
        // The place is claimed under the lock, but the engine is loaded outside it: other threads
        // can borrow and return engines during the slow load, and still cannot exceed the limit.
        ++m_made;
    }
    auto e = std::make_unique<Engine>();
    // Messages of the engine (resolution estimates, small images) would go to the terminal.
    e->api.SetVariable("debug_file", "/dev/null");
    const QString folder = dataFolder();
    const QByteArray path = QFile::encodeName(folder);
    const QByteArray langs = m_languages.toUtf8();
    if (folder.isEmpty() || e->api.Init(path.constData(), langs.constData(), tesseract::OEM_LSTM_ONLY) != 0) {
        const QString why = folder.isEmpty()
                                ? QStringLiteral("No language data of the text recogniser is installed.")
                                : QStringLiteral("The language data \"%1\" could not be loaded.").arg(m_languages);
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            m_startError = why;
            --m_made;
        }
        // Everyone waiting must wake, because each of them now has to raise the error instead of
        // waiting for an engine.
        m_returned.notify_all();
        vbRaise(vb::errUnexpected, why);
    }
    return e;
}

void OcrEngines::cancel()
{
    // Nothing sets this back, so a cancelled object stays cancelled.
    m_cancelled = true;
    m_returned.notify_all();
}

void OcrEngines::setMaxEngines(int maxEngines)
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        // Engines already made are kept and still lent; a lower limit only holds back new ones.
        m_maxEngines = std::max(1, maxEngines);
    }
    m_returned.notify_all();
}

void OcrEngines::giveBack(std::unique_ptr<Engine> engine)
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_idle.push_back(std::move(engine));
    }
    // One engine can serve only one waiting thread, so waking one is enough.
    m_returned.notify_one();
}

QString OcrEngines::start()
{
    try {
        // The engine goes straight to the idle list, where the first page finds it already loaded.
        giveBack(borrow());
        return {};
    } catch (const VbError& e) {
        return e.description();
    }
}

std::shared_ptr<const RecognisedText> OcrEngines::recognise(const QImage& picture, double dpiX, double dpiY)
{
    // Called before an engine is borrowed, so a hook that throws has nothing to give back.
    if (pageHook())
        pageHook()(picture);
    if (picture.isNull())
        vbRaise(vb::errUnexpected, QStringLiteral("The page has no picture."));
    const QImage grey =
        picture.format() == QImage::Format_Grayscale8 ? picture : picture.convertToFormat(QImage::Format_Grayscale8);
    std::unique_ptr<Engine> engine = borrow();
    tesseract::TessBaseAPI& api = engine->api;
    auto text = std::make_shared<RecognisedText>();
    text->imageSize = grey.size();
    try {
        const OneThreadPerEngine oneThread;
        api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
        // The larger resolution counts: 200 by 100 dpi is passed on as 200.
        const double dpi = std::max(dpiX, dpiY);
        if (dpi >= 70 && dpi <= 2400)
            api.SetSourceResolution(int(std::lround(dpi)));
        // The engine asks between words whether to go on, so a stopped run does not wait for its pages.
        tesseract::ETEXT_DESC monitor;
        // The engine takes a plain function pointer, so the lambda captures nothing and gets this
        // object through cancel_this.
        monitor.cancel = [](void* engines, int) { return static_cast<const OcrEngines*>(engines)->m_cancelled.load(); };
        monitor.cancel_this = this;
        // The flag is tested before the call to skip the work, and again after it so that a page
        // cut short is not taken for a complete one.
        if (m_cancelled || api.Recognize(&monitor) != 0 || m_cancelled)
            vbRaise(vb::errUnexpected, QStringLiteral("The text recogniser failed on the page."));
        std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
        if (it) {
            RecognisedLine* line = nullptr;
            do {
                // In a do-while loop, continue jumps to the condition, so Next() still moves on to
                // the following word.
                if (it->Empty(tesseract::RIL_WORD))
                    continue;
                if (!line || it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
                    text->lines.emplace_back();
                    line = &text->lines.back();
                    int l = 0, t = 0, r = 0, b = 0;
                    it->BoundingBox(tesseract::RIL_TEXTLINE, &l, &t, &r, &b);
                    // Tesseract's right and bottom edges lie just outside the box, while QRect's
                    // corner points are inside it: l = 10 and r = 50 give a width of 40.
                    line->box = QRect(QPoint(l, t), QPoint(r - 1, b - 1));
                    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                    // A baseline that does not run from left to right is not stored, and the line
                    // keeps its default points.
                    if (it->Baseline(tesseract::RIL_TEXTLINE, &x1, &y1, &x2, &y2) && x2 > x1) {
                        line->baselineFrom = QPointF(x1, y1);
                        line->baselineTo = QPointF(x2, y2);
                    }
                }
                const QString word = utf8(it->GetUTF8Text(tesseract::RIL_WORD)).trimmed();
                int l = 0, t = 0, r = 0, b = 0;
                if (word.isEmpty() || !it->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b) || r <= l)
                    continue;
                line->words.push_back({word, QRect(QPoint(l, t), QPoint(r - 1, b - 1))});
            } while (it->Next(tesseract::RIL_WORD));
        }
        // Lines whose words were all skipped go only now, since erasing during the loop would
        // leave the line pointer dangling.
        std::erase_if(text->lines, [](const RecognisedLine& l) { return l.words.empty(); });
        // Drops the page's image and results but keeps the language models loaded for the next
        // page.
        api.Clear();
    } catch (...) {
        api.Clear();
        // A failed page returns its engine too. It still counts in m_made, so losing it could
        // leave other pages waiting for ever.
        giveBack(std::move(engine));
        throw;
    }
    giveBack(std::move(engine));
    return text;
}
}  // namespace pageocr
