// The page pipeline on camera-like photos (baseline and progressive JPEGs of 12 to 24 megapixels, each
// with an EXIF block and an embedded thumbnail added by exiftool):
//   P1  300 untouched rows into one PDF through fncSaveToMultiPageFile (one worker per core), against the
//       floor of any durable writer: the same bytes copied into one file and fsynced; img2pdf beside them
//   P2  30 rows into one multipage TIFF through fncSaveToMultiPageFile, compression None, PackBits and
//       CCITT Group 4, one worker per core (one worker once, for reference); ImageMagick's convert on M rows
//   P6  60 rows with a three-task basket (resize to half, sharpen, a text line) into one PDF through
//       fncSaveToMultiPageFile; ImageMagick's mogrify with -resize, -sharpen and -draw on copies of M rows,
//       then img2pdf on the results
// Every run is a child process (wall clock, CPU time and peak resident memory from wait4); each side runs
// against its peer in rounds, alternating, and the fastest run of each side counts. Cores busy is the
// child's CPU time over its wall time.
//
//   bench_pipeline [--pages N] [--p1-pages N] [--p6-pages N] [--work folder] [--convert-pages M] [--rounds R]
//                  [--only p1|p2|p6] [--budget MB]
#include "bench/BenchSupport.h"
#include "bench/PipelineStats.h"
#include "core/Interaction.h"
#include "core/LongOperation.h"
#include "foundation/settings/Settings.h"
#include "output/multipage/modMultiPage.h"
#include "output/pagerun/PageRun.h"
#include "platform/imagebox/control/ImageCore.h"
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <thread>

