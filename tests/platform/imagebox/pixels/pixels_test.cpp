/*
 * Runs the pixel operations of ImageCore on small pictures in plain colours, where the right
 * answer can be worked out by hand. A picture goes in through setImage, settings such as the back
 * colour or a marked region follow, then the operation runs, and its result is read back through
 * imageSize and pixels. Later steps in a test often build on the picture that the earlier ones
 * left, so their order matters. Refused calls are caught by errorOf, which gives the error number
 * to compare.
 */
#include "platform/imagebox/control/ImageCore.h"
#include "core/OleColor.h"
#include "tests/support/ErrorOf.h"
#include <gtest/gtest.h>

namespace {
QImage filled(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}
}

// Right and bottom are not part of the crop, so the size is r - l by b - t: 110 - (-10) = 120 by
// 90 - (-10) = 100 in the first case. Negative or oversized edges are allowed and widen the
// canvas.
TEST(ImgPixels, CropRectIsExclusiveAndFillsOutsideWithBackColor)
{
    struct Case {
        int l, t, r, b, w, h;
    } cases[] = {
        {-10, -10, 110, 90, 120, 100},   // canvas 10 on every side
        {-20, -20, 120, 100, 140, 120},  // colour frame 20
        {10, 20, 60, 50, 50, 30},        // plain crop inside
    };
    for (const Case& c : cases) {
        ImageCore box;
        box.setImage(filled(100, 80, Qt::red));
        box.ImgBackColor = ole::rgb(0, 0, 255);
        box.ImgCropRect(c.l, c.t, c.r, c.b);
        ASSERT_EQ(box.imageSize(), QSize(c.w, c.h));
        const QImage& img = box.pixels();
        // In these cases a negative left edge comes with a negative top, so pixel (0, 0) lies in
        // the added border. The middle is picture in all of them.
        const bool cornerOutside = c.l < 0;
        EXPECT_EQ(img.pixelColor(0, 0), cornerOutside ? QColor(Qt::blue) : QColor(Qt::red));
        EXPECT_EQ(img.pixelColor(c.w / 2, c.h / 2), QColor(Qt::red));
    }
}

TEST(ImgPixels, BadSizesRaiseAndKeepTheImage)
{
    ImageCore box;
    box.setImage(filled(100, 80, Qt::red));
    // Left equals right, which makes the width zero.
    EXPECT_EQ(errorOf([&] { box.ImgCropRect(10, 10, 10, 50); }), vb::errInvalidPropertyValue);
    EXPECT_EQ(errorOf([&] { box.ImgResizePixels(0, 10); }), vb::errInvalidPropertyValue);
    EXPECT_EQ(errorOf([&] { box.ImgResizePixels(-5, 10); }), vb::errInvalidPropertyValue);
    // Ten thousand million pixels, about 40 GB at four bytes each. The size is valid in itself,
    // hence the different error.
    EXPECT_EQ(errorOf([&] { box.ImgResizePixels(100000, 100000); }), vb::errOutOfMemory);
    // The width of 4,000,000,000 does not fit a 32-bit int. Wrapped around it would be negative
    // and give the error for a bad value instead.
    EXPECT_EQ(errorOf([&] { box.ImgCropRect(-2000000000, 0, 2000000000, 80); }), vb::errOutOfMemory);
    EXPECT_EQ(errorOf([&] { box.ImgScale(0); }), vb::errInvalidPropertyValue);
    // 30000 percent makes 30000 x 24000 pixels, close to 2.9 GB.
    EXPECT_EQ(errorOf([&] { box.ImgScale(30000); }), vb::errOutOfMemory);
    // None of the refused calls may have touched the picture, not even in part.
    EXPECT_EQ(box.imageSize(), QSize(100, 80));
    EXPECT_FALSE(box.pixels().isNull());
}

