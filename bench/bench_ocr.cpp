// P8: searchable PDFs. N text pages (Letter at 300 dpi, grey JPEG as pdftoppm renders them from a PDF of
// known words) into one PDF with a recognised text layer, against img2pdf followed by
// `ocrmypdf -l eng --jobs <cores>` on the same pages. Each run is a child process (wall clock, CPU time
// and peak RSS by wait4); ours and the peer alternate, twice each. Then the word accuracy of both
// (pdftotext of the output against pdftotext of the source PDF, each source word found once), the output
// sizes, and our peak memory at 30 and at 5 x 30 pages.
//
//   bench_ocr [--pages N] [--work folder]
#include "bench/BenchSupport.h"
#include "core/Interaction.h"
#include "output/multipage/modMultiPage.h"
#include "platform/imagebox/control/ImageCore.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <map>
#include <thread>
#include <vector>

namespace {
using bench::measure;
using bench::Run;

// A timed child's line: wall time, CPU time of it and the processes it waited for (ocrmypdf's tesseracts),
// peak RSS.
void line(const QString& what, const Run& r)
{
    // The failure mark depends on the exit code alone; the figures of a failed run are printed all
    // the same.
    printf("  %-44s %7.2f s  cpu %7.2f s  busy %5.1f cores  %6ld MB%s\n", qPrintable(what), r.seconds, r.cpuSeconds,
           r.coresBusy(), r.peakMb, r.exitCode == 0 ? "" : "  (FAILED)");
    // Stdout is block buffered when it goes to a file or pipe; the flush shows each result as soon
    // as its run ends.
    fflush(stdout);
}

// The load averages of the last 1, 5 and 15 minutes, as /proc/loadavg gives them.
QString loadAverages()
{
    // Keeps the first three space-separated fields: "0.52 0.58 0.59 1/389 4242" becomes "0.52 0.58
    // 0.59". The result is empty where the file cannot be opened.
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2) : QString();
}

// Deterministic prose: every page its own words.
QStringList pageLines(int page, int lines)
{
    static const char* const words[] = {
        "account", "after",    "again",    "against",  "almost",    "already",  "always",   "answer",   "around",
        "before",  "behind",   "believe",  "between",  "bright",    "brother",  "building", "business", "captain",
        "careful", "certain",  "change",   "children", "church",    "city",     "clear",    "company",  "corner",
        "country", "course",   "daughter", "decided",  "different", "doctor",   "during",   "early",    "either",
        "enough",  "evening",  "every",    "family",   "father",    "field",    "finally",  "follow",   "forward",
        "friend",  "garden",   "govern",   "ground",   "happen",    "heavy",    "history",  "honest",   "hundred",
        "island",  "journey",  "kitchen",  "language", "letter",    "little",   "market",   "matter",   "minute",
        "moment",  "morning",  "mother",   "mountain", "number",    "office",   "often",    "order",    "other",
        "paper",   "people",   "perhaps",  "picture",  "place",     "pleasant", "present",  "public",   "question",
        "quickly", "rather",   "reason",   "remember", "river",     "second",   "several",  "should",   "silver",
        "simple",  "soldier",  "station",  "story",    "street",    "strong",   "summer",   "surprise", "teacher",
        "through", "together", "toward",   "travel",   "under",     "village",  "water",    "weather",  "window",
        "winter",  "without",  "wonder",   "yellow",   "young",     "seven",    "twenty",   "market",   "north",
        "south",   "table",    "orange"};
    // Derived from the table, so words can be added or removed freely. It counts entries, not
    // different words: "market" is listed twice and is drawn twice as often.
    constexpr int count = int(sizeof words / sizeof words[0]);
    // The seed depends on the page number alone (page 0 uses 1000, page 3 uses 1003), so a page
    // has the same text in every run, however many pages are written.
    QRandomGenerator rng(quint32(1000 + page));
    QStringList out;
    for (int l = 0; l < lines; ++l) {
        QStringList w;
        for (int k = 0; k < 9; ++k)
            w << QString::fromLatin1(words[rng.bounded(count)]);
        // The capital and the full stop become part of their words: wordsOf splits at white space
        // only, so "Orange" or "orange." counts as found only when it is recognised exactly so.
        w[0][0] = w[0][0].toUpper();
        out << w.join(QLatin1Char(' ')) + QLatin1Char('.');
    }
    return out;
}

// The source PDF (Letter, DejaVu Serif 11 pt, 32 lines of nine words a page) with pages pages.
void writeSource(const QString& path, int pages)
{
    // Page size, margins and resolution are set before the painter opens the writer, so that they
    // hold for the first page too.
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 72 dpi one unit is one point, which makes the pixel size of 11 an 11 pt font and lets
    // positions be given in points. The last of the 32 baselines lies at 90 + 31 * 19 = 679,
    // inside the 792 points of a Letter page.
    writer.setResolution(72);
    QPainter p(&writer);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(11);
    p.setFont(font);
    for (int page = 0; page < pages; ++page) {
        // The painter already stands on the first page, so a new one is started only from the
        // second on. An extra page would also trip the page count check in main.
        if (page > 0)
            writer.newPage();
        const QStringList lines = pageLines(page, 32);
        for (int i = 0; i < lines.size(); ++i)
            p.drawText(QPointF(72, 90 + i * 19), lines[i]);
    }
}

