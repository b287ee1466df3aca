// Two imaging cores on two threads share nothing mutable: each thread splits TIFF pages into page files,
// loads JPEG, PNG and page files, merges a watermark file, draws text and collects a TIFF and a PDF
// document. Both threads at once write exactly what one thread alone writes, and the files pass tiffinfo
// and qpdf --check.
#include "output/basket/TiffPageSplit.h"
#include "platform/imagebox/control/ImageCore.h"
#include "tests/support/TestEnv.h"
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Returns standard output and standard error together. rc is the exit code, or -1 after a crash.
QByteArray runTool(const QString& program, const QStringList& args, int& rc)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(60000);
    rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAll();
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Blanks the pair of file identifiers in the PDF, which may differ between two writings of equal
// content. Latin-1 maps each byte to one character and back, so binary streams pass through
// unchanged.
QByteArray withoutId(QByteArray b)
{
    static const QRegularExpression id(QStringLiteral("/ID \\[ ?<[0-9a-fA-F]+> <[0-9a-fA-F]+> ?\\]"));
    QString text = QString::fromLatin1(b);
    text.replace(id, QStringLiteral("/ID []"));
    return text.toLatin1();
}

QImage gradient(int w, int h, int tone)
{
    QImage img(w, h, QImage::Format_RGB32);
    // The mask wraps each channel: at x 40 and tone 0, red is 280 & 255 = 24. The tone shifts the
    // pattern, so the pictures made here differ from one another.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 7 + tone) & 255, (y * 5 + tone) & 255, (x + y + tone) & 255));
    return img;
}

struct Inputs {
    QStringList pictures;  // JPEG and PNG
    QString multipage;     // a three-page TIFF
    QString watermark;
};

Inputs makeInputs(const QString& dir)
{
    Inputs in;
    for (int i = 0; i < 4; ++i) {
        const QString path =
            dir + QStringLiteral("/pic%1.%2").arg(i).arg(i % 2 ? QStringLiteral("png") : QStringLiteral("jpg"));
        EXPECT_TRUE(gradient(300 + 20 * i, 200, i * 40).save(path, nullptr, 90));
        in.pictures << path;
    }
    in.multipage = dir + QStringLiteral("/three.tif");
    int rc = -1;
    runTool(QStringLiteral("convert"),
            {in.pictures[0], in.pictures[1], in.pictures[2], QStringLiteral("-compress"), QStringLiteral("lzw"),
             in.multipage},
            rc);
    EXPECT_EQ(rc, 0);
    in.watermark = dir + QStringLiteral("/mark.png");
    EXPECT_TRUE(gradient(40, 30, 200).save(in.watermark));
    return in;
}

// One thread's work: its own core, its own page files, both documents.
void writeDocuments(const Inputs& in, const QString& tiffOut, const QString& pdfOut, int seed)
{
    ImageCore core;
    core.ImgTiffCompression = 1;
    QStringList rows = in.pictures;
    for (int page = 1; page <= pagefiles::tiffPageCount(in.multipage); ++page) {
        // Both threads pass the same name and page number, so this relies on getting a new path
        // for each call; a shared one would be overwritten or removed by the other thread.
        const QString file = pagefiles::createPageFile(QStringLiteral("three"), page);
        pagefiles::copyTiffPage(in.multipage, page, file);
        rows << file;
    }
    int n = 0;
    for (const QString& row : rows) {
        core.ImgLoadFile(row);
        core.ImgMergePlacement = 1;
        // The seed moves the watermark and, below, changes the text, so the two jobs have
        // different correct results and a mix-up between the cores shows.
        core.ImgMergeX = 10 + seed;
        core.ImgMergeY = 10;
        core.ImgMergeFile(in.watermark);
        core.ImgTextColor = 0x0000FF;
        // ++n numbers the rows from 1 and must run before the two calls that add page n.
        core.ImgDrawText(20, 40, QStringLiteral("row %1 of thread %2").arg(++n).arg(seed));
        core.ImgExifSet(QStringLiteral("Software"), QStringLiteral("two threads"));
        core.ImgTiffAddPage(n);
        core.ImgPdfAddPage(n);
    }
    core.ImgTiffSaveDocument(tiffOut);
    core.ImgPdfSaveDocument(pdfOut);
    // Skips the first four rows, the shared pictures, which the other thread and later rounds
    // still load.
    for (const QString& row : rows.mid(in.pictures.size()))
        QFile::remove(row);
}

}  // namespace

TEST(TwoCores, TwoThreadsWriteWhatOneThreadWrites)
{
    const QString dir = testenv::freshDir(QStringLiteral("twothreads"));
    const Inputs in = makeInputs(dir);
    // One thread alone first, for each of the two jobs.
    for (int t = 0; t < 2; ++t)
        writeDocuments(in, dir + QStringLiteral("/alone%1.tif").arg(t), dir + QStringLiteral("/alone%1.pdf").arg(t), t);
    // Repeated to give the threads more chances to interleave; the reference files are written
    // once.
    for (int round = 0; round < 3; ++round) {
        std::exception_ptr failure[2];
        std::thread threads[2];
        // t is captured by value because the loop changes it while the thread runs. The references
        // stay valid since both threads are joined within the round.
        for (int t = 0; t < 2; ++t)
            threads[t] = std::thread([&, t] {
                try {
                    writeDocuments(in, dir + QStringLiteral("/both%1.tif").arg(t),
                                   dir + QStringLiteral("/both%1.pdf").arg(t), t);
                } catch (...) {
                    // An exception leaving a thread function would end the process. Each thread
                    // writes its own slot, which is read after the join.
                    failure[t] = std::current_exception();
                }
            });
        // Both joins come before the assertions: a failing ASSERT_FALSE returns from the test, and
        // destroying a joinable thread calls std::terminate.
        for (std::thread& th : threads)
            th.join();
        for (int t = 0; t < 2; ++t) {
            SCOPED_TRACE(t);
            ASSERT_FALSE(failure[t]);
            const QString tif = dir + QStringLiteral("/both%1.tif").arg(t);
            const QString pdf = dir + QStringLiteral("/both%1.pdf").arg(t);
            EXPECT_EQ(bytesOf(tif), bytesOf(dir + QStringLiteral("/alone%1.tif").arg(t)));
            EXPECT_EQ(withoutId(bytesOf(pdf)), withoutId(bytesOf(dir + QStringLiteral("/alone%1.pdf").arg(t))));
            int rc = -1;
            const QByteArray info = runTool(QStringLiteral("tiffinfo"), {tif}, rc);
            EXPECT_EQ(rc, 0);
            // Four pictures plus three split TIFF pages make seven pages, each with its own
            // directory.
            EXPECT_EQ(info.count("TIFF Directory at offset"), 7);
            const QByteArray check = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, rc);
            EXPECT_EQ(rc, 0);
            EXPECT_TRUE(check.contains("No syntax or stream encoding errors")) << check.toStdString();
        }
    }
}
