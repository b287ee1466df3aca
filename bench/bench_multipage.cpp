// The multipage writers end to end (basket rows in, document out, no dialogs) against the imaging
// control's members called directly and against img2pdf:
//   P1  N JPEG rows (3000 x 2000) into one PDF: members (ImgLoadFile + ImgPdfAddPage), fncSaveToMultiPageFile,
//       fncAppendToMultiPageFile (rows appended at the end of a one-page PDF), img2pdf
//   P2  the same rows into a multipage TIFF (compression None and PackBits): members, both writers
// Peak memory is compared at 30 and N rows. Every run is a child process (wall clock, peak RSS by wait4).
//
//   bench_multipage [--pages N] [--work folder]
#include "bench/BenchSupport.h"
#include "platform/imagebox/control/ImageCore.h"
#include "output/multipage/modMultiPage.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
using bench::measure;
using bench::Run;

void line(const QString& what, const Run& r) { bench::printRun(what, r, 52); }

using bench::readList;

using bench::writeList;

// ---- children ----
int childMembers(bool pdf, const QStringList& rows, const QString& out, int compression)
{
    // One ImageCore serves the whole list: every row is loaded and added in turn, and the document
    // is saved once, after the last row.
    ImageCore box;
    box.ImgClearDocument();
    box.ImgTiffCompression = compression;
    int i = 0;
    for (const QString& file : rows) {
        box.ImgPageIndex = 1;
        box.ImgLoadFile(file);
        // Counted up before it is used, so page positions start at 1: the first row is added as
        // page 1, the thirtieth as page 30.
        ++i;
        if (pdf)
            box.ImgPdfAddPage(i);
        else
            box.ImgTiffAddPage(i);
    }
    if (pdf)
        box.ImgPdfSaveDocument(out);
    else
        box.ImgTiffSaveDocument(out);
    // The results of the member calls are not looked at, so this road reports failure only through
    // an exception, which main turns into exit code 1.
    return 0;
}

// Runs one of the two writers and turns its bool into the exit code. Every road other than "new"
// takes the append call. That call is not told the document kind through pdf, so out must already
// exist as a PDF or TIFF of the wanted kind; the driver's seeding sees to that.
int childWriter(const QString& road, bool pdf, const QStringList& rows, const QString& out, int compression)
{
    ImageCore box;
    NullProgress progress;
    SaveSettingsRecord options;
    options.compression = int16_t(compression);
    options.AppendMode = 1;  // end of file
    // No editing: the list is switched off here and both calls get an empty replay, so the rows go
    // through untouched, as they do in childMembers.
    options.ProcessEditingList = 0;
    const PipelineSettingsRecord pipeline{};
    const bool ok = road == u"new"
                        ? fncSaveToMultiPageFile(pdf ? 1 : 0, rows, {}, box, out, progress, options, pipeline)
                        : fncAppendToMultiPageFile(rows, {}, box, progress, out, options, pipeline);
    return ok ? 0 : 1;
}
}  // namespace