// Reads the text layer through pdftotext, where "-" sends the text to stdout. It waits up to ten
// minutes. If the tool cannot be started the list is empty, which accuracy scores as 0 for an
// output and as 1 for an empty source.
QStringList wordsOf(const QString& pdf)
{
    QProcess pr;
    pr.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    pr.waitForFinished(600000);
    return QString::fromUtf8(pr.readAllStandardOutput())
        .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// Compares the two lists as bags of words, without regard to order. Source "river river stone"
// against "stone river moon" gives 2 hits of 3, or 0.667. Surplus words in got cost nothing, so
// this measures what was found, not what was wrongly added.
double accuracy(const QStringList& source, const QStringList& got)
{
    std::map<QString, int> have;
    for (const QString& w : got)
        ++have[w];
    int hits = 0;
    for (const QString& w : source)
        if (have[w] > 0) {
            // Each recognised word can be used up once, so one "river" in the output cannot answer
            // for two in the source.
            --have[w];
            ++hits;
        }
    return source.isEmpty() ? 1.0 : double(hits) / double(source.size());
}

// The child's responder: a message would wait for a click that never comes; it is printed instead.
class PrintingInteraction : public QtInteraction {
public:
    // Returns 1, the answer for OK, so the caller goes on as if the box had been closed and the
    // timed run does not hang.
    int messageBox(QWidget*, const QString& prompt, int, const QString&) override
    {
        fprintf(stderr, "message: %s\n", qPrintable(prompt));
        return 1;
    }
};
}  // namespace

