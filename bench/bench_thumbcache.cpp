// The shared thumbnail cache: listing a folder of 1,000 pictures that carry no embedded thumbnail (half
// 4000 x 3000 JPEGs without EXIF, half 2400 x 1800 PNGs) in the thumbnail view, first with an empty
// cache (every picture decoded, its thumbnail written to thumbnails/normal/), then again with the cache
// filled (every thumbnail read from it), against the listing without the cache and vipsthumbnail making
// the same 128 px thumbnails. Each side runs in a child process; the rounds alternate the sides; wall
// time, CPU time (user + system) over wall time (cores busy) and peak resident memory from wait4.
//
//   bench_thumbcache [work folder] [number of files] [rounds]   (default: a temporary folder, 1000, 2)
//   bench_thumbcache --list <folder> <cache: off|rw>             (one listing; prints seconds and rows)
#include "bench/BenchSupport.h"
#include "bench/ListingRig.h"
#include "mainwindow/browse/FolderBrowser.h"
#include "platform/listview/ListView.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <cstdio>
#include <thread>
#include <vector>

namespace {
constexpr int kBases = 12;

QImage makePicture(int seed, int w, int h, bool noisy)
{
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(quint32(seed + 7));
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 140, 230));
    g.setColorAt(1, QColor::fromHsv(seed * 61 % 360, 200, 50));
    p.fillRect(img.rect(), g);
    for (int i = 0; i < 300; ++i) {
        p.setBrush(QColor::fromRgb(rng.bounded(256), rng.bounded(256), rng.bounded(256), 150));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(rng.bounded(w), rng.bounded(h)), 20 + rng.bounded(w / 12), 20 + rng.bounded(h / 12));
    }
    p.end();
    if (noisy)
        bench::addGrain(img, rng, 16);
    return img;
}

// Half JPEGs (no EXIF block, so no embedded thumbnail), half PNGs; twelve distinct pictures copied.
void makeFolder(const QString& dir, int count)
{
    QDir().mkpath(dir);
    if (QDir(dir).entryList(QDir::Files).size() == count)
        return;
    std::fprintf(stderr, "writing %d pictures into %s\n", count, qPrintable(dir));
    std::vector<std::thread> jobs;
    for (int b = 0; b < kBases; ++b)
        jobs.emplace_back([=] {
            if (b % 2 == 0) {
                QImageWriter w(dir + QString("/base%1.jpg").arg(b), "jpeg");
                w.setQuality(92);
                w.write(makePicture(b, 4000, 3000, true));
            } else {
                makePicture(b, 2400, 1800, true).save(dir + QString("/base%1.png").arg(b), "PNG");
            }
        });
    for (auto& j : jobs)
        j.join();
    for (int i = 0; i < count; ++i) {
        const int b = i % kBases;
        const QString ext = b % 2 == 0 ? "jpg" : "png";
        QFile::copy(dir + QString("/base%1.%2").arg(b).arg(ext),
                    dir + QString("/p%1.%2").arg(i, 5, 10, QChar('0')).arg(ext));
    }
    for (int b = 0; b < kBases; ++b)
        QFile::remove(dir + QString("/base%1.%2").arg(b).arg(b % 2 == 0 ? "jpg" : "png"));
}

using bench::CapturedRun;

CapturedRun runChild(const QStringList& argv, const QByteArray& cacheHome)
{
    return bench::runCaptured(argv, true, {{"XDG_CACHE_HOME", cacheHome}});
}

int listOnce(const QString& folder, bool cache)
{
    bench::ListingRig rig;
    ListView& lv = rig.lv;
    FolderBrowser& fb = rig.fb;
    fb.setDecodeThreads(0);  // the window's road: workers ahead of the rows
    if (cache)
        fb.thumbnailCache = [] { return std::pair{true, true}; };
    fb.subShowFilesInFolder(folder);
    std::printf("%d\n", lv.Count());
    return lv.Count() > 0 ? 0 : 1;
}

void print(const char* what, const CapturedRun& r)
{
    std::printf("  %-34s %7.2f s wall  %7.2f s CPU  %5.1f cores busy  %6ld MB peak\n", what, r.seconds, r.cpuSeconds,
                r.coresBusy(), r.peakKb / 1024);
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && QByteArray(argv[1]) == "--list") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return listOnce(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]) == "rw");
    }
    QCoreApplication app(argc, argv);
    const QString work = argc > 1
                             ? QString::fromLocal8Bit(argv[1])
                             : QStandardPaths::writableLocation(QStandardPaths::TempLocation) + "/vt-bench-thumbcache";
    const int count = argc > 2 ? QByteArray(argv[2]).toInt() : 1000;
    const int rounds = argc > 3 ? QByteArray(argv[3]).toInt() : 2;
    const QString folder = work + QString("/pictures-%1").arg(count);
    makeFolder(folder, count);
    bench::readIntoPageCache(folder);
    const QString self = QCoreApplication::applicationFilePath();
    const QByteArray cache = (work + "/cache").toLocal8Bit();
    const QString vipsOut = work + "/vips";
    const QStringList files = bench::filesIn(folder);

    CapturedRun best[4];
    for (CapturedRun& b : best)
        b.seconds = 1e100;
    auto keep = [](CapturedRun& b, const CapturedRun& r) {
        if (r.seconds < b.seconds)
            b = r;
    };
    QString rows;
    for (int round = 0; round < rounds; ++round) {
        QDir(QString::fromLocal8Bit(cache)).removeRecursively();
        const CapturedRun first = runChild({self, "--list", folder, "rw"}, cache);
        rows = first.out.trimmed();
        keep(best[0], first);
        keep(best[1], runChild({self, "--list", folder, "rw"}, cache));
        keep(best[2], runChild({self, "--list", folder, "off"}, cache));
        QDir(vipsOut).removeRecursively();
        QDir().mkpath(vipsOut);
        keep(best[3], runChild(QStringList{"vipsthumbnail", "-s", "128", "-o", vipsOut + "/%s.png"} + files, cache));
    }
    const int cached = QDir(QString::fromLocal8Bit(cache) + "/thumbnails/normal").entryList(QDir::Files).size();
    std::printf("files: %d (%s), rows %s, thumbnails in the cache %d; best of %d rounds\n", count, qPrintable(folder),
                qPrintable(rows), cached, rounds);
    print("listing, empty cache (writes it)", best[0]);
    print("listing, cache filled (reads it)", best[1]);
    print("listing without the cache", best[2]);
    print("vipsthumbnail -s 128 (one process)", best[3]);
    std::printf("second listing / first: %.2fx time, %.2fx peak memory (goal <= 0.3x, no more memory)\n",
                best[1].seconds / best[0].seconds, double(best[1].peakKb) / double(best[0].peakKb));
    std::printf("first listing / vipsthumbnail: %.2fx; second listing / vipsthumbnail: %.2fx\n",
                best[0].seconds / best[3].seconds, best[1].seconds / best[3].seconds);
    return 0;
}
