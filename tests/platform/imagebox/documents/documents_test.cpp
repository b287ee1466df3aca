// The in-memory document: TIFF and PDF files written from pages, checked by independent readers.
#include "platform/imagebox/documents/ColorFormat.h"
#include "platform/imagebox/documents/ImgDocuments.h"
#include "tests/support/TestEnv.h"
#include "core/VbError.h"
#include "tests/platform/imagebox/documents/documents_fixture.h"
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <tiffio.h>

namespace {
// Three clearly different colours, so a page that lands in the wrong place shows up as a wrong
// colour.
const QRgb kColours[3] = {qRgb(200, 30, 30), qRgb(40, 220, 60), qRgb(30, 40, 190)};

// A small EXIF block (TIFF structure) holding only Software.
QByteArray exifWithSoftware(const QByteArray& text)
{
    // The explicit length keeps the zero bytes, at which a plain C string would end. The header is
    // the little-endian mark followed by the offset of the first directory, 8.
    QByteArray b("II*\0\x08\0\0\0", 8);
    auto u16 = [&](int v) {
        b += char(v & 0xFF);
        b += char(v >> 8);
    };
    auto u32 = [&](int v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    u16(1);
    u16(0x0131);
    u16(2);
    // The count includes the terminating zero appended below.
    u32(int(text.size()) + 1);
    // The text starts after the 8-byte header, the 2-byte entry count, one 12-byte entry and the
    // 4-byte next-directory offset: 8 + 2 + 12 + 4 = 26.
    u32(26);
    u32(0);
    b += text + '\0';
    return b;
}

// Sends the colour through the same raster conversion and back, so a reduced format is compared
// with its own rounded colour, not with the original. An error inside that conversion would
// therefore show on both sides and go unnoticed here.
QImage expected(QRgb colour, int format, bool bilevel)
{
    return colorformat::toImage(colorformat::toRaster(fx::solid(colour), format, bilevel));
}

struct Case {
    bool pdf;
    int compression;
    int format;
};

// One run per combination of file type, compression and colour format; each run writes three pages
// and reads them back.
class DocumentTable : public ::testing::TestWithParam<Case> {};

TEST_P(DocumentTable, PagesComeBackInOrderWithTheirFormat)
{
    const Case c = GetParam();
    const QString dir = testenv::freshDir(QStringLiteral("table"));
    const QString path = dir + (c.pdf ? QStringLiteral("/doc.pdf") : QStringLiteral("/doc.tif"));
    ImgDocuments box;
    box.ImgColorFormat = c.format;
    box.ImgTiffCompression = c.compression;
    for (int i = 0; i < 3; ++i) {
        box.setImage(fx::solid(kColours[i]));
        c.pdf ? box.ImgPdfAddPage(i + 1) : box.ImgTiffAddPage(i + 1);
    }
    c.pdf ? box.ImgPdfSaveDocument(path) : box.ImgTiffSaveDocument(path);
    // CCITT group 4 codes only one-bit pixels, so TIFF compression 2 overrides the colour format.
    // PDF cases keep their format.
    const bool bilevel = !c.pdf && c.compression == 2;
    if (c.pdf) {
        ASSERT_TRUE(fx::qpdfCheck(path));
        ASSERT_EQ(fx::pdfPages(path), 3);
        EXPECT_EQ(fx::pdfInfoField(path, QStringLiteral("Producer")), QStringLiteral("Velmora Tessivo"));
        for (int i = 0; i < 3; ++i) {
            const QImage page = fx::pdfPage(path, i + 1);
            ASSERT_EQ(page.size(), QSize(40, 30));  // 72 dpi: one pixel per point
            // The PDF page has been through a renderer, so only the mean colour near its centre is
            // compared, within a tolerance; the TIFF branch compares exact pixels.
            EXPECT_TRUE(fx::near(fx::meanCentre(page), fx::meanCentre(expected(kColours[i], c.format, false)), 40))
                << "page " << i + 1;
        }
    } else {
        ASSERT_EQ(fx::run(QStringLiteral("tiffinfo"), {path}).exitCode, 0);
        ASSERT_EQ(fx::tiffPages(path), 3);
        // Indexed by the compression setting, 0 to 2.
        const int wantCompression[] = {COMPRESSION_NONE, COMPRESSION_PACKBITS, COMPRESSION_CCITTFAX4};
        // This table and the next are indexed by colour format, 0 to 6, and must stay in step:
        // format 3 expects a palette at 4 bits, format 5 expects white-is-zero at 1 bit.
        const int photometric[] = {PHOTOMETRIC_RGB,       PHOTOMETRIC_PALETTE,    PHOTOMETRIC_MINISBLACK,
                                   PHOTOMETRIC_PALETTE,   PHOTOMETRIC_MINISBLACK, PHOTOMETRIC_MINISWHITE,
                                   PHOTOMETRIC_MINISWHITE};
        const int bits[] = {8, 8, 8, 4, 4, 1, 1};
        for (int i = 0; i < 3; ++i) {
            // A missing tag reads as -1, which matches no expected value, so the writer has to
            // store these tags explicitly or libtiff has to supply their default.
            EXPECT_EQ(fx::tiffField(path, i, TIFFTAG_COMPRESSION), wantCompression[c.compression]);
            EXPECT_EQ(fx::tiffField(path, i, TIFFTAG_PHOTOMETRIC),
                      bilevel ? PHOTOMETRIC_MINISWHITE : photometric[c.format]);
            EXPECT_EQ(fx::tiffField(path, i, TIFFTAG_BITSPERSAMPLE), bilevel ? 1 : bits[c.format]);
            // TIFF pages are lossless: every pixel as the colour format made it.
            EXPECT_EQ(fx::tiffPage(path, i), expected(kColours[i], c.format, bilevel)) << "page " << i;
        }
    }
    // Hidden files are listed too, so a leftover whose name starts with a dot also counts.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file is left";
}

// Each of the 7 formats gets 3 TIFF compressions and one PDF, 28 cases in all. The compression
// setting is not varied for PDF.
std::vector<Case> allCases()
{
    std::vector<Case> v;
    for (int format = 0; format < 7; ++format) {
        for (int compression = 0; compression < 3; ++compression)
            v.push_back({false, compression, format});
        v.push_back({true, 0, format});
    }
    return v;
}

// Names such as tiff_c2_f5 use only letters, digits and underscores and differ for each case, as
// GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(FormatCompressionColour, DocumentTable, ::testing::ValuesIn(allCases()),
                         [](const auto& param_info) {
                             return std::string(param_info.param.pdf ? "pdf" : "tiff") + "_c"
                                    + std::to_string(param_info.param.compression) + "_f"
                                    + std::to_string(param_info.param.format);
                         });

TEST(Documents, OrdinalsThatSkipKeepTheOrderAdded)
{
    const QString path = testenv::freshDir(QStringLiteral("skip")) + QStringLiteral("/d.tif");
    ImgDocuments box;
    // Sorting by ordinal would give 2, 3, 7 and swap the last two colours; the order of the calls
    // must win.
    const int ordinals[] = {2, 7, 3};
    for (int i = 0; i < 3; ++i) {
        box.setImage(fx::solid(kColours[i]));
        box.ImgTiffAddPage(ordinals[i]);
    }
    // The rejected ordinal must not disturb the three pages already collected, which are saved
    // next.
    EXPECT_THROW(box.ImgTiffAddPage(0), VbError);
    box.ImgTiffSaveDocument(path);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(fx::tiffPage(path, i).pixel(5, 5), kColours[i]);
}

TEST(Documents, SaveReplacesTheTargetAndEmptiesTheCollection)
{
    const QString dir = testenv::freshDir(QStringLiteral("replace"));
    const QString tif = dir + QStringLiteral("/d.tif"), pdf = dir + QStringLiteral("/d.pdf");
    fx::writeAll(tif, "old");
    fx::writeAll(pdf, "old");
    ImgDocuments box;
    box.setImage(fx::solid(kColours[0]));
    box.ImgTiffAddPage(1);
    // One image goes into both collections. The TIFF save below must empty only its own, or the
    // PDF save would find no page.
    box.ImgPdfAddPage(1);
    box.ImgTiffSaveDocument(tif);
    box.ImgPdfSaveDocument(pdf);
    EXPECT_EQ(fx::tiffPages(tif), 1);
    EXPECT_EQ(fx::pdfPages(pdf), 1);
    // A temporary file created for its owner alone and renamed over the target would lose the read
    // bit for others.
    EXPECT_EQ(QFileInfo(tif).permissions() & QFileDevice::ReadOther, QFileDevice::ReadOther) << "a user file's mode";
    // The next document starts empty; saving no page fails and leaves the file alone.
    EXPECT_EQ(box.tiffDocumentPageCount(), 0);
    // The TIFF is compared byte for byte after the failed save, the PDF by its page count.
    const QByteArray before = fx::readAll(tif);
    EXPECT_THROW(box.ImgTiffSaveDocument(tif), VbError);
    EXPECT_THROW(box.ImgPdfSaveDocument(pdf), VbError);
    EXPECT_EQ(fx::readAll(tif), before);
    EXPECT_EQ(fx::pdfPages(pdf), 1);
}

TEST(Documents, ClearDocumentDropsCollectedPages)
{
    const QString path = testenv::freshDir(QStringLiteral("clear")) + QStringLiteral("/d.pdf");
    ImgDocuments box;
    box.setImage(fx::solid(kColours[0]));
    box.ImgPdfAddPage(1);
    box.ImgClearDocument();
    box.setImage(fx::solid(kColours[1]));
    // Ordinal 1 is used again after the clear. The page count shows that the first page is gone,
    // and the colour shows that the remaining page is the second one.
    box.ImgPdfAddPage(1);
    box.ImgPdfSaveDocument(path);
    ASSERT_EQ(fx::pdfPages(path), 1);
    EXPECT_TRUE(fx::near(fx::meanCentre(fx::pdfPage(path, 1)), kColours[1], 10));
}

TEST(Documents, OddInputRaisesTheDocumentedErrors)
{
    ImgDocuments box;
    try {
        // No image has been set yet, so there is nothing to add.
        box.ImgTiffAddPage(1);
        FAIL() << "no image";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), vb::errUnexpected);
    }
    box.setImage(fx::solid(kColours[0]));
    // Formats run from 0 to 6, so 7 is the first value out of range.
    box.ImgColorFormat = 7;
    try {
        box.ImgPdfAddPage(1);
        FAIL() << "bad colour format";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), vb::errInvalidPropertyValue);
    }
    // Each bad setting is put back before the next is tried, so that a throw can come only from
    // the value under test.
    box.ImgColorFormat = 0;
    box.ImgTiffCompression = 3;
    EXPECT_THROW(box.ImgTiffAddPage(1), VbError);
    box.ImgTiffCompression = 0;
    try {
        box.ImgEncodedSize(3);
        FAIL() << "bad code";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), vb::errInvalidPropertyValue);
    }
}