// Serves as driver and as child. The child branch makes one searchable PDF and exits; the driver
// prepares the pages, times both sides and then judges the files they left.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    if (args.value(1) == u"child") {
        // child <list> <out> <budget MB>
        PrintingInteraction answers;
        // Has to be in place before the writer runs. The object lives on this stack frame, which
        // outlasts the call.
        setInteraction(&answers);
        ImageCore box;
        NullProgress progress;
        SaveSettingsRecord options;
        options.ProcessEditingList = 0;
        options.Ocr.AddText = 1;
        options.Ocr.Languages = QStringLiteral("eng");
        PipelineSettingsRecord pipeline;
        pipeline.MemoryBudgetMB = args.value(4).toInt();
        // The first argument 1 selects a PDF, and the empty replay goes with the editing list
        // switched off above.
        const bool ok = fncSaveToMultiPageFile(1, bench::readList(args.value(2)), {}, box, args.value(3), progress,
                                               options, pipeline);
        return ok ? 0 : 1;
    }

    const bench::Options options = bench::parseOptions(args, QStringLiteral("vt-bench-ocr"));
    // The shared option parser has a page default of its own, so its value is taken only when
    // --pages was really given.
    const int pages = args.contains(QStringLiteral("--pages")) ? options.pages : 30;
    // Our runs at the default budget, and at one that holds an engine and a page for every core.
    const int defaultBudget = PipelineSettingsRecord{}.MemoryBudgetMB;
    const int wideBudget = args.contains(QStringLiteral("--budget"))
                               ? args.value(args.indexOf(QStringLiteral("--budget")) + 1).toInt()
                               : 1536;
    // With the default of 30 this is 150. The source is written and rendered at this length once;
    // the compared runs use its first pages only.
    const int big = pages * 5;
    const QString work = options.work;
    // hardware_concurrency may return 0 when the count is unknown; the lower bound keeps --jobs at
    // 1 or more.
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    printf("bench_ocr: %d text pages (Letter, 300 dpi, grey JPEG) in %s, %d cores, load %s\n", pages, qPrintable(work),
           cores, qPrintable(loadAverages()));

    const QString source = work + QStringLiteral("/source.pdf");
    writeSource(source, big);
    measure({QStringLiteral("pdftoppm"), QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
             QStringLiteral("-jpeg"), source, work + QStringLiteral("/page")});
    // pdftoppm pads its page numbers with zeros to equal width, so sorting by name gives page
    // order. The word comparison relies on the first files being the first pages.
    QStringList files = QDir(work).entryList({QStringLiteral("page-*.jpg")}, QDir::Files, QDir::Name);
    for (QString& f : files)
        f = work + QLatin1Char('/') + f;
    // Stops when pdftoppm is absent or failed, and also when page files from an earlier run lie in
    // the folder. Either would make the lists disagree with the source text.
    if (files.size() != big) {
        fprintf(stderr, "pdftoppm made %d pages of %d\n", int(files.size()), big);
        return 1;
    }
    const QString few = work + QStringLiteral("/few.txt"), all = work + QStringLiteral("/all.txt");
    bench::writeList(few, files.mid(0, pages));
    bench::writeList(all, files);
    const QString firstSource = work + QStringLiteral("/source-first.pdf");
    // Cuts the source down to the pages that the compared runs see; "." stands for the input file
    // again. Measured against all 150 pages, a perfect output of 30 could reach only about a
    // fifth.
    measure({QStringLiteral("qpdf"), source, QStringLiteral("--pages"), QStringLiteral("."),
             QStringLiteral("1-%1").arg(pages), QStringLiteral("--"), firstSource});

    const QString ours = work + QStringLiteral("/ours.pdf"), images = work + QStringLiteral("/img2pdf.pdf"),
                  peer = work + QStringLiteral("/ocrmypdf.pdf");
    std::vector<Run> oursRuns, wideRuns, peerRuns;
    const QString oursWide = work + QStringLiteral("/ours-wide.pdf");
    // Each round runs all three sides one after another, so a change in machine load touches them
    // alike.
    for (int round = 0; round < 2; ++round) {
        const Run o = measure({self, QStringLiteral("child"), few, ours, QString::number(defaultBudget)});
        line(QStringLiteral("ours, budget %1 MB (round %2)").arg(defaultBudget).arg(round + 1), o);
        oursRuns.push_back(o);
        const Run a =
            measure(QStringList{QStringLiteral("img2pdf"), QStringLiteral("-o"), images} + files.mid(0, pages));
        const Run b = measure({QStringLiteral("ocrmypdf"), QStringLiteral("-l"), QStringLiteral("eng"),
                               QStringLiteral("--jobs"), QString::number(cores), images, peer});
        // The peer's two steps are reported as one run. They follow each other, so times add up
        // while the peak is the larger of the two: 2 s at 80 MB and 40 s at 300 MB make 42 s at
        // 300 MB. The first non-zero exit code is kept.
        Run both;
        both.seconds = a.seconds + b.seconds;
        both.cpuSeconds = a.cpuSeconds + b.cpuSeconds;
        both.peakMb = std::max(a.peakMb, b.peakMb);
        both.exitCode = a.exitCode != 0 ? a.exitCode : b.exitCode;
        line(QStringLiteral("img2pdf + ocrmypdf --jobs %1 (round %2)").arg(cores).arg(round + 1), both);
        peerRuns.push_back(both);
        const Run w = measure({self, QStringLiteral("child"), few, oursWide, QString::number(wideBudget)});
        line(QStringLiteral("ours, budget %1 MB (round %2)").arg(wideBudget).arg(round + 1), w);
        wideRuns.push_back(w);
    }
    // Run once, at the wide budget, so that its peak can be set against the short runs with that
    // same budget.
    const Run oursBig = measure(
        {self, QStringLiteral("child"), all, work + QStringLiteral("/ours-big.pdf"), QString::number(wideBudget)});
    line(QStringLiteral("ours, budget %1 MB, %2 pages").arg(wideBudget).arg(big), oursBig);

    const Run o = bench::fastest(oursRuns), w = bench::fastest(wideRuns), p = bench::fastest(peerRuns);
    const QStringList sourceWords = wordsOf(firstSource);
    // Every round writes to the same paths, so accuracy and size are taken from the last round's
    // files, while the times come from the fastest round.
    const double oursAccuracy = accuracy(sourceWords, wordsOf(ours));
    const double wideAccuracy = accuracy(sourceWords, wordsOf(oursWide));
    const double peerAccuracy = accuracy(sourceWords, wordsOf(peer));
    const qint64 oursSize = QFileInfo(ours).size(), peerSize = QFileInfo(peer).size();
    printf("\nP8 (best of two each; load now %s)\n", qPrintable(loadAverages()));
    printf("  time ours / peer            %.2f at %d MB, %.2f at %d MB (goal <= 0.5)   %.2f s, %.2f s vs %.2f s\n",
           o.seconds / p.seconds, defaultBudget, w.seconds / p.seconds, wideBudget, o.seconds, w.seconds, p.seconds);
    printf("  cores busy                  ours %.1f at %d MB, %.1f at %d MB; peer %.1f of %d\n", o.coresBusy(),
           defaultBudget, w.coresBusy(), wideBudget, p.coresBusy(), cores);
    printf("  word accuracy               ours %.4f (%.4f at %d MB), peer %.4f of %d words (goal ours >= peer)\n",
           oursAccuracy, wideAccuracy, wideBudget, peerAccuracy, int(sourceWords.size()));
    // A missing file has size 0 for QFileInfo; the lower bound of one byte keeps the ratio defined
    // then. Our size is that of the default budget run.
    printf("  output size                 ours %.2f MB, peer %.2f MB, ratio %.3f (goal <= 1)\n", oursSize / 1e6,
           peerSize / 1e6, double(oursSize) / double(std::max<qint64>(peerSize, 1)));
    printf("  peak memory                 ours %ld MB at %d MB, %ld MB at %d MB; peer %ld MB\n", o.peakMb,
           defaultBudget, w.peakMb, wideBudget, p.peakMb);
    // Five times the pages at an unchanged budget: a ratio near 1 means memory does not follow the
    // document length.
    printf("  our peak, %d vs %d pages    %ld MB vs %ld MB at %d MB, ratio %.2f (flat = 1.0)\n", big, pages,
           oursBig.peakMb, w.peakMb, wideBudget, double(oursBig.peakMb) / double(std::max(1L, w.peakMb)));
    return 0;
}
