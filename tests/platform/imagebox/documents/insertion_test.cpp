// Pages inserted into existing TIFF and PDF files: positions, foreign files, failures and kills.
#include "platform/imagebox/documents/ImgDocuments.h"
#include "platform/imagebox/documents/PdfInserter.h"
#include "tests/support/TestEnv.h"
#include "platform/imagebox/documents/TiffInserter.h"
#include "core/VbError.h"
#include "tests/platform/imagebox/documents/documents_fixture.h"
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const QRgb kOld[3] = {qRgb(200, 30, 30), qRgb(40, 220, 60), qRgb(30, 40, 190)};
const QRgb kNew = qRgb(250, 200, 20);

// A foreign 3-page TIFF (ImageMagick, LZW), optionally big-endian or BigTIFF through tiffcp.
QString foreignTiff(const QString& dir, const QString& form)
{
    QStringList pages;
    for (int i = 0; i < 3; ++i) {
        const QString p = dir + QStringLiteral("/src%1.png").arg(i);
        fx::solid(kOld[i]).save(p);
        pages << p;
    }
    const QString im = dir + QStringLiteral("/im.tif");
    fx::run(QStringLiteral("convert"), pages + QStringList{QStringLiteral("-compress"), QStringLiteral("lzw"), im});
    if (form.isEmpty())
        return im;
    const QString out = dir + QStringLiteral("/f.tif");
    fx::run(QStringLiteral("tiffcp"), {form, im, out});
    return out;
}

// A foreign 3-page PDF with text (Qt's PDF writer), optionally rewritten by qpdf with an xref stream.
QString foreignPdf(const QString& dir, bool xrefStream)
{
    const QString path = dir + QStringLiteral("/text.pdf");
    {
        QPdfWriter w(path);
        QPainter p(&w);
        for (int i = 0; i < 3; ++i) {
            if (i)
                w.newPage();
            p.fillRect(QRect(0, 0, w.width(), w.height()), QColor(kOld[i]));
            p.setFont(QFont(QStringLiteral("DejaVu Sans"), 30));
            p.drawText(200, 800, QStringLiteral("Original page %1").arg(i + 1));
        }
    }
    if (!xrefStream)
        return path;
    const QString out = dir + QStringLiteral("/xs.pdf");
    fx::run(QStringLiteral("qpdf"), {QStringLiteral("--object-streams=generate"), path, out});
    return out;
}

QList<QRgb> tiffColours(const QString& path)
{
    QList<QRgb> v;
    for (int i = 0; i < fx::tiffPages(path); ++i)
        v << fx::tiffPage(path, i).pixel(5, 5);
    return v;
}

QList<QRgb> pdfColours(const QString& path)
{
    QList<QRgb> v;
    for (int i = 1; i <= fx::pdfPages(path); ++i) {
        const QImage page = fx::pdfPage(path, i);
        v << page.pixel(page.width() / 2, page.height() * 3 / 4);
    }
    return v;
}

QList<QRgb> withNewAt(int position)
{
    QList<QRgb> v{kOld[0], kOld[1], kOld[2]};
    v.insert(position == 0 || position > 3 ? 3 : position - 1, kNew);
    return v;
}

bool nearAll(const QList<QRgb>& a, const QList<QRgb>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!fx::near(a[i], b[i], 12))
            return false;
    return true;
}

struct TiffCase {
    const char* form;
    int position;
};
class TiffInsert : public ::testing::TestWithParam<TiffCase> {};

TEST_P(TiffInsert, PageLandsInPlaceAndOldPagesStayByteForByte)
{
    const QString dir = testenv::freshDir(QStringLiteral("ti"));
    const QString path = foreignTiff(dir, QString::fromLatin1(GetParam().form));
    const QByteArray before = fx::readAll(path);
    const TiffFileLayout old = tiffinsert::readLayout(path);
    ImgDocuments box;
    box.setImage(fx::solid(kNew));
    box.ImgTiffCompression = 1;
    box.ImgTiffAppendToFile(path, QString(), GetParam().position);
    ASSERT_EQ(fx::run(QStringLiteral("tiffinfo"), {path}).exitCode, 0);
    EXPECT_EQ(tiffColours(path), withNewAt(GetParam().position));
    const TiffFileLayout now = tiffinsert::readLayout(path);
    EXPECT_EQ(now.bigEndian, old.bigEndian);
    EXPECT_EQ(now.bigTiff, old.bigTiff);
    // Only one pointer (4 or 8 bytes) of the old bytes changed; the rest was appended.
    const QByteArray after = fx::readAll(path);
    int changed = 0;
    for (qsizetype i = 0; i < before.size(); ++i)
        changed += before[i] != after[i];
    EXPECT_LE(changed, old.bigTiff ? 8 : 4);
}

