/*
 * Pins down where the frame layout merges its border pieces and where text lands on an image, in
 * exact pixels. A recording target takes the place of a real image: the layout reads its size, may
 * crop it, then sets positions and merges, and the tests compare the lists left behind. Stock
 * picture sizes are checked too, because the expected positions are worked out from them.
 */
#include "tasks/frames/FramePlacement.h"
#include "platform/imagebox/control/ImageCore.h"
#include "core/VbError.h"
#include <gtest/gtest.h>

namespace {
// Records what the frame layout does instead of merging.
class Recorder : public FrameTarget {
public:
    Recorder(int width_, int height_) : w(width_), h(height_) {}
    int width() const override { return w; }
    int height() const override { return h; }
    void cropRect(int32_t l, int32_t t, int32_t r, int32_t b) override
    {
        crops.push_back({l, t, r, b});
        // The new size counts at once, so a layout that reads the width after growing the canvas
        // gets the grown one: -21 to 119 makes 140.
        w = r - l;
        h = b - t;
    }
    void setMergePlacement(int p) override { placement = p; }
    void setMergeX(int32_t v) override { x = v; }
    void setMergeY(int32_t v) override { y = v; }
    // Position and bitmap arrive in separate calls, so each entry pairs a piece with the last x
    // and y set; -999 in the list means a piece was merged before it was placed.
    void mergeBitmap(const QImage& piece) override { merges.push_back({x, y, piece.width(), piece.height()}); }
    int w, h, x = -999, y = -999, placement = -1;
    std::vector<std::array<int, 4>> crops;
    std::vector<std::array<int, 4>> merges;  // x, y, piece width, piece height
    std::vector<int> xsAt(int row, int pw = -1) const
    {
        std::vector<int> out;
        for (const auto& m : merges)
            if (m[1] == row && (pw < 0 || m[2] == pw))
                out.push_back(m[0]);
        return out;
    }
    std::vector<int> ysAtX(int col) const
    {
        std::vector<int> out;
        for (const auto& m : merges)
            if (m[0] == col)
                out.push_back(m[1]);
        return out;
    }
};
}

TEST(FrameLayout, Preset2On100x80)
{
    Recorder r(100, 80);
    layImageFrame(r, borderPreset(2), 0, false, nullptr);
    EXPECT_TRUE(r.crops.empty());
    EXPECT_EQ(r.placement, 1);
    // Corners are 23 wide and middles 18, so middles start at 23 and step by 18. The last one, at
    // 95, runs past the start of the right corner at 100 - 23 = 77, so that corner has to be
    // merged after them to cover the overlap.
    EXPECT_EQ(r.xsAt(0), (std::vector<int>{0, 23, 41, 59, 77, 95, 77}));
    EXPECT_EQ(r.ysAtX(79), (std::vector<int>{21, 33, 45, 57, 69}));  // right side pieces at 100 - 21
    EXPECT_EQ(r.xsAt(59), (std::vector<int>{0, 23, 41, 59, 77, 95, 77}));
    EXPECT_EQ(r.merges.size(), 7u + 10u + 7u);
}

TEST(FrameLayout, Preset2WithCanvasGrowth)
{
    Recorder r(100, 80);
    layImageFrame(r, borderPreset(2), 1, false, nullptr);
    ASSERT_EQ(r.crops.size(), 1u);
    // The border is 21 thick, so the canvas grows by 21 on all four sides, to 140 x 120, and
    // pieces are then placed from 0 on the grown canvas.
    EXPECT_EQ(r.crops[0], (std::array<int, 4>{-21, -21, 119, 99}));
    EXPECT_EQ(r.xsAt(0).back(), 140 - 23);
    EXPECT_EQ(r.xsAt(120 - 21).front(), 0);
}

TEST(FrameLayout, Preset4CornerPiecesAndTinyImage)
{
    Recorder r(300, 200);
    layImageFrame(r, borderPreset(4), 0, true, &cornerExtras());
    // The extra bottom piece is 27 high and starts at 185 - 27 = 158; it comes after the side
    // piece at 178, which it partly covers.
    std::vector<int> left = r.ysAtX(0);
    // top corner 0, extra top piece 15, sides from 42 by 34, extra bottom piece 158, bottom row 185
    EXPECT_EQ(left, (std::vector<int>{0, 15, 42, 76, 110, 144, 178, 158, 185}));
    EXPECT_EQ(r.xsAt(158), (std::vector<int>{0, 300 - 18}));

    Recorder tiny(10, 10);
    layImageFrame(tiny, borderPreset(2), 0, false, nullptr);
    // no middle and no side pieces: just the four corners
    EXPECT_EQ(tiny.merges, (std::vector<std::array<int, 4>>{
                               {0, 0, 23, 21}, {-13, 0, 23, 21}, {0, -11, 23, 21}, {-13, -11, 23, 21}}));
}

TEST(FrameLayout, EmptyPieceRaisesBeforeAnything)
{
    BorderSet s = borderPreset(2);
    s.left = QImage();
    Recorder r(100, 80);
    try {
        // Canvas growth is switched on so that a late check would leave a crop behind; the empty
        // lists below show the pieces are checked first.
        layImageFrame(r, s, 1, false, nullptr);
        FAIL();
    } catch (const VbError& e) {
        // A task replay skips just one step on error 13, so a missing piece must report another
        // number.
        EXPECT_NE(e.number(), 13);
    }
    EXPECT_TRUE(r.crops.empty());
    EXPECT_TRUE(r.merges.empty());
    EXPECT_THROW(borderPreset(16), VbError);
}