// The program is both driver and child. With "child" as first argument it does one run and exits;
// otherwise it builds the photos and starts itself again for each of our runs.
int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin while it is being
    // constructed. A platform already set in the environment wins; without one the run needs no
    // display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    // QStringList::value gives an empty string for a missing index, so a start without arguments
    // falls through to the driver.
    if (args.value(1) == u"child") {
        // child <members|new|append> <pdf|tiff> <list> <out> <compression>
        const QStringList rows = readList(args.value(4));
        const bool pdf = args.value(3) == u"pdf";
        // An exception becomes a line on stderr and exit code 1, so the driver gets an ordinary
        // failed run and not an aborted process.
        try {
            if (args.value(2) == u"members")
                return childMembers(pdf, rows, args.value(5), args.value(6).toInt());
            return childWriter(args.value(2), pdf, rows, args.value(5), args.value(6).toInt());
        } catch (const std::exception& e) {
            fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }

    const bench::Options options = bench::parseOptions(args, QStringLiteral("vt-bench-multipage"));
    const int pages = options.pages;
    const QString work = options.work;
    // The row count of the short runs. With --pages 10 it is 10 as well, and the peak memory
    // ratios then compare runs of equal length.
    const int small = std::min(30, pages);
    printf("bench_multipage: %d JPEG rows of 3000 x 2000 in %s\n", pages, qPrintable(work));
    QStringList files;
    for (int i = 0; i < pages; ++i)
        files << work + QStringLiteral("/page%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
    // At most eight different photos are generated, since only the number of files has to grow
    // with the page count.
    for (int i = 0; i < std::min(pages, 8); ++i)
        bench::makeCameraJpeg(files[i], 3000, 2000, i);
    // Copies fill the other rows from the eight photos in turn: row 8 gets photo 0, row 13 gets
    // photo 5 (13 % 8). With eight pages or fewer the loop does not run.
    for (int i = 8; i < pages; ++i)
        QFile::copy(files[i % 8], files[i]);
    const QString all = work + QStringLiteral("/all.txt"), few = work + QStringLiteral("/small.txt");
    writeList(all, files);
    writeList(few, files.mid(0, small));
    // The one-page documents that the append runs extend.
    const QString seedList = work + QStringLiteral("/seed.txt");
    writeList(seedList, files.mid(0, 1));
    // Builds the one-page document through the members road, with compression 0 whatever the
    // append run uses. Its Run is dropped, so seeding never counts in a reported time.
    auto seedDocument = [&](const QString& kind, const QString& path) {
        measure({self, QStringLiteral("child"), QStringLiteral("members"), kind, seedList, path, QStringLiteral("0")});
    };
    // One measured run that leaves no output behind. Since out is removed after every run, an
    // append needs a fresh seed each time; without it the pages of earlier runs would pile up. An
    // append of 300 rows therefore ends with 301 pages.
    auto child = [&](const QString& road, const QString& kind, const QString& list, const QString& out, int comp) {
        if (road == u"append")
            seedDocument(kind, out);
        const Run r = measure({self, QStringLiteral("child"), road, kind, list, out, QString::number(comp)});
        QFile::remove(out);
        return r;
    };

    std::vector<std::pair<QString, double>> ratios;
    printf("\nP1: %d JPEG rows into one PDF\n", pages);
    const QString pdfOut = work + QStringLiteral("/out.pdf");
    const Run m1 = child(QStringLiteral("members"), QStringLiteral("pdf"), all, pdfOut, 0);
    line(QStringLiteral("members (ImgLoadFile + ImgPdfAddPage)"), m1);
    const Run n1 = child(QStringLiteral("new"), QStringLiteral("pdf"), all, pdfOut, 0);
    line(QStringLiteral("fncSaveToMultiPageFile"), n1);
    const Run n1s = child(QStringLiteral("new"), QStringLiteral("pdf"), few, pdfOut, 0);
    line(QStringLiteral("fncSaveToMultiPageFile, %1 rows").arg(small), n1s);
    const Run a1 = child(QStringLiteral("append"), QStringLiteral("pdf"), all, pdfOut, 0);
    line(QStringLiteral("fncAppendToMultiPageFile (end of a 1-page PDF)"), a1);
    const Run a1s = child(QStringLiteral("append"), QStringLiteral("pdf"), few, pdfOut, 0);
    line(QStringLiteral("fncAppendToMultiPageFile, %1 rows").arg(small), a1s);
    // Gets the photos as plain arguments rather than a list file. Its PDF stays until the work
    // folder is removed at the end.
    const Run i2p = measure(
        QStringList{QStringLiteral("img2pdf"), QStringLiteral("-o"), work + QStringLiteral("/img2pdf.pdf")} + files);
    line(QStringLiteral("img2pdf"), i2p);
    // Wall time over wall time, so less than 1 means the writer was faster: 6 s against 5 s gives
    // 1.20, just at the goal.
    ratios.push_back({QStringLiteral("P1 new document / members (goal <= 1.2)"), n1.seconds / m1.seconds});
    ratios.push_back({QStringLiteral("P1 new document / img2pdf (goal <= 0.3)"), n1.seconds / i2p.seconds});
    // The lower bound of 1 MB keeps the division defined if the short run reports a peak of 0. A
    // writer that held all pages in memory would push this ratio up with the row count.
    ratios.push_back({QStringLiteral("P1 new document peak MB %1 / %2 rows (flat = 1.0)").arg(pages).arg(small),
                      double(n1.peakMb) / std::max(1L, n1s.peakMb)});
    ratios.push_back({QStringLiteral("P1 append / img2pdf"), a1.seconds / i2p.seconds});
    ratios.push_back({QStringLiteral("P1 append peak MB %1 / %2 rows (flat = 1.0)").arg(pages).arg(small),
                      double(a1.peakMb) / std::max(1L, a1s.peakMb)});

    // The value goes to the child as its compression argument; the name is only for the report.
    for (int comp : {0, 1}) {
        const QString name = comp == 0 ? QStringLiteral("None") : QStringLiteral("PackBits");
        printf("\nP2: %d JPEG rows into a multipage TIFF, compression %s\n", pages, qPrintable(name));
        const QString tifOut = work + QStringLiteral("/out.tif");
        const Run m = child(QStringLiteral("members"), QStringLiteral("tiff"), all, tifOut, comp);
        line(QStringLiteral("members (ImgLoadFile + ImgTiffAddPage)"), m);
        const Run n = child(QStringLiteral("new"), QStringLiteral("tiff"), all, tifOut, comp);
        line(QStringLiteral("fncSaveToMultiPageFile"), n);
        const Run ns = child(QStringLiteral("new"), QStringLiteral("tiff"), few, tifOut, comp);
        line(QStringLiteral("fncSaveToMultiPageFile, %1 rows").arg(small), ns);
        const Run a = child(QStringLiteral("append"), QStringLiteral("tiff"), all, tifOut, comp);
        line(QStringLiteral("fncAppendToMultiPageFile (end of a 1-page TIFF)"), a);
        const Run as = child(QStringLiteral("append"), QStringLiteral("tiff"), few, tifOut, comp);
        line(QStringLiteral("fncAppendToMultiPageFile, %1 rows").arg(small), as);
        ratios.push_back(
            {QStringLiteral("P2 %1 new document / members (goal <= 1.2)").arg(name), n.seconds / m.seconds});
        ratios.push_back({QStringLiteral("P2 %1 append / members").arg(name), a.seconds / m.seconds});
        ratios.push_back({QStringLiteral("P2 %1 new peak MB %2 / %3 rows (flat = 1.0)").arg(name).arg(pages).arg(small),
                          double(n.peakMb) / std::max(1L, ns.peakMb)});
        ratios.push_back(
            {QStringLiteral("P2 %1 append peak MB %2 / %3 rows (flat = 1.0)").arg(name).arg(pages).arg(small),
             double(a.peakMb) / std::max(1L, as.peakMb)});
    }

    printf("\nRatios\n");
    for (const auto& [name, value] : ratios)
        printf("  %-58s %6.2fx\n", qPrintable(name), value);
    // Deletes the folder with everything in it, photos, lists and outputs alike, so nothing worth
    // keeping may lie there.
    QDir(work).removeRecursively();
    return 0;
}
