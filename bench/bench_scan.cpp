// Scanning benchmark: pages of A4 at 300 dpi in colour from SANE's "test" device (private configuration,
// document feeder of 10 sheets, read five times for 50 pages) written into one PDF by the multipage road
// of the scanning dialog (page 1 creates the file, every later page is appended), against
// `scanimage --batch` reading the same pages from the same device into PNM files. Each side runs as its
// own process, so its peak resident size is its own; ours is measured for 10 and for 50 pages.
//   bench_scan [work folder]
#include "bench/BenchSupport.h"
#include "platform/imagebox/control/ImageCore.h"
#include "sources/acquisition/TwainPageRoads.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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
    int page = 0;
    core.OnAcquire = [&] { roads.writePage(choice, ++page); };
    for (int i = 0; i < runs; ++i)
        core.ImgTwainAcquire();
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
    QTemporaryDir tmp;
    const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    const QString conf = work + QStringLiteral("/sane");
    writeConfig(conf);
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(conf));
    const QString self = QCoreApplication::applicationFilePath();

    std::printf("50 pages, A4 at 300 dpi (2480 x 3508), colour, SANE test device, feeder read 5 times\n");
    double best[2] = {1e9, 1e9};
    long peak[2] = {0, 0};
    for (int round = 0; round < 3; ++round) {
        const QString pdf = work + QStringLiteral("/Scanned.pdf");
        QFile::remove(pdf);
        const bench::Run ours = bench::measure({self, QStringLiteral("--child"), pdf, QStringLiteral("5")});
        if (ours.exitCode != 0 || pdfPages(pdf) != u"50") {
            std::printf("ours failed (exit %d, pages %s)\n", ours.exitCode, qPrintable(pdfPages(pdf)));
            return 1;
        }
        const QString out = work + QStringLiteral("/pnm");
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        QElapsedTimer t;
        t.start();
        double peerSeconds = 0;
        long peerPeak = 0;
        for (int i = 0; i < 5; ++i) {
            const bench::Run peer =
                bench::measure({QStringLiteral("scanimage"), QStringLiteral("-d"), QStringLiteral("test:0"),
                                QStringLiteral("--source"), QStringLiteral("Automatic Document Feeder"),
                                QStringLiteral("--batch=") + out + QStringLiteral("/out%d.pnm"),
                                QStringLiteral("--batch-start=") + QString::number(1 + 10 * i)});
            peerSeconds += peer.seconds;
            peerPeak = std::max(peerPeak, peer.peakMb);
        }
        if (QDir(out).entryList(QDir::Files).size() != 50) {
            std::printf("scanimage wrote %d files\n", int(QDir(out).entryList(QDir::Files).size()));
            return 1;
        }
        std::printf("round %d: ours %.2f s (%ld MB peak, PDF %.0f MB), scanimage --batch %.2f s (%ld MB peak)\n",
                    round + 1, ours.seconds, ours.peakMb, QFileInfo(pdf).size() / 1e6, peerSeconds, peerPeak);
        best[0] = std::min(best[0], ours.seconds);
        best[1] = std::min(best[1], peerSeconds);
        peak[0] = std::max(peak[0], ours.peakMb);
        peak[1] = std::max(peak[1], peerPeak);
        QDir(out).removeRecursively();
    }
    const QString pdf10 = work + QStringLiteral("/Scanned10.pdf");
    const bench::Run ten = bench::measure({self, QStringLiteral("--child"), pdf10, QStringLiteral("1")});
    std::printf("best: ours %.2f s, scanimage %.2f s, ratio %.2fx (goal <= 1.1x); peak ours %ld MB for 50 pages, "
                "%ld MB for 10; scanimage %ld MB\n",
                best[0], best[1], best[0] / best[1], peak[0], ten.peakMb, peak[1]);
    return 0;
}