TEST(FrameLayout, StockPiecesHaveTheTableSizes)
{
    const QSize corners[8] = {{72, 54}, {57, 42}, {23, 21}, {42, 28}, {45, 15}, {30, 45}, {21, 21}, {70, 35}};
    const QSize middles[8] = {{144, 54}, {40, 42}, {18, 21}, {24, 28}, {31, 15}, {18, 45}, {16, 21}, {40, 35}};
    const QSize sides[8] = {{56, 170}, {42, 39}, {21, 12}, {30, 31}, {18, 34}, {11, 18}, {21, 16}, {35, 40}};
    for (int i = 0; i < 16; ++i) {
        const BorderSet& s = borderPreset(i);
        const bool wide = i == 13 || i == 14;
        EXPECT_EQ(s.topLeft.size(), i < 8 ? corners[i] : QSize(18, 12)) << i;
        EXPECT_EQ(s.topMiddle.size(), i < 8 ? middles[i] : wide ? QSize(18, 12) : QSize(9, 12)) << i;
        EXPECT_EQ(s.left.size(), i < 8 ? sides[i] : wide ? QSize(12, 18) : QSize(12, 9)) << i;
        EXPECT_EQ(s.right.size(), s.left.size());
        for (const QImage* p : {&s.topLeft, &s.topMiddle, &s.topRight, &s.left, &s.right, &s.bottomLeft,
                                &s.bottomMiddle, &s.bottomRight}) {
            ASSERT_FALSE(p->isNull());
            EXPECT_GT(p->pixelColor(p->width() / 2, p->height() / 2).alpha(), 0);
        }
    }
    // Set 5 is not symmetric: the top right corner is 17 wide against 30 on the left, and the
    // bottom is 19 high against 45 on top, so one corner's size can't serve for the others.
    EXPECT_EQ(borderPreset(5).topRight.size(), QSize(17, 45));
    EXPECT_EQ(borderPreset(5).bottomLeft.size(), QSize(30, 19));
    EXPECT_EQ(borderPreset(5).bottomMiddle.size(), QSize(18, 19));
    EXPECT_EQ(cornerExtras().rightBottom.size(), QSize(18, 27));
    for (int m = 0; m < 8; ++m) {
        const QImage& mask = maskPicture(m);
        ASSERT_FALSE(mask.isNull());
        EXPECT_EQ(mask.pixelColor(0, 0), QColor(Qt::white)) << m;
        EXPECT_EQ(mask.pixelColor(200, 150), QColor(Qt::black)) << m;
    }
}

TEST(TextPosition, Table)
{
    // Places 0 to 8 run row by row through a 3 x 3 grid. For horizontal text, x is the left edge,
    // middle or right edge as align goes 0, 1, 2. Vertical text extends tw down the page and x is
    // the right edge of a column th wide, so place 0 gives 20.
    struct Case {
        int orient, place, w, h, tw, th, align, x, y;
    } cases[] = {
        {0, 4, 640, 480, 101, 20, 0, 270, 230},                                          // 269.5 rounds to the even 270
        {0, 4, 640, 480, 101, 20, 1, 320, 230}, {0, 4, 640, 480, 101, 20, 2, 370, 230},  // 370.5 rounds to 370
        {0, 0, 640, 480, 101, 20, 1, 50, 0},                                             // 50.5 rounds to 50
        {0, 2, 641, 480, 101, 20, 1, 590, 0},                                            // 590.5 rounds to 590
        {0, 8, 640, 480, 101, 20, 2, 640, 460}, {0, 6, 640, 480, 101, 20, 0, 0, 460},
        {0, 5, 640, 481, 101, 20, 0, 539, 230},                                       // 230.5 rounds to 230
        {1, 8, 640, 480, 101, 20, 0, 640, 379}, {1, 0, 640, 480, 101, 20, 2, 20, 0},  // vertical ignores the alignment
        {1, 4, 640, 480, 101, 21, 0, 330, 190},                                       // 330.5 -> 330, 189.5 -> 190
    };
    for (const Case& c : cases) {
        int32_t x = -1, y = -1;
        textPosition(uint8_t(c.orient), int16_t(c.place), c.w, c.h, c.tw, c.th, c.align, x, y);
        EXPECT_EQ(x, c.x) << c.orient << "/" << c.place << "/" << c.align;
        EXPECT_EQ(y, c.y) << c.orient << "/" << c.place << "/" << c.align;
    }
    for (int16_t p : {9, 12, -1}) {
        int32_t x = 7, y = 8;
        // A place outside the grid writes neither output, so coordinates the caller already holds
        // survive.
        textPosition(0, p, 640, 480, 101, 20, 0, x, y);
        EXPECT_EQ(x, 7);
        EXPECT_EQ(y, 8);
    }
}

TEST(TextPosition, MeasuresWithTheBoxFont)
{
    ImageCore box;
    QImage img(640, 480, QImage::Format_RGB32);
    box.setImage(img);
    box.ImgFont.Size = 30;
    const QString t = QStringLiteral("Centre");
    int32_t x = 0, y = 0;
    subGetTextPosition(0, 4, box, t, x, y);
    // The box's own measurements supply the expected values, so they hold for whatever font is
    // installed; one pixel allows for rounding.
    EXPECT_NEAR(x, (640 - box.ImgTextWidth(t)) / 2, 1);
    EXPECT_NEAR(y, (480 - box.ImgTextHeight(t)) / 2, 1);
}