TEST(Documents, PageSizeFollowsResolution)
{
    const QString path = testenv::freshDir(QStringLiteral("dpi")) + QStringLiteral("/d.pdf");
    ImgDocuments box;
    // 300 pixels at 150 dpi are 2 inches or 144 points, and 150 pixels are 72 points.
    box.setImage(fx::solid(kColours[0], 300, 150, 150));  // 2 x 1 inch
    box.ImgPdfAddPage(1);
    // A JPEG without a resolution (JFIF units 0) and none given by the loader: 72 dpi.
    const QString jpeg = QFileInfo(path).absolutePath() + QStringLiteral("/none.jpg");
    ASSERT_TRUE(fx::solid(kColours[1], 50, 20).save(jpeg, "JPEG"));
    QByteArray bytes = fx::readAll(jpeg);
    // Confirms the layout before the byte is patched: after the 2-byte start marker, 2-byte
    // segment marker and 2-byte length, the identifier begins at 6. Its 5 bytes and the 2-byte
    // version put the density unit at 13.
    ASSERT_EQ(bytes.mid(6, 4), QByteArray("JFIF"));
    bytes[13] = 0;
    fx::writeAll(jpeg, bytes);
    box.setPendingJpeg(jpeg, QSize(50, 20), 0, 0);
    box.ImgPdfAddPage(2);
    box.ImgPdfSaveDocument(path);
    // With a page range pdfinfo prints a size line for each page instead of one for the first page
    // alone.
    const auto r = fx::run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                       QStringLiteral("2"), path});
    EXPECT_TRUE(r.out.contains("Page    1 size:  144 x 72 pts")) << r.out.constData();
    EXPECT_TRUE(r.out.contains("Page    2 size:  50 x 20 pts")) << r.out.constData();
}

