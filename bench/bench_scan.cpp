// Scanning benchmark (P7): pages of A4 at 300 dpi in colour from SANE's "test" device (private
// configuration, document feeder of 10 sheets, read five times for 50 pages) written into one PDF by the
// multipage road of the scanning dialog (page 1 creates the file, every later page is appended), against
// `scanimage --batch` reading the same pages from the same device into PNM files. Each side runs as its
// own process, so its peak resident size is its own; ours is measured for 10 and for 50 pages. The two
// sides alternate, round by round; a run that has not ended after 60 s counts as frozen and is killed.
// Then the freeze loop: 50 runs of one feeder (10 pages) of each side, counting the runs that froze.
//   bench_scan [work folder] [--rounds R] [--freeze-runs N]
#include "bench/BenchSupport.h"
#include "platform/imagebox/control/ImageCore.h"
#include "sources/acquisition/TwainPageRoads.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <QTemporaryDir>
#include <cstdio>

namespace {
void writeConfig(const QString& dir)
{
    QDir().mkpath(dir);
    QFile dll(dir + QStringLiteral("/dll.conf"));
    dll.open(QIODevice::WriteOnly);
    dll.write("test\n");
    QFile conf(dir + QStringLiteral("/test.conf"));
    conf.open(QIODevice::WriteOnly);
    conf.write("number_of_devices 1\nmode Color\ndepth 8\n"
               "resolution_min 1.0\nresolution_max 1200.0\nresolution_quant 1.0\nresolution 300.0\n"
               "test-picture \"Color pattern\"\n"
               "geometry_min 0.0\ngeometry_max 300.0\ngeometry_quant 1.0\n"
               "tl_x 0.0\ntl_y 0.0\nbr_x 210.0\nbr_y 297.0\n");
}

// The child: `runs` acquisitions of the feeder into one PDF.
int scanIntoPdf(const QString& pdf, int runs)
{
    ImageCore core;
    core.twainSource = QStringLiteral("test:0");
    core.ImgTwainFlag1 = false;
    core.ImgTwainFlag2 = true;
    core.ImgTwainFlag3 = true;
    TwainPageRoads roads(core);
    TwainRoadChoice choice;
    choice.road = TwainRoadChoice::MultipageFile;
    choice.folder = QFileInfo(pdf).absolutePath();
    choice.stem = QFileInfo(pdf).completeBaseName();
    choice.extension = QStringLiteral("pdf");
    choice.overwrite = true;
    roads.expect(choice);
    int page = 0;
    QElapsedTimer writing;
    qint64 writingNs = 0;
    // VT_BENCH_DEVICE_ONLY: the pages are only counted (the device's own speed in this process).
    const bool deviceOnly = qEnvironmentVariableIsSet("VT_BENCH_DEVICE_ONLY");
    core.OnAcquire = [&] {
        writing.start();
        if (deviceOnly)
            ++page;
        else
            roads.writePage(choice, ++page);
        writingNs += writing.nsecsElapsed();
    };
    QElapsedTimer all;
    all.start();
    for (int i = 0; i < runs; ++i)
        core.ImgTwainAcquire();
    if (qEnvironmentVariableIsSet("VT_BENCH_PHASES"))
        std::fprintf(stderr, "window thread writing %.2f s of %.2f s\n", writingNs / 1e9, all.nsecsElapsed() / 1e9);
    return page == runs * 10 ? 0 : 1;
}

QString pdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished();
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("Pages:"))
            return QString::fromLatin1(line.mid(6).trimmed());
    return QStringLiteral("?");
}
}