namespace {
using bench::measure;
using bench::Run;

void line(const QString& what, const Run& r) { bench::printRun(what, r, 60); }

using bench::readList;

using bench::writeList;

TaskRecord task(int id, const QString& key, std::initializer_list<QString> params)
{
    TaskParams p;
    int i = 0;
    for (const QString& v : params)
        p[size_t(i++)] = v;
    return makeTaskRecord(id, key, p);
}

const QString kText = QStringLiteral("Velmora");

std::vector<TaskRecord> threeTasks()
{
    return {task(3, "resize", {"False", "50"}), task(7, "sharpen", {"4"}),
            task(10, "text",
                 {"True", "False", "True", "0", "0", "DejaVu Sans", "48", "False", "False", "False", "255", "0", "0",
                  "9", kText, "100", "100"})};
}

// The floor: the rows' bytes copied into one file, then one fsync.
int floorChild(const QStringList& a) { return bench::copyDurably(readList(a.value(3)), a.value(4)) ? 0 : 1; }

// A child has no one to answer a message box: the message goes to the stats file's ".messages" beside
// it, for the driver to show, and the run ends as it would after OK instead of waiting for ever.
class MessageLog : public QtInteraction {
public:
    int messageBox(QWidget*, const QString& prompt, int, const QString&) override
    {
        QFile log(qEnvironmentVariable("VT_BENCH_STATS") + QStringLiteral(".messages"));
        if (log.open(QIODevice::Append))
            log.write(prompt.simplified().toUtf8() + '\n');
        return 1;
    }
};

// child <tiff|pdf> <list> <out> <compression> <workers> <tasks 0|1> [memory budget MB]
int child(const QStringList& a)
{
    static MessageLog answer;
    setInteraction(&answer);
    if (a.value(2) == u"floor")
        return floorChild(a);
    const QStringList rows = readList(a.value(3));
    ImageCore work, scratch;
    NullProgress progress;
    SaveSettingsRecord options;
    options.compression = int16_t(a.value(5).toInt());
    const bool tasks = a.value(7) == u"1";
    options.ProcessEditingList = tasks ? 1 : 0;
    PipelineSettingsRecord pipeline;
    pipeline.Workers = int16_t(a.value(6).toInt());
    if (!a.value(8).isEmpty())
        pipeline.MemoryBudgetMB = a.value(8).toInt();
    const std::vector<TaskRecord> records = threeTasks();
    const TaskReplay replay = tasks ? pagerun::bindTaskReplay(&records, &scratch) : TaskReplay{};
    MultiPageOutcome outcome;
    const bool ok = fncSaveToMultiPageFile(a.value(2) == u"pdf" ? 1 : 0, rows, replay, work, a.value(4), progress,
                                           options, pipeline, &outcome);
    // The pipeline's own figures, for the driver's report.
    if (qEnvironmentVariableIsSet("VT_BENCH_STATS"))
        bench::writePipelineStats(qEnvironmentVariable("VT_BENCH_STATS"), outcome);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == u"child")
        return child(args);
    const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    int convertPages = 4, rounds = 3, p1Pages = 300, p6Pages = 60;
    QString only, budget;  // budget: the children's memory budget in MB ("" the setting's default)
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == u"--convert-pages")
            convertPages = args.value(i + 1).toInt();
        else if (args[i] == u"--rounds")
            rounds = std::max(1, args.value(i + 1).toInt());
        else if (args[i] == u"--budget")
            budget = args.value(i + 1);
        else if (args[i] == u"--p1-pages")
            p1Pages = args.value(i + 1).toInt();
        else if (args[i] == u"--p6-pages")
            p6Pages = args.value(i + 1).toInt();
        else if (args[i] == u"--only")
            only = args.value(i + 1);
    }
    bench::Options o = bench::parseOptions(args, QStringLiteral("vt-bench-pipeline"));
    if (!args.contains(QStringLiteral("--pages")))
        o.pages = 30;
    const int cores = int(std::thread::hardware_concurrency());
    printf("bench_pipeline: camera-like rows in %s, %d cores, %d rounds, load average %.1f\n", qPrintable(o.work),
           cores, rounds, bench::loadAverage());

    const QStringList seeds =
        bench::makeCameraSeeds(o.work, {{QSize(4000, 3000), QSize(5200, 3900), QSize(6000, 4000)}});
    // Rows round-robin over the six photos: hard links (the same files are read either way, by us and
    // the peers alike), a copy where a link cannot be made.
    auto rowsOf = [&](int n, const QString& name) {
        QStringList files;
        for (int i = 0; i < n; ++i) {
            const QString p = o.work + QStringLiteral("/%1%2.jpg").arg(name).arg(i, 4, 10, QLatin1Char('0'));
            if (::link(QFile::encodeName(seeds[i % 6]).constData(), QFile::encodeName(p).constData()) != 0)
                QFile::copy(seeds[i % 6], p);
            files << p;
        }
        const QString list = o.work + QStringLiteral("/%1.txt").arg(name);
        writeList(list, files);
        return std::pair{files, list};
    };
    const QString workers = QString::number(cores);
    const QString statsFile = o.work + QStringLiteral("/stats.txt");
    qputenv("VT_BENCH_STATS", QFile::encodeName(statsFile));
    // What the runs so far showed in message boxes (a failure's message).
    auto messagesLine = [&] {
        QFile log(statsFile + QStringLiteral(".messages"));
        if (log.open(QIODevice::ReadOnly))
            printf("    messages of the runs so far: %s", log.readAll().constData());
        log.remove();
    };
    // The last run's pipeline: the most rows prepared at once and the most memory counted.
    auto pipelineLine = [&] {
        const auto [rows, mb] = bench::readPipelineStats(statsFile);
        printf("    pipeline of the last run: at most %d rows at once, at most %d MB counted\n", rows, mb);
        messagesLine();
    };
    auto ratioLine = [&](const char* what, double ours, double peer, const char* goal) {
        printf("  %s: %.2fx (goal %s)\n", what, ours / peer, goal);
    };

    if (only.isEmpty() || only == u"p1") {
        const auto [files, list] = rowsOf(p1Pages, QStringLiteral("p1row"));
        qint64 bytes = 0;
        for (const QString& f : files)
            bytes += QFileInfo(f).size();
        printf("P1: %d untouched rows (%.0f MB of JPEG) into one PDF, load average %.1f\n", p1Pages, bytes / 1e6,
               bench::loadAverage());
        const QString out = o.work + QStringLiteral("/p1.pdf"), floorOut = o.work + QStringLiteral("/floor.bin");
        const std::vector<Run> best =
            bench::alternate(rounds,
                             {{QStringLiteral("ours, %1 workers").arg(cores),
                               [&] {
                                   QFile::remove(out);
                                   return measure({self, "child", "pdf", list, out, "0", workers, "0", budget});
                               }},
                              {QStringLiteral("floor: copy + fsync"),
                               [&] {
                                   QFile::remove(floorOut);
                                   return measure({self, "child", "floor", list, floorOut});
                               }}},
                             60);
        QFile::remove(floorOut);
        pipelineLine();
        const Run i2p = measure(
            QStringList{QStringLiteral("img2pdf"), QStringLiteral("-o"), o.work + QStringLiteral("/i2p.pdf")} + files);
        line(QStringLiteral("img2pdf (once)"), i2p);
        QFile::remove(o.work + QStringLiteral("/i2p.pdf"));
        ratioLine("P1 ours / floor", best[0].seconds, best[1].seconds, "<= 1.0x");
        ratioLine("P1 ours / img2pdf", best[0].seconds, i2p.seconds, "-");
        QFile::remove(out);
        for (const QString& f : files)
            QFile::remove(f);
    }

    if (only.isEmpty() || only == u"p2") {
        const auto [files, list] = rowsOf(o.pages, QStringLiteral("p2row"));
        const QStringList few = files.mid(0, convertPages);
        printf("P2: %d rows into one TIFF (convert on %d rows; per-row ratio), load average %.1f\n", o.pages,
               convertPages, bench::loadAverage());
        const char* names[] = {"None", "PackBits", "Group 4"};
        const char* imNames[] = {"None", "RLE", "Group4"};
        for (int c = 0; c < 3; ++c) {
            const QString out = o.work + QStringLiteral("/p2.tif");
            QStringList im = few;
            im.prepend(QStringLiteral("convert"));
            im << QStringLiteral("-compress") << QLatin1String(imNames[c]);
            if (c == 2)
                im << QStringLiteral("-monochrome");
            im << o.work + QStringLiteral("/im.tif");
            const std::vector<Run> best = bench::alternate(
                rounds,
                {{QStringLiteral("ours %1, %2 workers").arg(QLatin1String(names[c])).arg(cores),
                  [&] {
                      return measure({self, "child", "tiff", list, out, QString::number(c), workers, "0", budget});
                  }},
                 {QStringLiteral("convert %1 (%2 rows)").arg(QLatin1String(names[c])).arg(convertPages),
                  [&] { return measure(im); }}},
                60);
            pipelineLine();
            const Run one = measure({self, "child", "tiff", list, out, QString::number(c), "1", "0", budget});
            line(QStringLiteral("ours %1, 1 worker (once)").arg(QLatin1String(names[c])), one);
            messagesLine();
            const double perPeer = best[1].seconds / convertPages;
            printf("  P2 %s ratio per row, %d workers / convert: %.2fx  (1 worker: %.2fx)\n", names[c], cores,
                   best[0].seconds / o.pages / perPeer, one.seconds / o.pages / perPeer);
            QFile::remove(out);
        }
        for (const QString& f : files)
            QFile::remove(f);
    }

    if (only.isEmpty() || only == u"p6") {
        const auto [files, list] = rowsOf(p6Pages, QStringLiteral("p6row"));
        printf("P6: %d rows, resize to half + sharpen + text, into one PDF, load average %.1f\n", p6Pages,
               bench::loadAverage());
        const QString out = o.work + QStringLiteral("/p6.pdf");
        const QString imDir = o.work + QStringLiteral("/mogrify");
        QStringList copies;
        for (int i = 0; i < convertPages; ++i)
            copies << imDir + QStringLiteral("/r%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        const QStringList mog{QStringLiteral("mogrify"),
                              QStringLiteral("-resize"),
                              QStringLiteral("50%"),
                              QStringLiteral("-sharpen"),
                              QStringLiteral("0x1"),
                              QStringLiteral("-pointsize"),
                              QStringLiteral("64"),
                              QStringLiteral("-fill"),
                              QStringLiteral("red"),
                              QStringLiteral("-draw"),
                              QStringLiteral("text 100,140 '%1'").arg(kText)};
        const std::vector<Run> best = bench::alternate(
            rounds,
            {{QStringLiteral("ours, %1 workers").arg(cores),
              [&] {
                  return measure({self, "child", "pdf", list, out, "0", workers, "1", budget});
              }},
             {QStringLiteral("mogrify + img2pdf (%1 rows)").arg(convertPages),
              [&] {
                  QDir(imDir).removeRecursively();
                  QDir().mkpath(imDir);
                  for (int i = 0; i < convertPages; ++i)
                      QFile::copy(files[i], copies[i]);
                  const Run m = measure(mog + copies);
                  const Run i2p = measure(
                      QStringList{QStringLiteral("img2pdf"), QStringLiteral("-o"), imDir + QStringLiteral("/im.pdf")}
                      + copies);
                  Run peer;
                  peer.seconds = m.seconds + i2p.seconds;
                  peer.cpuSeconds = m.cpuSeconds + i2p.cpuSeconds;
                  peer.peakMb = std::max(m.peakMb, i2p.peakMb);
                  peer.exitCode = i2p.exitCode;  // mogrify exits non-zero over the missing font of -draw
                  return peer;
              }}},
            60);
        pipelineLine();
        const Run one = measure({self, "child", "pdf", list, out, "0", "1", "1", budget});
        line(QStringLiteral("ours, 1 worker (once)"), one);
        messagesLine();
        const double perPeer = best[1].seconds / convertPages;
        printf("  P6 ratio per row, %d workers / ImageMagick: %.2fx (goal <= 0.15x), cores busy %.1f of %d (goal >= "
               "12)  (1 worker: %.2fx)\n",
               cores, best[0].seconds / p6Pages / perPeer, best[0].coresBusy(), cores, one.seconds / p6Pages / perPeer);
        QFile::remove(out);
    }
    printf("load average at the end %.1f\n", bench::loadAverage());
    return 0;
}