// The documents name this program, never the program or camera a page came from (its EXIF "Software").
TEST(Documents, SoftwareCreatorAndProducerNameThisProgram)
{
    const QString dir = testenv::freshDir(QStringLiteral("software"));
    for (const char* pageSoftware : {"GIMP 2.5.0", "DiMAGE Z5 v1.01", ""}) {
        SCOPED_TRACE(pageSoftware);
        ImgDocuments box;
        box.setImage(fx::solid(kColours[0]));
        box.metadata.exif = exifWithSoftware(pageSoftware);
        box.ImgTiffAddPage(1);
        // A second page checks that every TIFF directory carries the tag, not just the first.
        box.ImgTiffAddPage(2);
        box.ImgTiffSaveDocument(dir + QStringLiteral("/s.tif"));
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(fx::tiffSoftware(dir + QStringLiteral("/s.tif"), i), QStringLiteral("Velmora Tessivo")) << i;
        box.ImgPdfAddPage(1);
        box.ImgPdfSaveDocument(dir + QStringLiteral("/s.pdf"));
        // The single-page writer is called directly from the current image, apart from the
        // collected document, so both ways of making a PDF are checked.
        box.writeSinglePagePdf(dir + QStringLiteral("/one.pdf"));
        for (const char* file : {"/s.pdf", "/one.pdf"}) {
            for (const char* field : {"Creator", "Producer"})
                EXPECT_EQ(fx::pdfInfoField(dir + QLatin1String(file), QLatin1String(field)),
                          QStringLiteral("Velmora Tessivo"))
                    << file << " " << field;
        }
    }
}

