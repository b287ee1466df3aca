// Colour formats of pages: a real quantiser for the palettes, dithering against threshold for 1 bit.
#include "platform/imagebox/documents/ColorFormat.h"
#include "core/VbError.h"
#include <QSet>
#include <gtest/gtest.h>

namespace {
// Converts small synthetic pictures to page rasters and back, and judges each colour format by the
// pixels that return. The gradient tests the palettes, flat greys tell dithering from
// thresholding, and a four-pixel strip covers transparency, grey levels and bad format numbers.
// The gradient's 256 x 128 pixels all differ in colour, so no palette can hold them exactly.
QImage gradient()
{
    QImage img(256, 128, QImage::Format_RGB32);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x)
            img.setPixel(x, y, qRgb(x, y * 2, 255 - x));
    return img;
}

// Mean absolute difference per channel on the 0 to 255 scale; b must be at least as large as a.
double meanError(const QImage& a, const QImage& b)
{
    double e = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            e += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return e / (3.0 * a.width() * a.height());
}

TEST(ColorFormat, PalettesHoldTheirColourCountAndStayClose)
{
    const QImage src = gradient();
    struct Row {
        int format;
        int colours;
        int bits;
        double maxError;
    } rows[] = {{1, 256, 8, 6}, {3, 16, 4, 25}};
    for (const Row& r : rows) {
        const PageRaster raster = colorformat::toRaster(src, r.format);
        EXPECT_EQ(raster.kind, PageRaster::Palette);
        EXPECT_EQ(raster.bits, r.bits);
        const QImage back = colorformat::toImage(raster);
        QSet<QRgb> used;
        for (int y = 0; y < back.height(); ++y)
            for (int x = 0; x < back.width(); ++x)
                used.insert(back.pixel(x, y));
        EXPECT_LE(used.size(), r.colours);
        // The lower bound catches a quantiser that wastes its palette: format 3 must use 9 to 16
        // colours, format 1 129 to 256.
        EXPECT_GT(used.size(), r.colours / 2) << "the quantiser uses its palette";
        EXPECT_LT(meanError(src, back), r.maxError) << "format " << r.format;
    }
}

TEST(ColorFormat, MonoDithersAndMonoBwThresholds)
{
    QImage grey(64, 64, QImage::Format_RGB32);
    grey.fill(qRgb(100, 100, 100));
    auto blackShare = [](const PageRaster& r) {
        int black = 0;
        const QImage img = colorformat::toImage(r);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                black += img.pixel(x, y) == qRgb(0, 0, 0);
        return black / double(img.width() * img.height());
    };
    // Dithering keeps the average brightness: grey 100 needs 100/255 = 39% white, so about 61%
    // black.
    EXPECT_NEAR(blackShare(colorformat::toRaster(grey, 5)), 1 - 100 / 255.0, 0.03);
    EXPECT_EQ(blackShare(colorformat::toRaster(grey, 6)), 1.0);
    // Grey 100 came out all black and 128 must be all white, which pins the threshold between
    // them.
    grey.fill(qRgb(128, 128, 128));
    EXPECT_EQ(blackShare(colorformat::toRaster(grey, 6)), 0.0);
    // A bilevel page (CCITT Group 4) thresholds formats 0..4 and keeps the dithering of format 5.
    grey.fill(qRgb(100, 100, 100));
    EXPECT_EQ(blackShare(colorformat::toRaster(grey, 1, true)), 1.0);
    // Dithered grey 100 gives about 0.61 black, while thresholding would give 1.0, so 0.7
    // separates the two.
    EXPECT_LT(blackShare(colorformat::toRaster(grey, 5, true)), 0.7);
}

TEST(ColorFormat, GreyLevelsAndTransparency)
{
    // The format needs an alpha channel, or the first pixel could not be transparent; qRgb makes
    // the others opaque.
    QImage img(4, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(0, 0, 0, 0));  // transparent: composed onto white
    img.setPixel(1, 0, qRgb(255, 255, 255));
    img.setPixel(2, 0, qRgb(0, 0, 0));
    img.setPixel(3, 0, qRgb(119, 119, 119));
    const QImage g16 = colorformat::toImage(colorformat::toRaster(img, 4));
    EXPECT_EQ(g16.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(g16.pixel(2, 0), qRgb(0, 0, 0));
    // Sixteen levels lie 255 / 15 = 17 apart and 7 x 17 = 119, so this grey must return unchanged.
    EXPECT_EQ(g16.pixel(3, 0), qRgb(119, 119, 119));  // 7 of 15 levels
    EXPECT_EQ(colorformat::toImage(colorformat::toRaster(img, 0)).pixel(0, 0), qRgb(255, 255, 255));
    // 7 and -1 lie just outside the accepted format numbers and must be refused, not mapped to a
    // neighbour.
    EXPECT_THROW(colorformat::toRaster(img, 7), VbError);
    EXPECT_THROW(colorformat::toRaster(img, -1), VbError);
}

}  // namespace
