// P1-P3: the imaging control's documents against peer tools, on inputs generated here.
//   P1  N JPEG pages (3000 x 2000) into one PDF through ImgLoadFile + ImgPdfAddPage: ours, img2pdf, convert
//   P2  the same pages into a multipage TIFF with each compression: ours, convert, tiffcp; our peak memory
//       at 30 and at N pages
//   P3  one page inserted at the beginning and at the end of a 1,000-page TIFF and PDF: ours against tiffcp
//       and qpdf --pages, which rewrite the file
// Every run is a child process, timed by wall clock with its peak resident memory from wait4(); P1's
// sides alternate (ours, img2pdf, the floor) for R rounds, the fastest of each counting.
//
//   bench_documents [--pages N] [--work folder] [--rounds R] [--only p1]
//   bench_documents child <p1|p2|p3...> ...   (used by the driver itself)
#include "bench/BenchSupport.h"
#include "platform/imagebox/control/ImageCore.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <vector>

namespace {
using bench::measure;
using bench::Run;

// The absolute path of this program, set in main before the first measurement, because the driver
// starts the same executable again for each of its own child runs.
QString self;

// The width 44 is the one main also gives to bench::alternate, so that all the report's columns
// line up.
void line(const char* what, const Run& r) { bench::printRun(QString::fromUtf8(what), r, 44); }

QStringList pageFiles(const QString& dir, int n)
{
    // Only builds the names, page0000.jpg, page0001.jpg and so on; main creates the files. The
    // position in this list is the page's position in the document, which the byte comparison
    // after P1 relies on.
    QStringList v;
    for (int i = 0; i < n; ++i)
        v << dir + QStringLiteral("/page%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
    return v;
}

// ---- children: our side, as the writers call the control ----
int childDocument(const QString& kind, const QString& listFile, const QString& out, int compression,
                  const QString& phasesFile)
{
    // Measures two phases inside the child: reading the list and adding the pages, then saving.
    // The start of the process falls outside both, and the driver works it out as the remainder.
    QElapsedTimer phase;
    phase.start();
    QFile f(listFile);
    f.open(QIODevice::ReadOnly);
    const QStringList files = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ImageCore box;
    box.ImgClearDocument();
    box.ImgColorFormat = 0;
    box.ImgTiffCompression = compression;
    // Raised before it is used, so the page numbers handed to the control count from 1.
    int i = 0;
    for (const QString& file : files) {
        box.ImgPageIndex = 1;
        box.ImgLoadFile(file);
        ++i;
        if (kind == u"pdf")
            box.ImgPdfAddPage(i);
        else
            box.ImgTiffAddPage(i);
    }
    // Taken before the restart, since the same timer then measures the saving alone.
    const double adding = phase.nsecsElapsed() / 1e9;
    phase.restart();
    if (kind == u"pdf")
        box.ImgPdfSaveDocument(out);
    else
        box.ImgTiffSaveDocument(out);
    // Two numbers in seconds with a space between, such as 3.200 1.100; the driver splits them at
    // that space. Runs started without the last argument arrive here with an empty name and write
    // nothing.
    if (!phasesFile.isEmpty()) {
        QFile f(phasesFile);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(QByteArray::number(adding, 'f', 3) + ' ' + QByteArray::number(phase.nsecsElapsed() / 1e9, 'f', 3));
    }
    return 0;
}

// The floor for any writer that makes the document durable: the same bytes copied into one file, then
// one fsync (in this process, so without a process start). Its seconds, or -1 when the copy failed.
double durableCopy(const QStringList& files, const QString& out)
{
    QElapsedTimer t;
    t.start();
    if (!bench::copyDurably(files, out))
        return -1;
    // Read before the file is removed, so that deleting it does not count towards the floor.
    const double s = t.nsecsElapsed() / 1e9;
    QFile::remove(out);
    return s;
}

int childInsert(const QString& kind, const QString& target, const QString& page, int position)
{
    // The position is 1 for the beginning and 0 for the end, as main passes it. The target itself
    // is changed, which is why main hands over a new copy for each run.
    ImageCore box;
    box.ImgLoadFile(page);
    if (kind == u"pdf")
        box.ImgPdfAppendToFile(target, QString(), position);
    else
        box.ImgTiffAppendToFile(target, QString(), position);
    return 0;
}

using bench::writeList;

bool sameBytes(const QString& a, const QString& b)
{
    // A file that cannot be opened gives false, so a page that was not extracted counts as
    // different.
    QFile fa(a), fb(b);
    return fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly) && fa.readAll() == fb.readAll();
}

}  // namespace

