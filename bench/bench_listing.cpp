// P4: listing a folder of generated 4000 x 3000 JPEGs in the thumbnail view (the rows, their 55 x 40
// thumbnails, sub-items and page counts, one yield per file), against vipsthumbnail and ImageMagick's
// convert -thumbnail making 55 x 40 thumbnails of the same files. Every run reads the files from the
// page cache (they are read once before the runs). Wall times are ratios to vipsthumbnail; the peak
// memory of our listing is measured at two folder sizes to show that it does not grow with the folder.
//
//   bench_listing [work folder] [number of files] [plain|camera|camera-nothumb]
//       (default: a temporary folder, 1000 files, plain). "camera": every other photo progressive, each
//       with an EXIF block and a 160 x 120 embedded thumbnail (exiftool); "camera-nothumb": the same
//       without the thumbnail. VT_BENCH_NO_CONVERT=1 leaves out the slow convert peer.
//   bench_listing --list <folder> <threads>            (one listing; prints seconds, peak KB, rows)
#include "bench/BenchSupport.h"
#include "bench/ListingRig.h"
#include "platform/listview/ListView.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QStandardPaths>
#include <cstdio>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

constexpr int kW = 4000, kH = 3000;
constexpr int kBases = 12;

void makeFolder(const QString& dir, int count, const QString& mode = QString())
{
    QDir().mkpath(dir);
    if (QDir(dir).entryList(QDir::Files).size() == count)
        return;
    std::fprintf(stderr, "writing %d JPEGs of %d x %d into %s\n", count, kW, kH, qPrintable(dir));
    std::vector<std::thread> jobs;
    for (int b = 0; b < kBases && b < count; ++b)
        jobs.emplace_back([=] {
            const QString path = dir + QString("/base%1.jpg").arg(b);
            QImageWriter w(path, "jpeg");
            w.setQuality(92);
            w.setProgressiveScanWrite(!mode.isEmpty() && b % 2 == 1);
            w.write(bench::makeBlobPhoto(kW, kH, b, 24));
        });
    for (auto& j : jobs)
        j.join();
    if (!mode.isEmpty())
        for (int b = 0; b < kBases && b < count; ++b)
            bench::addExif(dir + QString("/base%1.jpg").arg(b), mode == u"camera");
    for (int i = 0; i < count; ++i)
        QFile::copy(dir + QString("/base%1.jpg").arg(i % kBases), dir + QString("/p%1.jpg").arg(i, 5, 10, QChar('0')));
    for (int b = 0; b < kBases && b < count; ++b)
        QFile::remove(dir + QString("/base%1.jpg").arg(b));
}

int listOnce(const QString& folder, int threads)
{
    bench::ListingRig rig;
    ListView& lv = rig.lv;
    rig.fb.setDecodeThreads(threads);
    QElapsedTimer t;
    t.start();
    rig.fb.subShowFilesInFolder(folder);
    const double s = t.nsecsElapsed() / 1e9;
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("%.3f %ld %d\n", s, ru.ru_maxrss, lv.Count());
    return lv.Count() > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && QByteArray(argv[1]) == "--list") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return listOnce(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    QCoreApplication app(argc, argv);
    const QString work = argc > 1
                             ? QString::fromLocal8Bit(argv[1])
                             : QStandardPaths::writableLocation(QStandardPaths::TempLocation) + "/vt-bench-listing";
    const int count = argc > 2 ? QByteArray(argv[2]).toInt() : 1000;
    const QString mode = argc > 3 && QByteArray(argv[3]) != "plain" ? QString::fromLocal8Bit(argv[3]) : QString();
    const QString tag = mode.isEmpty() ? QString() : mode + QLatin1Char('-');
    const QString big = work + QString("/jpegs-%1%2").arg(tag).arg(count);
    const QString small = work + QString("/jpegs-%1%2").arg(tag).arg(count / 4);
    makeFolder(big, count, mode);
    makeFolder(small, count / 4, mode);
    bench::readIntoPageCache(big);
    bench::readIntoPageCache(small);
    const QString self = QCoreApplication::applicationFilePath();

    auto ours = [&](const QString& folder, int threads) {
        bench::CapturedRun best;
        best.seconds = 1e100;
        for (int i = 0; i < 3; ++i) {
            const bench::CapturedRun r = bench::runCaptured({self, "--list", folder, QString::number(threads)}, true);
            const QStringList f = r.out.split(' ');
            if (f.size() >= 3 && f[0].toDouble() < best.seconds) {
                best.seconds = f[0].toDouble();
                best.peakKb = f[1].toLong();
                best.out = f[2].trimmed();
            }
        }
        return best;
    };
    const bench::CapturedRun oursThreads = ours(big, 0);
    const bench::CapturedRun oursOne = ours(big, -1);
    const bench::CapturedRun oursSmall = ours(small, 0);

    const QStringList files = bench::filesIn(big);
    const QString out = work + "/thumbs";
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    bench::CapturedRun vips;
    vips.seconds = 1e100;
    for (int i = 0; i < 3; ++i) {
        const bench::CapturedRun r =
            bench::runCaptured(QStringList{"vipsthumbnail", "-s", "55x40", "-o", out + "/%s_v.jpg"} + files, false);
        if (r.seconds < vips.seconds)
            vips = r;
    }
    QElapsedTimer t;
    t.start();
    long imPeak = 0;
    for (const QString& f : qEnvironmentVariableIsSet("VT_BENCH_NO_CONVERT") ? QStringList() : files) {
        const bench::CapturedRun r = bench::runCaptured(
            {"convert", f, "-thumbnail", "55x40", out + "/" + QFileInfo(f).baseName() + "_m.jpg"}, false);
        imPeak = std::max(imPeak, r.peakKb);
    }
    const double im = t.nsecsElapsed() / 1e9;

    std::printf("files: %d (%s)\n", count, qPrintable(big));
    std::printf("ours, worker threads:  %.2f s  rows %s  peak %ld MB  (%d files: peak %ld MB)\n", oursThreads.seconds,
                qPrintable(oursThreads.out), oursThreads.peakKb / 1024, count / 4, oursSmall.peakKb / 1024);
    std::printf("ours, one thread:      %.2f s  peak %ld MB\n", oursOne.seconds, oursOne.peakKb / 1024);
    std::printf("vipsthumbnail:         %.2f s  peak %ld MB\n", vips.seconds, vips.peakKb / 1024);
    std::printf("convert -thumbnail:    %.2f s  peak %ld MB (one process per file)\n", im, imPeak / 1024);
    std::printf("ratio to vipsthumbnail: %.2fx (threads), %.2fx (one thread); to convert: %.3fx\n",
                oursThreads.seconds / vips.seconds, oursOne.seconds / vips.seconds, oursThreads.seconds / im);
    return 0;
}
