/*
 * Draws solid red images through cGDIP onto a canvas of another colour and measures the red area,
 * which shows scaling and centring in exact pixels. The same rules are checked for pictures loaded
 * from a file and for images already in memory. The last test covers the status texts, the
 * extension lookup and the error signal, which need no picture.
 */
#include "tests/support/TestEnv.h"
#include "foundation/imaging/cGDIP.h"
#include "tests/platform/imagebox/view/imagefiles_fixture.h"
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Bounding box of the pixels that differ from the canvas colour.
QRect drawnArea(const QImage& img, QRgb canvas)
{
    // A null QRect united with a pixel gives just that pixel, so an image with nothing drawn on it
    // returns a null rectangle.
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != canvas)
                r |= QRect(x, y, 1, 1);
    return r;
}

class GdipTest : public ::testing::Test {
protected:
    QString dir = testenv::freshDir(QStringLiteral("gdip"));
    cGDIP gdip;
    // RGB32 has no alpha channel, which lets a loaded copy be compared with the source pixel for
    // pixel.
    QImage red(int w, int h)
    {
        QImage i(w, h, QImage::Format_RGB32);
        i.fill(Qt::red);
        return i;
    }
};

TEST_F(GdipTest, FixedModeCentresTheWholeImage)
{
    const QString wide = fixtures::writeQt(dir + "/wide.png", red(100, 50), "png");
    const QString tall = fixtures::writeQt(dir + "/tall.png", red(50, 100), "png");
    int32_t w = 0, h = 0;
    const QImage a = gdip.LoadPictureGDIPlus(wide, 2, 55, 40, 0x00FF00, true, w, h);  // green canvas
    EXPECT_EQ(a.size(), QSize(55, 40));
    EXPECT_EQ(QSize(w, h), QSize(100, 50));
    // Fitting 100 x 50 to a width of 55 gives a height of 27.5, rounded to 28, and the top is (40
    // - 28) / 2 = 6.
    EXPECT_EQ(drawnArea(a, qRgb(0, 255, 0)), QRect(0, 6, 55, 28));
    const QImage b = gdip.LoadPictureGDIPlus(tall, 2, 55, 40, 0x00FF00, true, w, h);
    // The left edge is (55 - 20) / 2 = 17.5 and lands on 18, not 17.
    EXPECT_EQ(drawnArea(b, qRgb(0, 255, 0)), QRect(18, 0, 20, 40));
    // With the aspect flag off, the picture fills the box and no canvas shows.
    const QImage stretched = gdip.LoadPictureGDIPlus(tall, 2, 55, 40, 0x00FF00, false, w, h);
    EXPECT_EQ(drawnArea(stretched, qRgb(0, 255, 0)), QRect(0, 0, 55, 40));
}

TEST_F(GdipTest, ModesActualFitAndEnlarge)
{
    const QString wide = fixtures::writeQt(dir + "/wide.png", red(100, 50), "png");
    int32_t w = 0, h = 0;
    // Mode 0 ignores the 1 x 1 box and returns the picture as it is.
    EXPECT_EQ(gdip.LoadPictureGDIPlus(wide, 0, 1, 1, 0, true, w, h), red(100, 50));
    EXPECT_EQ(gdip.LoadPictureGDIPlus(wide, 1, 500, 500, 0, true, w, h).size(), QSize(100, 50));
    // Mode 2 does enlarge, here four times, where mode 1 above kept 100 x 50.
    const QImage big = gdip.LoadPictureGDIPlus(wide, 2, 400, 200, 0, true, w, h);
    EXPECT_EQ(drawnArea(big, qRgb(0, 0, 0)), QRect(0, 0, 400, 200));
    EXPECT_TRUE(gdip.LoadPictureGDIPlus(wide, 7, 55, 40, 0, true, w, h).isNull());
    // Preset to -1 to show that a failed load leaves the out width alone.
    w = h = -1;
    EXPECT_TRUE(gdip.LoadPictureGDIPlus(dir + "/missing.png", 0, 1, 1, 0, true, w, h).isNull());
    EXPECT_EQ(w, -1);
}

TEST_F(GdipTest, ResizePicture)
{
    const QImage r = gdip.ResizePicture(red(100, 50), 100, 50, 1, 55, 40, 2, 0xFFFFFF, true);
    EXPECT_EQ(drawnArea(r, qRgb(255, 255, 255)), QRect(0, 6, 55, 28));
    EXPECT_EQ(gdip.ResizePicture(red(100, 50), 100, 50, 1, 55, 40, 1, 0xFFFFFF, true).size(), QSize(55, 28));
    // The fourth argument accepts 1 but not 5; a refusal is a null image, as for a null source
    // below.
    EXPECT_TRUE(gdip.ResizePicture(red(100, 50), 100, 50, 5, 55, 40, 2, 0, true).isNull());
    EXPECT_TRUE(gdip.ResizePicture(QImage(), 100, 50, 1, 55, 40, 2, 0, true).isNull());
}

TEST_F(GdipTest, StatusTextsEncodersAndErrorEvent)
{
    // Codes 1 to 20 are the known range; 0 and 21 lie just outside it and get the fallback text.
    EXPECT_EQ(cGDIP::statusText(1), "Generic Error");
    EXPECT_EQ(cGDIP::statusText(13), "Unknown Image Format");
    EXPECT_EQ(cGDIP::statusText(20), "Property Not Supported");
    EXPECT_EQ(cGDIP::statusText(0), "Unknown GDI+ Error");
    EXPECT_EQ(cGDIP::statusText(21), "Unknown GDI+ Error");
    // The result is an index, with -1 for no match. JPG and JPEG share one entry, case does not
    // matter, and the "*." prefix is required.
    EXPECT_GE(gdip.ExtensionExists("*.jpg"), 0);
    EXPECT_EQ(gdip.ExtensionExists("*.jpg"), gdip.ExtensionExists("*.JPEG"));
    EXPECT_NE(gdip.ExtensionExists("*.png"), gdip.ExtensionExists("*.jpg"));
    EXPECT_EQ(gdip.ExtensionExists("jpg"), -1);
    // Error is overloaded, so the three-argument signal has to be picked by its types. The
    // two-argument call below looks up the text for the code and emits that signal.
    QSignalSpy spy(&gdip, qOverload<int32_t, const QString&, const QString&>(&cGDIP::Error));
    gdip.Error(10, "cGDIP");
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][1].toString(), "File Not Found");
    EXPECT_EQ(spy[0][2].toString(), "cGDIP");
}

}  // namespace