TEST(ImgPixels, RotateFlipScale)
{
    QImage img = filled(4, 2, Qt::white);
    // One marked pixel is followed through all the steps, so a wrong direction shows at once.
    img.setPixelColor(3, 0, Qt::red);  // top-right
    ImageCore box;
    box.setImage(img);
    box.ImgRotate(90);  // counter-clockwise: top-right goes to top-left
    ASSERT_EQ(box.imageSize(), QSize(2, 4));
    EXPECT_EQ(box.pixels().pixelColor(0, 0), QColor(Qt::red));
    // Direction 0 mirrors left-right, taking the red pixel from (0, 0) to (1, 0). Direction 1
    // below mirrors top-bottom, taking it on to (1, 3).
    box.ImgFlip(0);
    EXPECT_EQ(box.pixels().pixelColor(1, 0), QColor(Qt::red));
    box.ImgFlip(1);
    EXPECT_EQ(box.pixels().pixelColor(1, 3), QColor(Qt::red));
    box.ImgScale(250);
    EXPECT_EQ(box.imageSize(), QSize(5, 10));

    ImageCore r;
    r.setImage(filled(100, 50, Qt::green));
    r.ImgBackColor = ole::rgb(0, 0, 0);
    // The canvas grows to hold the tilted picture: (100 + 50) x 0.7071 is about 106 each way. Its
    // corners are then outside the picture and take the back colour, while (53, 53) is the centre.
    r.ImgRotate(45);
    EXPECT_EQ(r.imageSize(), QSize(106, 106));
    EXPECT_EQ(r.pixels().pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(r.pixels().pixelColor(53, 53), QColor(Qt::green));
}

TEST(ImgPixels, BlurAndSharpenWorkAroundEdgesOnly)
{
    // A single step from black to grey between columns 19 and 20. Columns 2 and 37 are far from it
    // but near the border, so they also show that nothing dark or light bleeds in from outside the
    // picture.
    QImage img = filled(40, 40, Qt::black);
    for (int y = 0; y < 40; ++y)
        for (int x = 20; x < 40; ++x)
            img.setPixelColor(x, y, QColor(200, 200, 200));
    ImageCore blur;
    blur.setImage(img);
    blur.ImgBlur(3);
    EXPECT_EQ(blur.pixels().pixelColor(2, 20), QColor(Qt::black));
    EXPECT_EQ(blur.pixels().pixelColor(37, 20), QColor(200, 200, 200));
    const int mid = blur.pixels().pixelColor(20, 20).red();
    EXPECT_GT(mid, 20);
    EXPECT_LT(mid, 180);

    ImageCore sharp;
    // 100 against 150 leaves room on both sides. With black or white the overshoot at the edge
    // would be cut off and could not be measured.
    QImage grey = filled(40, 40, QColor(100, 100, 100));
    for (int y = 0; y < 40; ++y)
        for (int x = 20; x < 40; ++x)
            grey.setPixelColor(x, y, QColor(150, 150, 150));
    sharp.setImage(grey);
    sharp.ImgSharpen(4);
    EXPECT_LT(sharp.pixels().pixelColor(19, 10).red(), 100);  // dark side darker at the edge
    EXPECT_GT(sharp.pixels().pixelColor(20, 10).red(), 150);  // light side lighter
    EXPECT_EQ(sharp.pixels().pixelColor(5, 10).red(), 100);   // flat areas unchanged
}

TEST(ImgPixels, ContrastAndBrightnessChangeOnlyTheChosenChannels)
{
    ImageCore box;
    box.setImage(filled(4, 4, QColor(200, 200, 200)));
    // The flags stand for red, green and blue. Green is off here and must keep exactly 200.
    box.ImgContrast(100, true, false, true);
    const QColor c = box.pixels().pixelColor(1, 1);
    EXPECT_GT(c.red(), 200);
    EXPECT_EQ(c.green(), 200);
    EXPECT_GT(c.blue(), 200);
    box.ImgBrightness(50, true, true, true);  // 50 leaves the image as it is
    EXPECT_EQ(box.pixels().pixelColor(1, 1), c);
    box.ImgNegative();
    // Green is still the original 200, so its negative is 255 - 200 = 55.
    EXPECT_EQ(box.pixels().pixelColor(1, 1).green(), 55);
}

TEST(ImgPixels, CropToSelection)
{
    ImageCore box;
    box.setImage(filled(100, 80, Qt::red));
    EXPECT_EQ(errorOf([&] { box.ImgCropToSelection(); }), vb::errInvalidProcedureCall);
    // The corners are sorted first: 60 - 10 = 50 wide and 50 - 20 = 30 high. The crop also clears
    // the mark, since its coordinates belong to the old picture.
    box.ImgSelectRectangle(60, 50, 10, 20);  // corners in any order
    box.ImgCropToSelection();
    EXPECT_EQ(box.imageSize(), QSize(50, 30));
    EXPECT_EQ(box.selectionShape(), ImgPixels::NoSelection);

    box.ImgBackColor = ole::rgb(0, 255, 0);
    // A crop can only be a rectangle, so the corners outside the ellipse are filled with the back
    // colour.
    box.ImgSelectEllipse(0, 0, 50, 30);
    box.ImgCropToSelection();
    EXPECT_EQ(box.pixels().pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(box.pixels().pixelColor(25, 15), QColor(Qt::red));
}

TEST(ImgPixels, RedEyeOnlyInsideTheMarkedRegion)
{
    ImageCore box;
    box.setImage(filled(20, 20, QColor(220, 30, 30)));
    // The whole picture is red enough to be corrected, so only the mark can explain why x = 15
    // keeps its 220.
    box.ImgSelectRectangle(0, 0, 10, 20);
    box.ImgRedEyeCorrect();
    EXPECT_LT(box.pixels().pixelColor(5, 5).red(), 100);
    EXPECT_EQ(box.pixels().pixelColor(15, 5).red(), 220);
}