int main(int argc, char** argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "--child") {
        QCoreApplication app(argc, argv);
        return scanIntoPdf(QString::fromLocal8Bit(argv[2]), atoi(argv[3]));
    }
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int rounds = 3, freezeRuns = 50;
    QString workArg;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == u"--rounds")
            rounds = std::max(1, args.value(++i).toInt());
        else if (args[i] == u"--freeze-runs")
            freezeRuns = args.value(++i).toInt();
        else
            workArg = args[i];
    }
    QTemporaryDir tmp;
    const QString work = workArg.isEmpty() ? tmp.path() : workArg;
    const QString conf = work + QStringLiteral("/sane");
    writeConfig(conf);
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(conf));
    const QString self = QCoreApplication::applicationFilePath();
    // Time limits (seconds): a run of ours in the rounds; one feeder run of scanimage in the rounds (killed
    // and run again); one run of either side in the freeze loop.
    constexpr int kLimit = 60, kPeerLimit = 20, kFreezeLimit = 30;
    const QString out = work + QStringLiteral("/pnm");
    const QString pdf = work + QStringLiteral("/Scanned.pdf");
    // One feeder run of scanimage into out; first: the number of its first file (0: scanimage's own).
    auto scanimage = [&](int first, int limitSeconds) {
        QStringList argv{QStringLiteral("scanimage"),
                         QStringLiteral("-d"),
                         QStringLiteral("test:0"),
                         QStringLiteral("--source"),
                         QStringLiteral("Automatic Document Feeder"),
                         QStringLiteral("--batch=") + out + QStringLiteral("/out%d.pnm")};
        if (first > 0)
            argv << QStringLiteral("--batch-start=") + QString::number(first);
        return bench::measure(argv, true, limitSeconds);
    };
    // Our child: `acquisitions` runs of the feeder into file.
    auto ours = [&](const QString& file, int acquisitions, int limitSeconds) {
        return bench::measure({self, QStringLiteral("--child"), file, QString::number(acquisitions)}, true,
                              limitSeconds);
    };

    std::printf("P7: 50 pages, A4 at 300 dpi (2480 x 3508), colour, SANE test device, feeder read 5 times; "
                "load average %.1f\n",
                bench::loadAverage());
    int peerFrozen = 0;
    const std::vector<bench::Run> best =
        bench::alternate(rounds,
                         {{QStringLiteral("ours (5 acquisitions into one PDF)"),
                           [&] {
                               QFile::remove(pdf);
                               bench::Run r = ours(pdf, 5, kLimit);
                               if (r.exitCode == 0 && pdfPages(pdf) != u"50")
                                   r.exitCode = 1;
                               return r;
                           }},
                          {QStringLiteral("scanimage --batch x 5"),
                           [&] {
                               QDir(out).removeRecursively();
                               QDir().mkpath(out);
                               bench::Run sum;
                               sum.exitCode = 0;
                               for (int i = 0; i < 5; ++i) {
                                   // A feeder run that froze is counted, killed and run again: the time is that of a
                                   // run that completes.
                                   bench::Run peer;
                                   for (int attempt = 0; attempt < 4; ++attempt) {
                                       peer = scanimage(1 + 10 * i, kPeerLimit);
                                       if (peer.exitCode != -2)
                                           break;
                                       ++peerFrozen;
                                   }
                                   sum.seconds += peer.seconds;
                                   sum.cpuSeconds += peer.cpuSeconds;
                                   sum.peakMb = std::max(sum.peakMb, peer.peakMb);
                                   if (peer.exitCode != 0)
                                       sum.exitCode = peer.exitCode;
                               }
                               if (sum.exitCode == 0 && QDir(out).entryList(QDir::Files).size() != 50)
                                   sum.exitCode = 1;
                               QDir(out).removeRecursively();
                               return sum;
                           }}},
                         44);
    const QString pdf10 = work + QStringLiteral("/Scanned10.pdf");
    const bench::Run ten = ours(pdf10, 1, kLimit);
    std::printf(
        "  best: ours %.2f s (%.1f cores), scanimage %.2f s, ratio %.2fx (goal <= 1.1x); peak ours %ld MB for 50 "
        "pages, %ld MB for 10 (flat: %.2fx); scanimage %ld MB; PDF %.0f MB\n",
        best[0].seconds, best[0].coresBusy(), best[1].seconds, best[0].seconds / best[1].seconds, best[0].peakMb,
        ten.peakMb, double(best[0].peakMb) / std::max(1L, ten.peakMb), best[1].peakMb, QFileInfo(pdf).size() / 1e6);
    if (peerFrozen)
        std::printf("  scanimage froze in %d of its feeder runs above (killed after %d s and run again)\n", peerFrozen,
                    kPeerLimit);

    if (freezeRuns > 0) {
        std::printf("Freeze loop: %d runs of one feeder (10 pages) each side, a run alive after %d s counts as frozen; "
                    "load average %.1f\n",
                    freezeRuns, kFreezeLimit, bench::loadAverage());
        int frozen[2] = {0, 0}, failed[2] = {0, 0};
        for (int i = 0; i < freezeRuns; ++i) {
            QFile::remove(pdf10);
            const bench::Run o = ours(pdf10, 1, kFreezeLimit);
            frozen[0] += o.exitCode == -2;
            failed[0] += o.exitCode != 0 && o.exitCode != -2;
            QDir(out).removeRecursively();
            QDir().mkpath(out);
            const bench::Run p = scanimage(0, kFreezeLimit);
            frozen[1] += p.exitCode == -2;
            failed[1] += p.exitCode != 0 && p.exitCode != -2;
        }
        QDir(out).removeRecursively();
        std::printf(
            "  ours: %d of %d runs froze (%d failed otherwise); scanimage: %d of %d froze (%d failed otherwise)\n",
            frozen[0], freezeRuns, failed[0], frozen[1], freezeRuns, failed[1]);
    }
    return 0;
}