// One executable plays two parts. Started with child as its first argument, it does a single piece
// of work and exits, so that its time and peak memory can be taken from outside. Otherwise it is
// the driver: it makes the inputs, runs P1 to P3 as child processes, collects the ratios on the
// way and prints them at the end.
int main(int argc, char** argv)
{
    // Must come before QApplication, which reads the variable when it is made. A platform the user
    // has set is kept, and the child processes inherit the setting.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    try {
        // The child branch has to return before parseOptions below, which empties the work folder:
        // a child that got that far would delete the inputs it was started to read. value() gives
        // an empty string for an absent argument, so no count needs checking here.
        if (args.value(1) == u"child") {
            if (args.value(2) == u"doc")
                return childDocument(args.value(3), args.value(4), args.value(5), args.value(6).toInt(), args.value(7));
            if (args.value(2) == u"insert")
                return childInsert(args.value(3), args.value(4), args.value(5), args.value(6).toInt());
            return 2;
        }
    } catch (const std::exception& e) {
        // An exception from the control ends the child with 1, which the driver's report shows as
        // FAILED.
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    // From here on this is the driver. The call also points TMPDIR into the work folder, and the
    // children started later inherit that.
    const bench::Options options = bench::parseOptions(args, QStringLiteral("vt-bench-documents"));
    int rounds = 1;
    QString only;
    for (int i = 1; i < args.size(); ++i) {
        // A missing or unreadable number converts to 0 and is raised to 1, so P1 has at least one
        // round and best1 below holds real runs.
        if (args[i] == u"--rounds")
            rounds = std::max(1, args.value(i + 1).toInt());
        else if (args[i] == u"--only")
            only = args.value(i + 1);
    }
    const int pages = options.pages;
    const QString work = options.work;
    // The small run is the yardstick for memory growth. With 30 pages or fewer both runs have the
    // same size, and the pages ratio then says nothing about growth.
    const int small = std::min(30, pages);
    // Debian's ImageMagick policy (256 MiB memory, 1 GiB disk) holds about 8 decoded pages of this size.
    const int imPages = std::min(8, pages);
    printf("bench_documents: %d pages of 3000 x 2000 in %s, load average %.1f\n", pages, qPrintable(work),
           bench::loadAverage());

    // Inputs: a few distinct camera-like JPEGs, copied to the page count.
    const QStringList files = pageFiles(work, pages);
    // Each of the first eight pages has its own seed and so its own content. The rest are copies
    // in turn: page 8 repeats page 0, page 9 repeats page 1.
    for (int i = 0; i < std::min(pages, 8); ++i)
        bench::makeCameraJpeg(files[i], 3000, 2000, i);
    for (int i = 8; i < pages; ++i)
        QFile::copy(files[i % 8], files[i]);
    writeList(work + QStringLiteral("/all.txt"), files);
    writeList(work + QStringLiteral("/small.txt"), files.mid(0, small));
    qint64 bytes = 0;
    for (const QString& f : files)
        bytes += QFileInfo(f).size();
    printf("inputs: %.0f MB of JPEG\n\n", bytes / 1e6);

    // ---- P1 ----
    printf("P1: %d JPEG pages into one PDF\n", pages);
    const QString phases = work + QStringLiteral("/phases.txt");
    // The order of the sides matters: best1[0] is ours, best1[1] img2pdf and best1[2] the floor,
    // and they are read by index below.
    const std::vector<Run> best1 =
        bench::alternate(rounds,
                         {{QStringLiteral("ours (ImgLoadFile + ImgPdfAddPage)"),
                           [&] {
                               // These strings become the child's args 1 to 7: child, doc, the
                               // kind, the list file, the output, the compression and the phases
                               // file. The order must match the childDocument call at the top of
                               // main.
                               return measure({self, QStringLiteral("child"), QStringLiteral("doc"),
                                               QStringLiteral("pdf"), work + QStringLiteral("/all.txt"),
                                               work + QStringLiteral("/ours.pdf"), QStringLiteral("0"), phases});
                           }},
                          {QStringLiteral("img2pdf"),
                           [&] {
                               return measure(QStringList{QStringLiteral("img2pdf"), QStringLiteral("-o"),
                                                          work + QStringLiteral("/img2pdf.pdf")}
                                              + files);
                           }},
                          {QStringLiteral("floor: the JPEG bytes into one file + fsync"),
                           [&] {
                               // No child runs here, so CPU time and peak memory stay 0 in the
                               // report. A failed copy has -1 seconds; the exit code 1 keeps
                               // alternate from taking that as a fastest time over a good round.
                               Run r;
                               r.seconds = durableCopy(files, work + QStringLiteral("/floor.bin"));
                               r.exitCode = r.seconds < 0 ? 1 : 0;
                               return r;
                           }}},
                         44);
    const Run ours1 = best1[0], img2pdf = best1[1];
    const double floor1 = best1[2].seconds;
    QFile pf(phases);
    // If the file is absent the list is empty, and value() then yields 0 for both phases.
    const QList<QByteArray> split = pf.open(QIODevice::ReadOnly) ? pf.readAll().split(' ') : QList<QByteArray>();
    // The last figure is what remains of the wall time, such as starting and ending the process:
    // 5.00 s in all with 3.20 s adding and 1.10 s saving leaves 0.70 s.
    printf("    of which: loading and adding %.2f s, saving (written, fsync, rename) %.2f s, process %.2f s\n",
           split.value(0).toDouble(), split.value(1).toDouble(),
           ours1.seconds - split.value(0).toDouble() - split.value(1).toDouble());
    const Run oursSmall1 =
        measure({self, QStringLiteral("child"), QStringLiteral("doc"), QStringLiteral("pdf"),
                 work + QStringLiteral("/small.txt"), work + QStringLiteral("/ours30.pdf"), QStringLiteral("0")});
    line(qPrintable(QStringLiteral("ours, %1 pages (memory check)").arg(small)), oursSmall1);
    // Runs on fewer pages than ours, so the two are compared per page further down and not by
    // total time.
    const Run convert1 = measure(QStringList{QStringLiteral("convert")} + files.mid(0, imPages)
                                 + QStringList{work + QStringLiteral("/convert.pdf")});
    line(qPrintable(QStringLiteral("convert, %1 pages (decodes every page)").arg(imPages)), convert1);
    // Every JPEG stream must come out as its source file.
    const QString ex = work + QStringLiteral("/extract");
    QDir().mkpath(ex);
    // With -j pdfimages writes JPEG streams out as they are stored, without decoding them, which
    // is what makes a comparison byte by byte meaningful.
    measure({QStringLiteral("pdfimages"), QStringLiteral("-j"), work + QStringLiteral("/ours.pdf"),
             ex + QStringLiteral("/x")});
    int identical = 0;
    // Extracted images are numbered from 000 in page order, so x-000.jpg is held against
    // page0000.jpg. Each match adds 1.
    for (int i = 0; i < pages; ++i)
        identical += sameBytes(ex + QStringLiteral("/x-%1.jpg").arg(i, 3, 10, QLatin1Char('0')), files[i]);
    printf("  JPEG streams byte-identical to their files: %d of %d\n", identical, pages);
    QDir(ex).removeRecursively();
    // Ends after P1 with the same exit rule as the full run: 0 only when every page came back
    // identical. The ratios printed here do not affect it.
    if (only == u"p1") {
        printf("\nP1 ours / img2pdf %.2fx, ours / floor %.2fx (goal <= 1.0x)\n", ours1.seconds / img2pdf.seconds,
               ours1.seconds / floor1);
        QDir(work).removeRecursively();
        return identical == pages ? 0 : 1;
    }

    // ---- P2 ----
    printf("\nP2: %d pages into a multipage TIFF\n", pages);
    // tiffcp needs TIFF input: one uncompressed single-page TIFF per page (and a bilevel one for G4).
    const QString rgbTif = work + QStringLiteral("/one.tif"), monoTif = work + QStringLiteral("/mono.tif");
    measure({QStringLiteral("convert"), files[0], QStringLiteral("-compress"), QStringLiteral("none"), rgbTif});
    // CCITT G4 can only store pictures of one bit per pixel, hence the second, black and white
    // source.
    measure({QStringLiteral("convert"), files[0], QStringLiteral("-threshold"), QStringLiteral("50%"),
             QStringLiteral("-monochrome"), QStringLiteral("-compress"), QStringLiteral("none"), monoTif});
    // One compression under the names each side uses: code goes to ImgTiffCompression in the
    // child, im to convert's -compress and tiffcp to tiffcp's -c. PackBits is called RLE by
    // convert.
    struct Comp {
        int code;
        const char* name;
        const char* im;
        const char* tiffcp;
    } comps[] = {{0, "None", "None", "none"}, {1, "PackBits", "RLE", "packbits"}, {2, "CCITT G4", "Group4", "g4"}};
    // Filled as the parts run and printed together at the end, in the order of insertion.
    std::vector<std::pair<QString, double>> ratios;
    ratios.push_back({QStringLiteral("P1 ours / img2pdf wall time (goal <= 0.3)"), ours1.seconds / img2pdf.seconds});
    ratios.push_back({QStringLiteral("P1 ours / durable copy of the same bytes"), ours1.seconds / floor1});
    // The peaks are whole megabytes, so one side is made a double to keep the fraction: 180 over
    // 120 gives 1.50. The lower bound of 1 avoids a division by zero when a run reports no memory.
    ratios.push_back({QStringLiteral("P1 ours peak MB %1 pages / %2 pages (flat = 1.0)").arg(pages).arg(small),
                      double(ours1.peakMb) / std::max(1L, oursSmall1.peakMb)});
    ratios.push_back(
        {QStringLiteral("P1 ours / img2pdf peak memory"), double(ours1.peakMb) / std::max(1L, img2pdf.peakMb)});
    // Each time is divided by its own page count first: 300 pages in 6 s are 0.02 s a page, 8
    // pages in 4 s are 0.5 s, and the ratio is 0.04.
    ratios.push_back(
        {QStringLiteral("P1 ours / convert per page"), (ours1.seconds / pages) / (convert1.seconds / imPages)});
    for (const Comp& c : comps) {
        // Uncompressed or PackBits, 18 MB a page: past about 230 pages the document goes on as BigTIFF.
        const int n = pages;
        printf(" compression %s\n", c.name);
        writeList(work + QStringLiteral("/p2.txt"), files.mid(0, n));
        const Run o =
            measure({self, QStringLiteral("child"), QStringLiteral("doc"), QStringLiteral("tiff"),
                     work + QStringLiteral("/p2.txt"), work + QStringLiteral("/ours.tif"), QString::number(c.code)});
        QFile head(work + QStringLiteral("/ours.tif"));
        // In a little-endian TIFF the third byte holds the version: 42 for the classic format, 43
        // for BigTIFF with its 64-bit offsets.
        const bool big = head.open(QIODevice::ReadOnly) && head.read(4).at(2) == 43;
        line(qPrintable(QStringLiteral("ours, %1 pages (%2)").arg(n).arg(big ? u"BigTIFF" : u"classic TIFF")), o);
        const Run os = measure({self, QStringLiteral("child"), QStringLiteral("doc"), QStringLiteral("tiff"),
                                work + QStringLiteral("/small.txt"), work + QStringLiteral("/ours30.tif"),
                                QString::number(c.code)});
        line(qPrintable(QStringLiteral("ours, %1 pages").arg(small)), os);
        QStringList im{QStringLiteral("convert")};
        im << files.mid(0, imPages);
        // The black and white conversion follows the input files because convert applies such
        // operations to the pictures already read.
        if (c.code == 2)
            im << QStringLiteral("-threshold") << QStringLiteral("50%") << QStringLiteral("-monochrome");
        im << QStringLiteral("-compress") << QString::fromLatin1(c.im) << work + QStringLiteral("/convert.tif");
        const Run cv = measure(im);
        line(qPrintable(QStringLiteral("convert, %1 pages").arg(imPages)), cv);
        QStringList tc{QStringLiteral("tiffcp"), QStringLiteral("-c"), QString::fromLatin1(c.tiffcp)};
        // A page takes 3000 x 2000 x 3 bytes, 18 MB, so 200 pages come to 3.6 GB and still fit the
        // classic format's 32-bit offsets. G4 pages are far smaller and do not need the switch.
        if (c.code != 2 && n > 200)
            tc << QStringLiteral("-8");  // past 4 GB: BigTIFF, as ours
        // The same single-page file is named n times, so tiffcp copies n equal pages.
        for (int i = 0; i < n; ++i)
            tc << (c.code == 2 ? monoTif : rgbTif);
        tc << work + QStringLiteral("/tiffcp.tif");
        const Run tp = measure(tc);
        line(qPrintable(QStringLiteral("tiffcp, %1 TIFF pages (no JPEG decoding)").arg(n)), tp);
        ratios.push_back({QStringLiteral("P2 %1: ours / convert per page").arg(QString::fromLatin1(c.name)),
                          (o.seconds / n) / (cv.seconds / imPages)});
        ratios.push_back({QStringLiteral("P2 %1: ours / tiffcp wall time").arg(QString::fromLatin1(c.name)),
                          o.seconds / tp.seconds});
        ratios.push_back({QStringLiteral("P2 %1: ours peak MB %2 pages / %3 pages (flat = 1.0)")
                              .arg(QString::fromLatin1(c.name))
                              .arg(n)
                              .arg(small),
                          double(o.peakMb) / std::max(1L, os.peakMb)});
        // Uncompressed, 300 pages are about 5.4 GB in each of the two files, so they are removed
        // before the next compression writes its own.
        QFile::remove(work + QStringLiteral("/ours.tif"));
        QFile::remove(work + QStringLiteral("/tiffcp.tif"));
    }

    // ---- P3 ----
    printf("\nP3: one page inserted into a 1,000-page document\n");
    const QString pageJpg = work + QStringLiteral("/insert.jpg");
    // A tiny page keeps the 1,000-page documents small.
    bench::makeCameraJpeg(pageJpg, 150, 100, 99);
    const QString pageTif = work + QStringLiteral("/insert.tif"), pagePdf = work + QStringLiteral("/insert.pdf");
    measure({QStringLiteral("convert"), pageJpg, QStringLiteral("-compress"), QStringLiteral("lzw"), pageTif});
    measure({QStringLiteral("img2pdf"), QStringLiteral("-o"), pagePdf, pageJpg});
    // The 1,000-page documents (and 10-page ones to show the cost does not grow) built by tiffcp and qpdf.
    auto build = [&](int n, const QString& tif, const QString& pdf) {
        // tiffcp takes its inputs in page order and the output last.
        QStringList tc{QStringLiteral("tiffcp")};
        for (int i = 0; i < n; ++i)
            tc << pageTif;
        tc << tif;
        measure(tc);
        // qpdf starts from an empty document and appends the listed files; -- closes that list,
        // and the name after it is the output.
        QStringList qp{QStringLiteral("qpdf"), QStringLiteral("--empty"), QStringLiteral("--pages")};
        for (int i = 0; i < n; ++i)
            qp << pagePdf;
        qp << QStringLiteral("--") << pdf;
        measure(qp);
    };
    const QString bigTif = work + QStringLiteral("/big.tif"), bigPdf = work + QStringLiteral("/big.pdf");
    const QString smallTif = work + QStringLiteral("/small.tif"), smallPdf = work + QStringLiteral("/small.pdf");
    build(1000, bigTif, bigPdf);
    build(10, smallTif, smallPdf);
    printf("  documents: TIFF %.1f MB, PDF %.1f MB\n", QFileInfo(bigTif).size() / 1e6, QFileInfo(bigPdf).size() / 1e6);
    const QString t = work + QStringLiteral("/t"), out = work + QStringLiteral("/out");
    // QFile::copy does not overwrite, so the old copy has to go first. The call stands among
    // measure's arguments and is finished before the clock starts, so copying is not timed, and
    // each insertion begins with an unchanged document.
    auto fresh = [&](const QString& from) {
        QFile::remove(t);
        QFile::copy(from, t);
        return t;
    };
    // pos goes to our child as the position and also decides the order of the input files for
    // tiffcp and qpdf, so all sides put the page in the same place.
    for (const auto& [pos, where] : {std::pair{1, "beginning"}, std::pair{0, "end"}}) {
        printf(" at the %s\n", where);
        const Run ot = measure({self, QStringLiteral("child"), QStringLiteral("insert"), QStringLiteral("tiff"),
                                fresh(bigTif), pageJpg, QString::number(pos)});
        line("ours, TIFF 1,000 pages", ot);
        const Run ots = measure({self, QStringLiteral("child"), QStringLiteral("insert"), QStringLiteral("tiff"),
                                 fresh(smallTif), pageJpg, QString::number(pos)});
        line("ours, TIFF 10 pages", ots);
        // The peer tools read the original documents directly, as they leave their inputs alone
        // and write the whole result to out.
        const Run tp = measure(pos == 1 ? QStringList{QStringLiteral("tiffcp"), pageTif, bigTif, out}
                                        : QStringList{QStringLiteral("tiffcp"), bigTif, pageTif, out});
        line("tiffcp (rewrites)", tp);
        const Run op = measure({self, QStringLiteral("child"), QStringLiteral("insert"), QStringLiteral("pdf"),
                                fresh(bigPdf), pageJpg, QString::number(pos)});
        line("ours, PDF 1,000 pages", op);
        const Run ops = measure({self, QStringLiteral("child"), QStringLiteral("insert"), QStringLiteral("pdf"),
                                 fresh(smallPdf), pageJpg, QString::number(pos)});
        line("ours, PDF 10 pages", ops);
        // The order in the page list is the order in the result: the single page comes first for
        // the beginning and last for the end.
        const Run qp =
            measure(pos == 1 ? QStringList{QStringLiteral("qpdf"), QStringLiteral("--empty"), QStringLiteral("--pages"),
                                           pagePdf, bigPdf, QStringLiteral("--"), out}
                             : QStringList{QStringLiteral("qpdf"), QStringLiteral("--empty"), QStringLiteral("--pages"),
                                           bigPdf, pagePdf, QStringLiteral("--"), out});
        line("qpdf --pages (rewrites)", qp);
        ratios.push_back(
            {QStringLiteral("P3 TIFF %1: ours / tiffcp").arg(QString::fromLatin1(where)), ot.seconds / tp.seconds});
        // Stays near 1 when inserting costs the same whatever the length of the document; a cost
        // that grew with the page count would push it up towards 100.
        ratios.push_back({QStringLiteral("P3 TIFF %1: ours 1,000 pages / 10 pages").arg(QString::fromLatin1(where)),
                          ot.seconds / ots.seconds});
        ratios.push_back({QStringLiteral("P3 PDF %1: ours / qpdf --pages").arg(QString::fromLatin1(where)),
                          op.seconds / qp.seconds});
        ratios.push_back({QStringLiteral("P3 PDF %1: ours 1,000 pages / 10 pages").arg(QString::fromLatin1(where)),
                          op.seconds / ops.seconds});
    }

    printf("\nRatios\n");
    for (const auto& [name, value] : ratios)
        printf("  %-58s %6.2fx\n", qPrintable(name), value);
    QDir(work).removeRecursively();
    // The exit status rests on the P1 byte comparison alone; slow ratios are only reported.
    return identical == pages ? 0 : 1;
}