TEST(Documents, EncodedSizeIsTheSizeOfTheWrittenFile)
{
    const QString dir = testenv::freshDir(QStringLiteral("size"));
    ImgDocuments box;
    QImage text(400, 300, QImage::Format_RGB32);
    text.fill(Qt::white);
    // One black row in ten leaves long runs of identical rows, which group 4 codes in very few
    // bits.
    for (int y = 0; y < 300; y += 10)
        for (int x = 0; x < 400; ++x)
            text.setPixel(x, y, qRgb(0, 0, 0));
    box.setImage(text);
    box.ImgTiffCompression = 0;
    // Code 2 stands for the TIFF and code 8, below, for the PDF; each size is asked for before the
    // file exists and must match it to the byte.
    const qint64 plain = box.ImgEncodedSize(2);
    box.writeSinglePageTiff(dir + QStringLiteral("/a.tif"));
    EXPECT_EQ(plain, QFileInfo(dir + QStringLiteral("/a.tif")).size());
    box.ImgTiffCompression = 2;
    // At three bytes a pixel the plain image holds 400 x 300 x 3 = 360,000 bytes, which puts the
    // limit near 18,000.
    EXPECT_LT(box.ImgEncodedSize(2), plain / 20);
    const qint64 pdf = box.ImgEncodedSize(8);
    box.writeSinglePagePdf(dir + QStringLiteral("/a.pdf"));
    EXPECT_EQ(pdf, QFileInfo(dir + QStringLiteral("/a.pdf")).size());
    EXPECT_TRUE(fx::qpdfCheck(dir + QStringLiteral("/a.pdf")));
}

}  // namespace