INSTANTIATE_TEST_SUITE_P(FormsAndPositions, TiffInsert,
                         ::testing::Values(TiffCase{"", 0}, TiffCase{"", 1}, TiffCase{"", 2}, TiffCase{"", 3},
                                           TiffCase{"", 9}, TiffCase{"-B", 1}, TiffCase{"-B", 0}, TiffCase{"-8", 2},
                                           TiffCase{"-8", 1}));

class PdfInsert : public ::testing::TestWithParam<std::tuple<bool, int>> {};

TEST_P(PdfInsert, PageLandsInPlaceAndOldBytesAndTextStay)
{
    const auto [xrefStream, position] = GetParam();
    const QString dir = testenv::freshDir(QStringLiteral("pi"));
    const QString path = foreignPdf(dir, xrefStream);
    const QByteArray before = fx::readAll(path);
    ImgDocuments box;
    box.setImage(fx::solid(kNew, 100, 100));
    box.ImgPdfAppendToFile(path, QString(), position);
    ASSERT_TRUE(fx::qpdfCheck(path));
    const QList<QRgb> got = pdfColours(path);
    EXPECT_TRUE(nearAll(got, withNewAt(position))) << QStringList([&] {
                                                          QStringList l;
                                                          for (QRgb c : got)
                                                              l << QString::number(c, 16);
                                                          return l;
                                                      }())
                                                          .join(QLatin1Char(' '))
                                                          .toStdString();
    EXPECT_TRUE(fx::readAll(path).startsWith(before));
    const auto text = fx::run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(text.out.contains(QStringLiteral("Original page %1").arg(i).toUtf8()));
    // A second insertion builds on the first update.
    box.ImgPdfAppendToFile(path, QString(), 1);
    EXPECT_TRUE(fx::qpdfCheck(path));
    EXPECT_EQ(fx::pdfPages(path), 5);
}

INSTANTIATE_TEST_SUITE_P(XrefKindsAndPositions, PdfInsert,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(0, 1, 2, 3, 8)));

TEST(Insert, OutputNameGetsACopyAndTheFileStays)
{
    const QString dir = testenv::freshDir(QStringLiteral("copy"));
    const QString tif = foreignTiff(dir, QString()), pdf = foreignPdf(dir, false);
    const QByteArray tifBefore = fx::readAll(tif), pdfBefore = fx::readAll(pdf);
    ImgDocuments box;
    box.setImage(fx::solid(kNew));
    box.ImgTiffAppendToFile(tif, dir + QStringLiteral("/out.tif"), 1);
    box.ImgPdfAppendToFile(pdf, dir + QStringLiteral("/out.pdf"), 1);
    EXPECT_EQ(fx::readAll(tif), tifBefore);
    EXPECT_EQ(fx::readAll(pdf), pdfBefore);
    EXPECT_EQ(tiffColours(dir + QStringLiteral("/out.tif")), withNewAt(1));
    EXPECT_EQ(fx::pdfPages(dir + QStringLiteral("/out.pdf")), 4);
}

TEST(Insert, BadFilesAreRefusedUntouched)
{
    const QString dir = testenv::freshDir(QStringLiteral("bad"));
    ImgDocuments box;
    box.setImage(fx::solid(kNew));
    try {
        box.ImgTiffAppendToFile(dir + QStringLiteral("/missing.tif"), QString(), 0);
        FAIL();
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), vb::errFileNotFound);
    }
    const QString junk = dir + QStringLiteral("/junk.pdf");
    fx::writeAll(junk, "not a document at all");
    EXPECT_THROW(box.ImgPdfAppendToFile(junk, QString(), 0), VbError);
    EXPECT_THROW(box.ImgTiffAppendToFile(junk, QString(), 0), VbError);
    EXPECT_EQ(fx::readAll(junk), QByteArray("not a document at all"));
    const QString tif = foreignTiff(dir, QString());
    EXPECT_THROW(box.ImgTiffAppendToFile(tif, QString(), -1), VbError);
}

// A failure at every stage of an insertion: the file comes back byte for byte.
TEST(Insert, InjectedFailureLeavesTheOriginalByteIdentical)
{
    const QString dir = testenv::freshDir(QStringLiteral("fail"));
    const QString tif = foreignTiff(dir, QStringLiteral("-B")), pdf = foreignPdf(dir, true);
    const QByteArray tifBefore = fx::readAll(tif), pdfBefore = fx::readAll(pdf);
    ImgDocuments box;
    box.setImage(fx::solid(kNew));
    for (int stage = 1; stage <= 3; ++stage) {
        const auto hook = [stage](int s) {
            if (s == stage)
                vbRaise(vb::errUnexpected, QStringLiteral("injected"));
        };
        tiffinsert::setStageHookForTesting(hook);
        pdfinsert::setStageHookForTesting(hook);
        EXPECT_THROW(box.ImgTiffAppendToFile(tif, QString(), 1), VbError);
        EXPECT_THROW(box.ImgPdfAppendToFile(pdf, QString(), 1), VbError);
        EXPECT_EQ(fx::readAll(tif), tifBefore) << "stage " << stage;
        EXPECT_EQ(fx::readAll(pdf), pdfBefore) << "stage " << stage;
    }
    tiffinsert::setStageHookForTesting({});
    pdfinsert::setStageHookForTesting({});
}

