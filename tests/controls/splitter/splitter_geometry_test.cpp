/*
 * Does the splitter's arithmetic without a widget, with limits and position in percent and
 * rectangles in twips. The let methods clamp percentages, atPosition turns the stored percentage
 * into a bar rectangle, and dragMove goes the other way, from a pointer offset to a percentage.
 * The bar is passed in by the caller, so after a drag it can stand slightly off the stored
 * percentage until atPosition is used again.
 */
#include "controls/splitter/SplitterGeometry.h"
#include <gtest/gtest.h>

namespace {
// Sets the extent along the split direction to s and the other one to 3000 twips. Inner and outer
// sizes are equal here; a test that needs them apart changes them afterwards.
SplitterGeometry across(double s, int orientation = 0)
{
    SplitterGeometry g;
    g.Orientation = orientation;
    g.width = g.innerWidth = orientation == 0 ? s : 3000;
    g.height = g.innerHeight = orientation == 0 ? 3000 : s;
    return g;
}
}

TEST(SplitterGeometry, LetClampingTable)
{
    struct Case {
        const char* what;
        int min, max, pos;
        int value;
        int wantMin, wantMax, wantPos;
    };
    // Limits outside 0 to 100 do not go to the nearest end: 150 becomes 99 and -3 becomes 1,
    // although 100 and 0 are accepted as they are. Changing a limit leaves the position alone, so
    // 50 can end up outside 10 to 11.
    const Case cases[] = {
        // property, start limits/position, assigned value, expected limits/position
        {"pos", 10, 90, 50, 95, 10, 90, 90},  {"pos", 10, 90, 50, -5, 10, 90, 10},
        {"pos", 10, 90, 50, 33, 10, 90, 33},  {"max", 1, 90, 50, -3, 1, 1, 50},  // -3 -> 1, not below SplitterMin 1
        {"max", 10, 90, 50, -3, 10, 11, 50},                                     // -3 -> 1 < min -> min + 1
        {"max", 10, 90, 50, 150, 10, 99, 50}, {"max", 10, 90, 50, 100, 10, 100, 50},
        {"max", 0, 90, 50, 0, 0, 0, 50},      {"max", 10, 90, 50, 5, 10, 11, 50},
        {"min", 10, 90, 50, 95, 89, 90, 50},  {"min", 10, 90, 50, 150, 89, 90, 50},  // 150 -> 99 > max -> max - 1
        {"min", 10, 90, 50, -7, 1, 90, 50},   {"min", 10, 90, 50, 0, 0, 90, 50},
    };
    for (const Case& c : cases) {
        SplitterGeometry g;
        g.SplitterMin = c.min;
        g.SplitterMax = c.max;
        g.SplitterPosition = c.pos;
        const std::string w = c.what;
        if (w == "pos")
            g.letPosition(c.value);
        else if (w == "max")
            g.letMax(c.value);
        else
            g.letMin(c.value);
        EXPECT_EQ(g.SplitterMin, c.wantMin) << w << " " << c.value;
        EXPECT_EQ(g.SplitterMax, c.wantMax) << w << " " << c.value;
        EXPECT_EQ(g.SplitterPosition, c.wantPos) << w << " " << c.value;
    }
}

TEST(SplitterGeometry, BarAtPositionFloorsInTwips)
{
    // 9999 gives a product with a fraction, 3299.67, which rounding would turn into 3300.
    SplitterGeometry g = across(9999);
    g.letPosition(33);
    EXPECT_EQ(g.atPosition(), QRectF(3299, 0, 70, 3000));  // Int(9999 * 33 / 100) = 3299
    SplitterGeometry h = across(10000, 1);
    h.letPosition(25);
    EXPECT_EQ(h.atPosition(), QRectF(0, 2500, 3000, 70));
}

TEST(SplitterGeometry, DragTableOnTenThousandTwips)
{
    // Defaults: min 10, max 90; accepted p is 1001..8999. The bar stays at 5000; the pointer gives p.
    struct Case {
        // Twips from the bar's left edge, so p = 5000 + pointer, rounded half to even before it is
        // tested against the limits.
        double pointer;
        bool accepted;
        // The percentage is cut, not rounded: 8999 of 10000 gives 89. A refused move leaves the
        // default 50.
        int position;
    };
    const Case cases[] = {
        {-4000.0, false, 50},  // p = 1000 (the bound itself)
        {-3999.0, true, 10},   // p = 1001
        {3999.0, true, 89},    // p = 8999
        {4000.0, false, 50},   // p = 9000
        {-1667.0, true, 33},   // p = 3333 -> Int(100 / (10000 / 3333)) = 33
        {-4000.4, false, 50},  // p rounds to 1000
        {-3999.5, false, 50},  // 1000.5 rounds to even 1000: refused
        {-3998.5, true, 10},   // 1001.5 rounds to even 1002
    };
    for (const Case& c : cases) {
        SplitterGeometry g = across(10000);
        const QRectF bar(5000, 0, 70, 3000);
        QRectF ghost(5000, 0, 70, 3000);
        const bool ok = g.dragMove(bar, c.pointer, ghost);
        EXPECT_EQ(ok, c.accepted) << c.pointer;
        EXPECT_EQ(g.SplitterPosition, c.position) << c.pointer;
        if (ok)
            EXPECT_DOUBLE_EQ(ghost.left(), 5000 + c.pointer);  // the unrounded edge
        else
            EXPECT_EQ(ghost, bar);
    }
}

TEST(SplitterGeometry, ReleaseAt3333KeepsBarUntilNextPlacement)
{
    SplitterGeometry g = across(10000);
    QRectF ghost;
    // p = 3333 is stored as 33 percent, which stands for 3300, so the 33 twips left over are lost
    // at the next placement.
    ASSERT_TRUE(g.dragMove(QRectF(5000, 0, 70, 3000), -1667, ghost));
    EXPECT_EQ(g.SplitterPosition, 33);
    EXPECT_DOUBLE_EQ(ghost.left(), 3333);           // the bar takes this on release
    EXPECT_DOUBLE_EQ(g.atPosition().left(), 3300);  // the next resize places it here
}

TEST(SplitterGeometry, PanesAroundTheBar)
{
    SplitterGeometry g = across(10000);
    g.height = 3000;
    // Made 30 twips smaller than the outer height to show which one each pane takes: the first
    // 3000, the second 2970.
    g.innerHeight = 2970;
    const QRectF bar(3300, 0, 70, 3000);
    EXPECT_EQ(g.firstPane(bar), QRectF(0, 0, 3300, 3000));  // outer height
    EXPECT_EQ(g.secondPane(bar), QRectF(3370, 0, 10000 - 3370, 2970));
    SplitterGeometry h = across(6000, 1);
    const QRectF hbar(0, 1500, 3000, 70);
    EXPECT_EQ(h.firstPane(hbar), QRectF(0, 0, 3000, 1500));
    // The second pane starts behind the bar, at 1500 + 70, and takes the remaining 4430 twips.
    EXPECT_EQ(h.secondPane(hbar), QRectF(0, 1570, 3000, 6000 - 1570));
}
