// P9: camera-like photos (baseline and progressive JPEGs of 12, 18 and 24 megapixels, each with an EXIF
// block and an embedded thumbnail) turned a quarter clockwise into one PDF. Ours: fncSaveToMultiPageFile with a
// one-task basket (Rotate 270, which TurboJPEG's lossless transform does without decoding), one worker per
// core and the default memory budget. Peer: `jpegtran -perfect -rotate 90 -copy all` per file, then
// img2pdf on the results. Both run as child processes, alternating, three rounds; wall clock, CPU time
// (the child and what it waited for) and peak memory from wait4. Every page's JPEG stream of our PDF is
// then compared with jpegtran's file, byte for byte (pdfimages -j).
//
//   bench_lossless [--pages N] [--work folder] [--rounds R] [--workers W] [--budget MB]
#include "bench/BenchSupport.h"
#include "bench/PipelineStats.h"
#include "core/LongOperation.h"
#include "foundation/settings/Settings.h"
#include "output/multipage/modMultiPage.h"
#include "output/pagerun/TaskReplay.h"
#include "platform/imagebox/control/ImageCore.h"
#include <QApplication>
#include <QFileInfo>
#include <cstdio>
#include <thread>

namespace {

// child <list> <out.pdf> <workers> <budget MB>
int child(const QStringList& a)
{
    const QStringList rows = bench::readList(a.value(2));
    ImageCore work, scratch;
    NullProgress progress;
    SaveSettingsRecord options;
    options.ProcessEditingList = 1;
    PipelineSettingsRecord pipeline;
    pipeline.Workers = int16_t(a.value(4).toInt());
    pipeline.MemoryBudgetMB = a.value(5).toInt();
    TaskParams p;
    p[0] = QStringLiteral("True");
    p[1] = QStringLiteral("270");
    p[2] = QStringLiteral("16777215");
    const std::vector<TaskRecord> records{makeTaskRecord(2, QStringLiteral("rotate"), p)};
    const TaskReplay replay = pagerun::bindTaskReplay(&records, &scratch);
    MultiPageOutcome outcome;
    const bool ok = fncSaveToMultiPageFile(1, rows, replay, work, a.value(3), progress, options, pipeline, &outcome);
    // The pipeline's own figures for the driver: the most rows turned at once and the most memory counted.
    bench::writePipelineStats(a.value(3) + QStringLiteral(".stats"), outcome);
    return ok ? 0 : 1;
}

void line(const QString& what, const bench::Run& r)
{
    printf("  %-34s %7.2f s wall %7.2f s CPU (%4.1f cores busy) %6ld MB%s\n", qPrintable(what), r.seconds, r.cpuSeconds,
           r.coresBusy(), r.peakMb, r.exitCode == 0 ? "" : "  (FAILED)");
    fflush(stdout);
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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
    bench::Options o = bench::parseOptions(args, QStringLiteral("vt-bench-lossless"));
    if (!args.contains(QStringLiteral("--pages")))
        o.pages = 100;
    int rounds = 3, workers = 0, budget = 0;  // budget 0: the setting's default
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == u"--rounds")
            rounds = args[i + 1].toInt();
        else if (args[i] == u"--workers")
            workers = args[i + 1].toInt();
        else if (args[i] == u"--budget")
            budget = args[i + 1].toInt();
    }
    const int cores = int(std::thread::hardware_concurrency());
    printf("bench_lossless (P9): %d camera-like photos turned 90 degrees clockwise into one PDF, %d cores, "
           "workers %d (0: one per core), budget %d MB\n",
           o.pages, cores, workers, budget);

    // Sizes cameras write (12, 18 and 24 megapixels), whose quarter turn is perfect: both sides are whole
    // block groups of 16 pixels, as jpegtran -perfect wants.
    const QStringList seeds =
        bench::makeCameraSeeds(o.work, {{QSize(4032, 3024), QSize(5184, 3456), QSize(6000, 4000)}});
    QStringList files;
    qint64 total = 0;
    for (int i = 0; i < o.pages; ++i) {
        const QString p = o.work + QStringLiteral("/row%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        QFile::copy(seeds[i % 6], p);
        total += QFileInfo(p).size();
        files << p;
    }
    printf("  %d files, %.0f MB\n", o.pages, total / 1e6);
    const QString list = o.work + QStringLiteral("/rows.txt");
    bench::writeList(list, files);
    const QString turned = o.work + QStringLiteral("/jpegtran");
    QDir().mkpath(turned);
    // The peer's whole run as one child: jpegtran per file, then img2pdf on what it wrote.
    QString script = QStringLiteral("set -e; cd '%1'; for f in row*.jpg; do jpegtran -perfect -rotate 90 -copy all "
                                    "-outfile '%2'/\"$f\" \"$f\"; done; img2pdf -o '%1/peer.pdf' '%2'/row*.jpg")
                         .arg(o.work, turned);
    // Both read the photos from the page cache.
    for (const QString& f : files)
        (void)bytesOf(f);

    const QString ours = o.work + QStringLiteral("/ours.pdf");
    std::vector<bench::Run> us, them;
    for (int r = 0; r < rounds; ++r) {
        printf("round %d\n", r + 1);
        us.push_back(bench::measure({self, "child", list, ours, QString::number(workers), QString::number(budget)}));
        line(QStringLiteral("ours"), us.back());
        const auto [rows, mb] = bench::readPipelineStats(ours + QStringLiteral(".stats"));
        printf("    pipeline: at most %d rows at once, at most %d MB counted\n", rows, mb);
        them.push_back(bench::measure({"sh", "-c", script}));
        line(QStringLiteral("jpegtran per file + img2pdf"), them.back());
        printf("  ratio %.3fx\n", us.back().seconds / them.back().seconds);
    }
    const bench::Run a = bench::fastest(us), b = bench::fastest(them);
    printf("best of %d: ours %.2f s (%.1f cores busy), peer %.2f s (%.1f cores busy): %.3fx (goal <= 0.1x)\n", rounds,
           a.seconds, a.coresBusy(), b.seconds, b.coresBusy(), a.seconds / b.seconds);

    // Every page's stream against jpegtran's file of the same row.
    const QString extracted = o.work + QStringLiteral("/extracted");
    QDir().mkpath(extracted);
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-j"), ours, extracted + QStringLiteral("/p")});
    p.waitForFinished(600000);
    const QStringList got = QDir(extracted).entryList(QDir::Files, QDir::Name);
    int same = 0;
    for (int i = 0; i < files.size() && i < got.size(); ++i) {
        const QByteArray mine = bytesOf(extracted + QLatin1Char('/') + got[i]);
        same += !mine.isEmpty() && mine == bytesOf(turned + QLatin1Char('/') + QFileInfo(files[i]).fileName()) ? 1 : 0;
    }
    printf("JPEG streams identical to jpegtran's: %d of %d\n", same, int(files.size()));
    return same == files.size() ? 0 : 1;
}