// A failure once the update is complete but not yet checked (the TIFF's old link already overwritten):
// the original comes back byte for byte, link included, and nothing learnt of the PDF is kept.
TEST(Insert, FailureAfterTheLastWriteRestoresTheOriginal)
{
    const QString dir = testenv::freshDir(QStringLiteral("late"));
    const QString tif = foreignTiff(dir, QString()), pdf = foreignPdf(dir, false);
    const QByteArray tifBefore = fx::readAll(tif), pdfBefore = fx::readAll(pdf);
    ImgDocuments box;
    box.setImage(fx::solid(kNew));
    const auto hook = [](int s) {
        if (s == 4)
            vbRaise(vb::errUnexpected, QStringLiteral("injected"));
    };
    tiffinsert::setStageHookForTesting(hook);
    pdfinsert::setStageHookForTesting(hook);
    for (const int position : {0, 1, 2}) {
        EXPECT_THROW(box.ImgTiffAppendToFile(tif, QString(), position), VbError);
        EXPECT_THROW(box.ImgPdfAppendToFile(pdf, QString(), position), VbError);
        EXPECT_EQ(fx::readAll(tif), tifBefore) << "position " << position;
        EXPECT_EQ(fx::readAll(pdf), pdfBefore) << "position " << position;
    }
    tiffinsert::setStageHookForTesting({});
    pdfinsert::setStageHookForTesting({});
    box.ImgPdfAppendToFile(pdf, QString(), 2);
    EXPECT_TRUE(fx::qpdfCheck(pdf));
    EXPECT_TRUE(nearAll(pdfColours(pdf), withNewAt(2)));
}

// A process killed in the middle of an insertion: nothing of the original changed; the document reads
// as it was (the appended, unreferenced tail is all that a kill can leave).
TEST(Insert, KilledInsertionLeavesTheOriginalDocument)
{
    const QString dir = testenv::freshDir(QStringLiteral("kill"));
    const QString tif = foreignTiff(dir, QString()), pdf = foreignPdf(dir, false);
    const QByteArray tifBefore = fx::readAll(tif), pdfBefore = fx::readAll(pdf);
    for (int stage = 1; stage <= 3; ++stage) {
        for (const bool isPdf : {false, true}) {
            const pid_t child = fork();
            if (child == 0) {
                const auto die = [stage](int s) {
                    if (s == stage)
                        ::kill(::getpid(), SIGKILL);
                };
                tiffinsert::setStageHookForTesting(die);
                pdfinsert::setStageHookForTesting(die);
                ImgDocuments box;
                box.setImage(fx::solid(kNew));
                try {
                    isPdf ? box.ImgPdfAppendToFile(pdf, QString(), 1) : box.ImgTiffAppendToFile(tif, QString(), 1);
                } catch (...) {
                }
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status));
            const QString path = isPdf ? pdf : tif;
            const QByteArray before = isPdf ? pdfBefore : tifBefore;
            const QByteArray after = fx::readAll(path);
            EXPECT_EQ(after.left(before.size()), before) << "stage " << stage;
            if (isPdf) {
                EXPECT_EQ(fx::pdfPages(path), 3);
            } else {
                EXPECT_EQ(tiffColours(path), QList<QRgb>({kOld[0], kOld[1], kOld[2]}));
            }
            fx::writeAll(path, before);
        }
    }
}

TEST(Insert, ClassicTiffThatWouldPass4GBIsRefused)
{
    const QString dir = testenv::freshDir(QStringLiteral("big"));
    const QString tif = foreignTiff(dir, QString());
    const QByteArray head = fx::readAll(tif);
    // Sparse: the pages stay at the start, the file ends just under 4 GB.
    const qint64 size = 0xFFFFFFFFLL - 1000;
    ASSERT_EQ(::truncate(QFile::encodeName(tif).constData(), size), 0);
    ImgDocuments box;
    box.setImage(fx::solid(kNew, 200, 200));
    EXPECT_THROW(box.ImgTiffAppendToFile(tif, QString(), 0), VbError);
    EXPECT_EQ(QFileInfo(tif).size(), size);
    QFile f(tif);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(head.size()), head);
}

}  // namespace
