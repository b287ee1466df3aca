// The page pipeline on camera-like photos (baseline and progressive JPEGs of 12 to 24 megapixels, each
// with an EXIF block and an embedded thumbnail added by exiftool):
//   P2  the rows into one multipage TIFF through fncSaveToMultiPageFile, with one worker and with one per
//       core, compression None, PackBits and CCITT Group 4; ImageMagick's convert on the same rows
//   P6  the rows with a three-task basket (resize to half, sharpen, a text line) into one PDF through
//       fncSaveToMultiPageFile, one worker and one per core; ImageMagick's mogrify with -resize, -sharpen
//       and -draw on copies, then img2pdf on the results
// Every run is a child process (wall clock, peak resident memory from wait4).
//
//   bench_pipeline [--pages N] [--work folder] [--convert-pages M]
#include "bench/BenchSupport.h"
#include "core/LongOperation.h"
#include "foundation/settings/Settings.h"
#include "output/multipage/modMultiPage.h"
#include "output/pagerun/PageRun.h"
#include "platform/imagebox/control/ImageCore.h"
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QProcess>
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

// child <tiff|pdf> <list> <out> <compression> <workers> <tasks 0|1>
int child(const QStringList& a)
{
    const QStringList rows = readList(a.value(3));
    ImageCore work, scratch;
    NullProgress progress;
    SaveSettingsRecord options;
    options.compression = int16_t(a.value(5).toInt());
    const bool tasks = a.value(7) == u"1";
    options.ProcessEditingList = tasks ? 1 : 0;
    PipelineSettingsRecord pipeline;
    pipeline.Workers = int16_t(a.value(6).toInt());
    const std::vector<TaskRecord> records = threeTasks();
    const TaskReplay replay = tasks ? pagerun::bindTaskReplay(&records, &scratch) : TaskReplay{};
    const bool ok = fncSaveToMultiPageFile(a.value(2) == u"pdf" ? 1 : 0, rows, replay, work, a.value(4), progress,
                                           options, pipeline);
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
    int convertPages = 4;
    for (int i = 1; i < args.size(); ++i)
        if (args[i] == u"--convert-pages")
            convertPages = args.value(i + 1).toInt();
    bench::Options o = bench::parseOptions(args, QStringLiteral("vt-bench-pipeline"));
    if (!args.contains(QStringLiteral("--pages")))
        o.pages = 30;
    const int cores = int(std::thread::hardware_concurrency());
    printf("bench_pipeline: %d camera-like rows in %s, %d cores\n", o.pages, qPrintable(o.work), cores);

    struct Kind {
        int w, h;
        bool progressive;
    };
    const Kind kinds[] = {{4000, 3000, false}, {4000, 3000, true},  {5200, 3900, false},
                          {5200, 3900, true},  {6000, 4000, false}, {6000, 4000, true}};
    QStringList seeds;
    for (int i = 0; i < 6; ++i) {
        const QString p = o.work + QStringLiteral("/seed%1.jpg").arg(i);
        bench::makeCameraPhoto(p, kinds[i].w, kinds[i].h, i, kinds[i].progressive);
        seeds << p;
    }
    QStringList files;
    for (int i = 0; i < o.pages; ++i) {
        const QString p = o.work + QStringLiteral("/row%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        QFile::copy(seeds[i % 6], p);
        files << p;
    }
    const QString list = o.work + QStringLiteral("/rows.txt");
    writeList(list, files);
    const QStringList few = files.mid(0, convertPages);
    const QString workers = QString::number(cores);

    printf("P2: %d rows into one TIFF (convert on %d rows; per-row ratio)\n", o.pages, convertPages);
    const char* names[] = {"None", "PackBits", "Group 4"};
    const char* imNames[] = {"None", "RLE", "Group4"};
    for (int c = 0; c < 3; ++c) {
        const QString out = o.work + QStringLiteral("/p2.tif");
        const Run one = measure({self, "child", "tiff", list, out, QString::number(c), "1", "0"});
        line(QStringLiteral("ours %1, 1 worker").arg(QLatin1String(names[c])), one);
        const Run many = measure({self, "child", "tiff", list, out, QString::number(c), workers, "0"});
        line(QStringLiteral("ours %1, %2 workers").arg(QLatin1String(names[c])).arg(cores), many);
        QStringList im = few;
        im.prepend(QStringLiteral("convert"));
        im << QStringLiteral("-compress") << QLatin1String(imNames[c]);
        if (c == 2)
            im << QStringLiteral("-monochrome");
        im << o.work + QStringLiteral("/im.tif");
        const Run peer = measure(im);
        line(QStringLiteral("convert %1 (%2 rows)").arg(QLatin1String(names[c])).arg(convertPages), peer);
        const double perOurs = many.seconds / o.pages, perPeer = peer.seconds / convertPages;
        printf("  ratio per row, %d workers / convert: %.2fx  (1 worker: %.2fx)\n", cores, perOurs / perPeer,
               one.seconds / o.pages / perPeer);
        QFile::remove(out);
    }

    printf("P6: %d rows, resize to half + sharpen + text, into one PDF\n", o.pages);
    {
        const QString out = o.work + QStringLiteral("/p6.pdf");
        const Run one = measure({self, "child", "pdf", list, out, "0", "1", "1"});
        line(QStringLiteral("ours, 1 worker"), one);
        const Run many = measure({self, "child", "pdf", list, out, "0", workers, "1"});
        line(QStringLiteral("ours, %1 workers").arg(cores), many);
        const QString imDir = o.work + QStringLiteral("/mogrify");
        QDir().mkpath(imDir);
        QStringList copies;
        for (int i = 0; i < convertPages; ++i) {
            const QString p = imDir + QStringLiteral("/r%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
            QFile::copy(files[i], p);
            copies << p;
        }
        QElapsedTimer t;
        t.start();
        QStringList mog{QStringLiteral("mogrify"),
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
        const Run m = measure(mog + copies);
        const Run i2p = measure(
            QStringList{QStringLiteral("img2pdf"), QStringLiteral("-o"), imDir + QStringLiteral("/im.pdf")} + copies);
        Run peer;
        peer.seconds = m.seconds + i2p.seconds;
        peer.peakMb = std::max(m.peakMb, i2p.peakMb);
        peer.exitCode = m.exitCode != 0 ? m.exitCode : i2p.exitCode;
        line(QStringLiteral("mogrify + img2pdf (%1 rows)").arg(convertPages), peer);
        const double perPeer = peer.seconds / convertPages;
        printf("  ratio per row, %d workers / ImageMagick: %.2fx  (1 worker: %.2fx)\n", cores,
               many.seconds / o.pages / perPeer, one.seconds / o.pages / perPeer);
    }
    return 0;
}
