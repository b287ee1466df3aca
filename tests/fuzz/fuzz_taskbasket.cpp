// A task basket file (".tbf") opened into a task basket, then replayed on a small page as the batch
// replay of a worker thread does it. Afterwards:
// - a refused file leaves the task basket as it was (its one record);
// - the replay ends with a page (never an empty or oversized picture), and what it reports comes from
//   the replay itself, with an error number.
// Before the replay the numbers that size the page or the work of a step (a new size, a canvas, a frame,
// a crop, a blur radius, a font size) are brought within +-200, and at most 4 records are replayed: a
// replay may legitimately make pages of up to 200 million pixels, which says nothing about safety and
// would only slow the search. Every other text goes to the replay as the file holds it.
#include "core/Conversions.h"
#include "core/VbError.h"
#include "output/basketfiles/modSaveOpenImageList.h"
#include "platform/imagebox/control/ImageCore.h"
#include "platform/imagebox/pixels/ImgPixels.h"
#include "tasks/model/TaskBasket.h"
#include "tasks/processor/TaskProcessor.h"
#include "tests/support/ScriptedInteraction.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kLargestNumber = 200;
constexpr size_t kMostRecords = 4;

TaskRecord sentinel()
{
    TaskParams p;
    p[0] = QStringLiteral("1");
    return makeTaskRecord(taskid::Flip, QStringLiteral("flip"), p);
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "task basket check failed: %s\n", what);
    std::abort();
}

// The parameters (1-based) that size the page or a step's work, by task id.
const std::vector<int>& sizingParams(int id)
{
    static const std::vector<int> none;
    static const std::map<int, std::vector<int>> table = {
        {taskid::Resize, {2, 3}}, {taskid::Blur, {1}},
        {taskid::Sharpen, {1}},   {taskid::Crop, {2, 3, 4, 5, 6, 7}},
        {taskid::Text, {7}},      {taskid::Canvas, {2, 3, 4, 5}},
        {taskid::Frame, {3}},     {taskid::Shadow, {1}},
        {taskid::Mask, {3}},
    };
    const auto it = table.find(id);
    return it == table.end() ? none : it->second;
}

QString tamed(const QString& text)
{
    if (!conv::isNumeric(text))
        return text;
    double v = 0;
    try {
        v = conv::toDouble(text);
    } catch (const VbError&) {
        return text;
    }
    if (std::isfinite(v) && std::fabs(v) <= kLargestNumber)
        return text;
    return QString::number(v < 0 ? -kLargestNumber : kLargestNumber);
}

QImage page()
{
    QImage img(16, 12, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x * 15, y * 20, (x ^ y) * 16));
    return img;
}

ScriptedInteraction* g_ui = nullptr;
QString g_path;

}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    QImageReader::setAllocationLimit(64);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    g_ui = new ScriptedInteraction;
    // A watermark the records can name by its relative path.
    const QString folder = QDir::tempPath() + QStringLiteral("/vt-fuzz-tasks-%1").arg(getpid());
    QDir().mkpath(folder);
    if (!QDir::setCurrent(folder))
        std::abort();
    static QString made = folder;
    std::atexit([] { QDir(made).removeRecursively(); });
    QImage mark(6, 4, QImage::Format_ARGB32);
    mark.fill(qRgba(0, 200, 0, 128));
    mark.save(QStringLiteral("a.png"));
    g_path = folder + QStringLiteral("/tasks.tbf");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        QFile f(g_path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    g_ui->messages.clear();
    TaskBasket tasks;
    tasks.append(sentinel());
    const bool opened = fncOpenTaskBasket(g_path, tasks);
    if (!opened) {
        if (tasks.count() != 1 || !(tasks.row(1) == sentinel()))
            fail("a refused file changed the task basket");
        return 0;
    }
    std::vector<TaskRecord> records = tasks.rows();
    if (records.size() > kMostRecords)
        records.resize(kMostRecords);
    for (TaskRecord& r : records) {
        int id = 0;
        try {
            id = conv::toInteger(r.strId.trimmed());  // as the replay reads it
        } catch (const VbError&) {
        }
        for (int n : sizingParams(id))
            r.param(n) = tamed(r.param(n));
    }
    ImageCore box, scratch;
    box.setImage(page());
    const std::vector<ReplayReport> reports = subProcessPagesOffThread(records, box, scratch);
    const QSize s = box.imageSize();
    if (s.isEmpty() || int64_t(s.width()) * s.height() > imgpixels::kMaxPixels)
        fail("the replay left no page, or one beyond the pixel bound");
    for (const ReplayReport& r : reports)
        if (r.number == 0 || r.routine != QLatin1String("subProcessPages"))
            fail("a report without a number or from elsewhere");
    return 0;
}
