// P1b: N JPEG basket rows written as N single-page PDFs by the single-page writer, against img2pdf run
// once per file and ImageMagick's mogrify -format pdf over all files. Checks that every JPEG went into
// its PDF byte for byte (pdfimages -j). Wall clock, best of three.
//
//   bench_singlepage [--rows N] [--work folder]
// (mogrify writes through the "EPDF" name of its PDF writer: Debian's policy refuses "PDF".)
#include "core/ErrorTrap.h"
#include "platform/imagebox/control/ImageCore.h"
#include "core/LongOperation.h"
#include "foundation/settings/Settings.h"
#include "output/singlepage/modSaveSinglePage.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <cstdio>

namespace {
// True only for a process that started, ended normally and returned 0; a program that is not
// installed makes waitForFinished return false and so counts as a failure too.
bool runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    // -1 waits without a time limit, because one pass over hundreds of large JPEGs can outlast the
    // default of 30 s.
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Callers rely on the folder existing and being empty afterwards, so that output of an earlier
// pass or row cannot be taken for new output.
void emptyFolder(const QString& dir)
{
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
}

// A file that cannot be opened gives an empty array; the check in main then counts a missing
// extraction as a changed JPEG.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Passes of 2.4, 2.1 and 2.2 s give 2.1. The folder is emptied before the clock starts, so
// deleting old output is not timed. The first false from body ends the series with -1, which is
// printed as the time. What the last pass wrote stays in outDir, where main reads it for the byte
// check.
template <class F> double bestOfThree(const QString& outDir, F&& body)
{
    double best = 1e9;
    for (int k = 0; k < 3; ++k) {
        emptyFolder(outDir);
        QElapsedTimer t;
        t.start();
        if (!body())
            return -1;
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int rows = 300;
    QString work = QDir::tempPath() + QStringLiteral("/bench_singlepage");
    // The bound i + 1 < argc leaves an option without a value unread, so its default stays.
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--rows") == 0)
            rows = atoi(argv[++i]);
        else if (qstrcmp(argv[i], "--work") == 0)
            work = QString::fromLocal8Bit(argv[++i]);
    }
    setGlobalErrorHandlerHook([](const QString& d, int32_t n, int32_t l, const QString& r) {
        fprintf(stderr, "error %d in %s line %d: %s\n", n, qPrintable(r), l, qPrintable(d));
    });
    const QString src = work + QStringLiteral("/src");
    QDir().mkpath(src);
    std::vector<BasketEntry> basket;
    QImage img(2400, 1600, QImage::Format_RGB32);
    QPainter painter(&img);
    for (int i = 0; i < 40; ++i)
        painter.fillRect(
            QRect(QRandomGenerator::global()->bounded(2400), QRandomGenerator::global()->bounded(1600), 400, 300),
            QColor::fromRgb(QRandomGenerator::global()->generate()));
    painter.end();
    for (int i = 1; i <= rows; ++i) {
        // A photo left in the work folder by an earlier run is used again; new ones are all
        // encoded from the one picture above.
        const QString path = src + QStringLiteral("/photo%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        if (!QFile::exists(path))
            img.save(path, "JPG", 88);
        BasketEntry e;
        // The title is also the base name under which the check below looks for the PDF:
        // photo0001.jpg must become photo0001.pdf.
        e.title = QFileInfo(path).completeBaseName();
        e.loadPath = e.source = path;
        basket.push_back(e);
    }
    qint64 total = 0;
    for (const BasketEntry& e : basket)
        total += QFileInfo(e.loadPath).size();
    printf("P1b: %d JPEG rows (2400 x 1600, %.1f MB in all) -> %d single-page PDFs\n", rows, total / 1048576.0, rows);

    SaveSingleSettingsRecord s;
    s.FileType = 1;
    s.OptionNaming = 0;
    s.OptionDestinationFolder = 1;
    s.Overwrite = 1;
    s.GenericIdentityToken = QStringLiteral("[Starting 1]");
    const QString oursDir = work + QStringLiteral("/ours");
    // The naming settings and this folder must together give oursDir/title.pdf, the path that
    // pdfimages is handed below.
    s.DestinationFolderPath = oursDir + QLatin1Char('/');
    ImageCore box;
    NullProgress progress;
    const PipelineSettingsRecord pipeline{};
    const double ours =
        bestOfThree(oursDir, [&] { return fncSaveSinglePage(basket, {}, box, progress, nullptr, s, pipeline); });

    const QString img2pdfDir = work + QStringLiteral("/img2pdf");
    // Each pass starts one process per row, so 300 rows cost 300 program starts, and these are
    // part of the measured time.
    const double img2pdf = bestOfThree(img2pdfDir, [&] {
        for (const BasketEntry& e : basket)
            if (!runTool(QStringLiteral("img2pdf"),
                         {e.loadPath, QStringLiteral("-o"), img2pdfDir + '/' + e.title + QStringLiteral(".pdf")}))
                return false;
        return true;
    });

    const QString mogrifyDir = work + QStringLiteral("/mogrify");
    // QProcess runs no shell, so mogrify receives the pattern *.jpg as it stands and expands it
    // itself.
    const double mogrify = bestOfThree(mogrifyDir, [&] {
        // Debian's ImageMagick policy refuses the "PDF" coder; "EPDF" is the same PDF writer under another name.
        return runTool(QStringLiteral("mogrify"), {QStringLiteral("-path"), mogrifyDir, QStringLiteral("-format"),
                                                   QStringLiteral("epdf"), src + QStringLiteral("/*.jpg")});
    });

    // Byte identity of every page of ours.
    int identical = 0;
    const QString extract = work + QStringLiteral("/extract");
    for (const BasketEntry& e : basket) {
        // Emptied for each row: otherwise the x-000.jpg of the row before could match when this
        // PDF yields no image.
        emptyFolder(extract);
        runTool(QStringLiteral("pdfimages"), {QStringLiteral("-j"), oursDir + '/' + e.title + QStringLiteral(".pdf"),
                                              extract + QStringLiteral("/x")});
        if (bytesOf(extract + QStringLiteral("/x-000.jpg")) == bytesOf(e.loadPath))
            ++identical;
    }
    printf("ours (fncSaveSinglePage)      %7.2f s\n", ours);
    // The ratio is our time over theirs, so 3 s against 6 s prints 0.50x and values below 1 mean
    // that ours is faster.
    printf("img2pdf, once per file        %7.2f s  (ours %.2fx)\n", img2pdf, ours / img2pdf);
    printf("mogrify -format epdf          %7.2f s  (ours %.2fx)\n", mogrify, ours / mogrify);
    printf("JPEG bytes unchanged in %d of %d PDFs\n", identical, rows);
    // Only the byte check decides the exit code; a peer tool that failed shows as a negative time
    // alone.
    return identical == rows ? 0 : 1;
}
