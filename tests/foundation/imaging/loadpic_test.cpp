/*
 * Sends pictures of many formats through LoadPic in its three modes and checks image size,
 * reported size, canvas and colours. The formats take different roads (Qt, FreeImage, DevIL), and
 * the table records where their results differ. Other tests fix the rounding of subFitSize, the
 * removal of the temporary file on the DevIL road, and the memory bound for large photos. That
 * bound and TrappingString are process-wide, so the order of statements around them matters.
 */
#include "core/Globals.h"
#include "foundation/imaging/LoadPic.h"
#include "tests/support/ScriptedInteraction.h"
#include "core/TempFolder.h"
#include "tests/support/TestEnv.h"
#include "tests/platform/imagebox/view/imagefiles_fixture.h"
#include <FreeImage.h>
#include <QDir>
#include <QImageReader>
#include <gtest/gtest.h>

namespace {

class LoadPicTest : public ::testing::Test {
protected:
    QString dir = testenv::freshDir(QStringLiteral("loadpic"));
    // Four coloured quarters reveal a flipped or shifted picture that a single colour would hide.
    QImage q = fixtures::quadrants(100, 50);
    QString file(const QString& name) const { return dir + u'/' + name; }
};

TEST(SubFitSize, Figures)
{
    struct Case {
        int aw, ah, bw, bh, w, h;
    };
    // A picture that fits is not enlarged, as 30 x 20 shows. Otherwise the tighter side decides:
    // 6000 x 4000 gives 4000 x 55 / 6000 = 36.67, so 37.
    const Case cases[] = {
        {1000, 500, 55, 40, 55, 27},  // 500 x single(55/1000) lies just below 27.5
        {30, 20, 55, 40, 30, 20},     {500, 1000, 55, 40, 20, 40}, {55, 40, 55, 40, 55, 40},
        {6000, 4000, 55, 40, 55, 37}, {100, 50, 55, 40, 55, 28},  // 27.5 rounds to the even 28
        {60, 10, 55, 40, 55, 9},
    };
    for (const Case& c : cases) {
        int32_t w = -1, h = -1;
        subFitSize(c.aw, c.ah, c.bw, c.bh, w, h);
        EXPECT_EQ(w, c.w) << c.aw << "x" << c.ah;
        EXPECT_EQ(h, c.h) << c.aw << "x" << c.ah;
    }
}

// Every fixture through the path a thumbnail caller uses (mode 2) and the one a full-size caller uses.
TEST_F(LoadPicTest, RoutesAndSizes)
{
    struct Case {
        QString path;
        bool loads;
        bool sizesAtActualSize;  // the out sizes are filled in mode 0 (not on the FreeImage road)
    };
    // The TIFF has three pages, and the expected 100 x 50 is the first. The PNG named .jpg must
    // load by its contents.
    const QList<Case> cases = {
        {fixtures::writeQt(file("a.png"), q, "png"), true, true},
        {fixtures::writeQt(file("a.jpg"), q, "jpeg", 95), true, true},
        {fixtures::writeQt(file("png-inside.jpg"), q, "png"), true, true},
        {fixtures::writeQt(file("a.bmp"), q, "bmp"), true, true},
        {fixtures::writeFreeImage(file("a.gif"), q, FIF_GIF), true, true},
        {fixtures::writeTiffPages(file("a.tif"), {{100, 50}, {3, 3}, {4, 4}}, {qRgb(9, 9, 9)}), true, true},
        {fixtures::writeFreeImage(file("a.psd"), q, FIF_PSD), true, false},
        {fixtures::writePcx(file("a.pcx"), q), true, false},
        {fixtures::writeFreeImage(file("a.tga"), q, FIF_TARGA), true, false},
        {fixtures::writePpm(file("a.ppm"), q), true, false},                          // FreeImage knows PPM: not DevIL
        {fixtures::writePix(file("a.pix"), 100, 50, qRgb(200, 50, 10)), true, true},  // DevIL only
        {fixtures::writeBytes(file("text.bmp"), "not a bitmap at all"), false, false},
        {fixtures::writeBytes(file("text.jpg"), "not a jpeg at all"), false, false},
        {fixtures::writeBytes(file("text.pix"), "not a pix"), false, false},
        {file("missing.png"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The odd start value of -7 shows whether LoadPic wrote the out sizes at all.
        int32_t w = -7, h = -7;
        const QImage thumb = LoadPic(c.path, 2, 55, 40, 0xFFFFFF, w, h);
        EXPECT_EQ(!thumb.isNull(), c.loads);
        if (!c.loads)
            continue;
        EXPECT_EQ(thumb.size(), QSize(55, 40));
        EXPECT_EQ(QSize(w, h), QSize(100, 50));
        // The picture is 55 x 28 and starts at y = 6, so row 2 is canvas.
        EXPECT_EQ(thumb.pixel(27, 2), qRgb(255, 255, 255));  // the canvas above the image

        w = h = -7;
        const QImage full = LoadPic(c.path, 0, -1, -1, 0xFFFFFF, w, h);
        ASSERT_FALSE(full.isNull());
        EXPECT_EQ(full.size(), QSize(100, 50));
        EXPECT_EQ(QSize(w, h), c.sizesAtActualSize ? QSize(100, 50) : QSize(-7, -7));
        // The .pix and .tif fixtures are filled with one colour and cannot be compared with the
        // quadrants. The tolerance of 8 allows for JPEG loss and palettes.
        if (!c.path.endsWith(u".pix") && !c.path.endsWith(u".tif")) {
            EXPECT_LE(fixtures::quadrantDiff(full, q), 8);
        }
        EXPECT_EQ(LoadPic(c.path, 1, 55, 40, 0xFFFFFF).size(), QSize(55, 28));
    }
    // TrappingString keeps the format of the last attempt, even a failed one. This holds because
    // missing.png is the last row; adding a row after it changes the expected text.
    EXPECT_EQ(TrappingString, QStringLiteral("loading format - png"));
}

TEST_F(LoadPicTest, DevilTemporaryFileIsGoneAfterTheLoad)
{
    const QString pix = fixtures::writePix(file("b.pix"), 20, 10, qRgb(1, 2, 250));
    const QImage img = LoadPic(pix, 0, -1, -1, 0xFFFFFF);
    ASSERT_EQ(img.size(), QSize(20, 10));
    EXPECT_EQ(img.pixel(0, 0), qRgb(1, 2, 250));
    // The whole folder is listed, hidden entries included, so a leftover under another name would
    // show as well.
    EXPECT_EQ(QDir(tempfolder::path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // A stranger's file of that name in the private folder is not written through: it is replaced.
    fixtures::writeBytes(tempfolder::path() + "/thumb.jpg", "someone else's");
    EXPECT_EQ(LoadPic(pix, 0, -1, -1, 0xFFFFFF).size(), QSize(20, 10));
    EXPECT_FALSE(QFile::exists(tempfolder::path() + "/thumb.jpg"));
}

TEST_F(LoadPicTest, ThumbnailOfALargeJpegNeverDecodesItAtFullSize)
{
    // The fixture is made before the limit drops, so only the loads below run under it.
    const QString jpg = fixtures::writeQt(file("big.jpg"), fixtures::quadrants(6000, 4000), "jpeg", 85);
    const int old = QImageReader::allocationLimit();
    // 6000 x 4000 x 4 bytes is 96 MB; a full decode would be refused under 4 MB.
    QImageReader::setAllocationLimit(4);
    int32_t w = 0, h = 0;
    const QImage thumb = LoadPic(jpg, 2, 55, 40, 0xFFFFFF, w, h);
    EXPECT_TRUE(LoadPic(jpg, 0, -1, -1, 0xFFFFFF).isNull());  // the bound holds: refused, no crash
    // Restored before the assertions that follow, because a failing ASSERT leaves the test at once
    // and would pass the 4 MB limit on to later tests.
    QImageReader::setAllocationLimit(old);
    ASSERT_EQ(thumb.size(), QSize(55, 40));
    // The full size is reported although the picture was decoded smaller.
    EXPECT_EQ(QSize(w, h), QSize(6000, 4000));
    EXPECT_EQ(thumb.pixel(10, 1), qRgb(255, 255, 255));  // canvas above the 55 x 37 image at y 2
    // Row 12 lies inside the upper left quarter. Scaling and JPEG loss shift the colour slightly,
    // so ranges are checked instead of an exact red.
    const QRgb red = thumb.pixel(10, 12);
    EXPECT_GT(qRed(red), 200);
    EXPECT_LT(qGreen(red), 60);
}

TEST(AllocationLimit, StartUpRaisesTheBound)
{
    imaging::applyImageAllocationLimit();
    EXPECT_EQ(QImageReader::allocationLimit(), imaging::kImageAllocationLimitMb);
    // The product is 201,283,584 bytes, which is 191 whole megabytes at 4 bytes per pixel.
    EXPECT_GT(imaging::kImageAllocationLimitMb, 8688LL * 5792 * 4 / (1024 * 1024));  // a 50 MP photo fits
}

TEST_F(LoadPicTest, ResizeOfAPicture)
{
    // The mode comes before the box. Mode 2 fills the 20 x 20 box, mode 1 returns the fitted 20 x
    // 10, and mode 0 gives a null image here although LoadPic accepts it.
    EXPECT_EQ(fncResizeStdPicture(q, 2, 20, 20, 0).size(), QSize(20, 20));
    EXPECT_EQ(fncResizeStdPicture(q, 1, 20, 20, 0).size(), QSize(20, 10));
    EXPECT_TRUE(fncResizeStdPicture(QImage(), 2, 20, 20, 0).isNull());
    EXPECT_TRUE(fncResizeStdPicture(q, 0, 20, 20, 0).isNull());
}

}  // namespace
