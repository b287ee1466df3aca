// A collected TIFF that would pass the classic limit goes on as BigTIFF. The limit is lowered here so that
// a few small pages cross it; the files are checked with tiffdump, tiffinfo and libtiff.
#include "platform/imagebox/documents/ColorFormat.h"
#include "platform/imagebox/documents/ImgDocuments.h"
#include "tests/support/TestEnv.h"
#include "platform/imagebox/documents/TiffDocument.h"
#include "tests/platform/imagebox/documents/documents_fixture.h"
#include <QDir>
#include <gtest/gtest.h>
#include <tiffio.h>

namespace {
// Checks that a growing TIFF collection changes from classic TIFF to BigTIFF when its pages pass
// the size limit, and stays classic below it. The limit is state shared by the process, so a scope
// guard lowers it and puts it back. One group of tests feeds rasters straight into a TiffDocument,
// while the others go through ImgDocuments. Both save to a fresh folder, then the header and pages
// are read back with outside tools and helpers. The page index picks the fill colour, so a lost or
// swapped page shows up as a wrong picture.
QRgb colour(int i) { return qRgb(20 + i * 29, 230 - i * 25, (i * 67) % 256); }

// The form as tiffdump reads the header: 43 BigTIFF, 42 classic.
int tiffVersion(const QString& path)
{
    const auto r = fx::run(QStringLiteral("tiffdump"), {path});
    if (r.out.contains("Version: 0x2b <BigTIFF>"))
        return 43;
    // 0x2b is 43 and 0x2a is 42; output with neither, as when tiffdump cannot read the file, gives
    // -1 and fails either expectation.
    return r.out.contains("Version: 0x2a") ? 42 : -1;
}

// Restores the limit in the destructor, so a failed ASSERT that returns early cannot leave the low
// limit to later tests.
struct LimitGuard {
    explicit LimitGuard(qint64 bytes) { tiffdocument::setClassicLimitForTesting(bytes); }
    ~LimitGuard() { tiffdocument::setClassicLimitForTesting(0); }
};

struct Case {
    // Also the index into wantCompression: 0 none, 1 PackBits, 2 CCITT Group 4, which needs a
    // bilevel raster.
    int compression;
    int format;
};
class BigTiffSwitch : public ::testing::TestWithParam<Case> {};

TEST_P(BigTiffSwitch, PagesPastTheLimitTurnTheCollectionIntoBigTiff)
{
    const Case c = GetParam();
    const bool bilevel = c.compression == 2;
    const QString dir = testenv::freshDir(QStringLiteral("bigtiff"));
    const QString path = dir + QStringLiteral("/big.tif");
    // Room for the first page and a little more: the switch comes after one to a few classic pages.
    const PageRaster sample = colorformat::toRaster(fx::solid(colour(0)), c.format, bilevel);
    const LimitGuard limit(tiffpage::worstCaseBytes(sample, c.compression) + 600);
    const TiffPageOptions options{c.compression, 150, 150, QStringLiteral("Velmora Tessivo")};
    const int pages = 10;
    int classicPages = 0;
    TiffDocument doc;
    for (int i = 0; i < pages; ++i) {
        doc.addPage(colorformat::toRaster(fx::solid(colour(i)), c.format, bilevel), options);
        // Asked after the page went in, so the page that triggers the switch is not counted.
        classicPages += doc.isBigTiff() ? 0 : 1;
    }
    ASSERT_TRUE(doc.isBigTiff());
    ASSERT_GE(classicPages, 1) << "pages written before the switch are copied into the BigTIFF";
    doc.save(path);

    EXPECT_EQ(tiffVersion(path), 43) << "BigTIFF";
    const auto info = fx::run(QStringLiteral("tiffinfo"), {path});
    ASSERT_EQ(info.exitCode, 0) << info.out.constData();
    EXPECT_EQ(info.out.count("TIFF Directory at offset"), pages) << info.out.constData();
    ASSERT_EQ(fx::tiffPages(path), pages);
    const int wantCompression[] = {COMPRESSION_NONE, COMPRESSION_PACKBITS, COMPRESSION_CCITTFAX4};
    for (int i = 0; i < pages; ++i) {
        EXPECT_EQ(fx::tiffField(path, i, TIFFTAG_COMPRESSION), wantCompression[c.compression]) << "page " << i;
        EXPECT_EQ(fx::tiffField(path, i, TIFFTAG_RESOLUTIONUNIT), RESUNIT_INCH) << "page " << i;
        EXPECT_EQ(fx::tiffSoftware(path, i), QStringLiteral("Velmora Tessivo")) << "page " << i;
        // Every page, in the order added, with its pixels as written (strips copied, not re-encoded).
        const QImage want = colorformat::toImage(colorformat::toRaster(fx::solid(colour(i)), c.format, bilevel));
        EXPECT_EQ(fx::tiffPage(path, i), want) << "page " << i;
    }
    // Hidden is needed in the filter, or a leftover dot file would go unnoticed.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(CompressionAndFormat, BigTiffSwitch,
                         ::testing::Values(Case{0, 0}, Case{1, 0}, Case{0, 1}, Case{1, 3}, Case{2, 0}),
                         [](const auto& param_info) {
                             // Test names may hold only letters, digits and underscores, and must
                             // differ: Case{1, 3} becomes c1_f3.
                             return "c" + std::to_string(param_info.param.compression) + "_f"
                                    + std::to_string(param_info.param.format);
                         });

TEST(BigTiffSwitch, ADocumentUnderTheLimitStaysClassic)
{
    const QString path = testenv::freshDir(QStringLiteral("classic")) + QStringLiteral("/c.tif");
    ImgDocuments box;
    for (int i = 0; i < 3; ++i) {
        box.setImage(fx::solid(colour(i)));
        box.ImgTiffAddPage(i + 1);
    }
    box.ImgTiffSaveDocument(path);
    EXPECT_EQ(tiffVersion(path), 42);
    EXPECT_EQ(fx::tiffPages(path), 3);
}

TEST(BigTiffSwitch, AFirstPageBeyondTheLimitStartsABigTiffAndTheNextDocumentIsClassicAgain)
{
    const QString dir = testenv::freshDir(QStringLiteral("first"));
    ImgDocuments box;
    {
        // The inner scope ends the low limit after the save and before the second document starts.
        const LimitGuard limit(1000);
        box.setImage(fx::solid(colour(1)));
        box.ImgTiffAddPage(1);
        box.ImgTiffAddPage(2);
        box.ImgTiffSaveDocument(dir + QStringLiteral("/a.tif"));
    }
    EXPECT_EQ(tiffVersion(dir + QStringLiteral("/a.tif")), 43);
    EXPECT_EQ(fx::tiffPages(dir + QStringLiteral("/a.tif")), 2);
    // The same box and picture are used again: saving must have ended the first collection, or its
    // two pages and BigTIFF form would carry over.
    box.ImgTiffAddPage(1);
    box.ImgTiffSaveDocument(dir + QStringLiteral("/b.tif"));
    EXPECT_EQ(tiffVersion(dir + QStringLiteral("/b.tif")), 42);
}
}  // namespace
