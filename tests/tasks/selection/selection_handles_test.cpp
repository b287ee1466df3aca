/*
 * Checks how a selection rectangle becomes eight handles: corners 1 to 4, then midpoints 5 and 6
 * on the top and bottom edges and 7 and 8 on the left and right. Handles are stored results, so
 * after a change to SelectionRect subSetSelectionHandles has to run before handle(i) is read.
 */
#include "tasks/selection/SelectionOutline.h"
#include <gtest/gtest.h>

namespace {
SelectionOutline outline(int x1, int y1, int x2, int y2)
{
    SelectionOutline o;
    o.SelectionRect = {int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2)};
    o.subSetSelectionHandles();
    return o;
}
}

TEST(SelectionHandles, CornersAndTruncatedMidpoints)
{
    const SelectionOutline o = outline(10, 20, 27, 60);
    // The midpoint x is (10 + 27) / 2 = 18, with the half dropped.
    const int expected[8][2] = {{10, 20}, {27, 20}, {10, 60}, {27, 60}, {18, 20}, {18, 60}, {10, 40}, {27, 40}};
    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ(o.handle(i).x, expected[i - 1][0]) << i;
        EXPECT_EQ(o.handle(i).y, expected[i - 1][1]) << i;
        EXPECT_TRUE(o.handle(i).enabled) << i;
    }
}

TEST(SelectionHandles, MidpointsNeedSixteenPixelsPerSide)
{
    // 15 wide: no top and bottom midpoints; 16 high: side midpoints present.
    SelectionOutline o = outline(0, 0, 15, 16);
    EXPECT_FALSE(o.handle(5).enabled);
    EXPECT_FALSE(o.handle(6).enabled);
    EXPECT_TRUE(o.handle(7).enabled);
    EXPECT_TRUE(o.handle(8).enabled);
    // A side that becomes too short keeps its midpoints' old coordinates, only disabled.
    o.SelectionRect = {0, 0, 40, 5};
    o.subSetSelectionHandles();
    EXPECT_TRUE(o.handle(5).enabled);
    EXPECT_FALSE(o.handle(7).enabled);
    // 8 is (0 + 16) / 2 from the first rectangle; the new one would have given 2.
    EXPECT_EQ(o.handle(7).y, 8);
    EXPECT_EQ(o.handle(8).x, 15);
}

TEST(SelectionHandles, ReversedRectangleAndNegativeMidpointTruncateTowardZero)
{
    const SelectionOutline o = outline(30, 40, -5, -20);
    // Corners follow the order of the given points and aren't sorted, so handle 1 stays at the
    // larger x.
    EXPECT_EQ(o.handle(1).x, 30);
    EXPECT_EQ(o.handle(4).y, -20);
    EXPECT_EQ(o.handle(5).x, 12);  // 25 / 2
    EXPECT_EQ(o.handle(7).y, 10);
    const SelectionOutline n = outline(-1, -1, -30, -30);
    EXPECT_EQ(n.handle(5).x, -15);  // -31 / 2 toward zero
    EXPECT_EQ(n.handle(7).y, -15);
}

TEST(SelectionHandles, ZeroSizeOutlineHasOnlyCorners)
{
    SelectionOutline o = outline(7, 9, 7, 9);
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(o.handle(i).enabled);
    for (int i = 5; i <= 8; ++i)
        EXPECT_FALSE(o.handle(i).enabled);
    o.reset();
    // Unlike a zero-size outline, a reset one loses its corners too.
    EXPECT_FALSE(o.handle(1).enabled);
    EXPECT_EQ(o.SelectionRect.x1, 0);
}

TEST(SelectionHandles, ExtremeCoordinatesDoNotOverflow)
{
    const SelectionOutline o = outline(32767, -32768, 32767, 32767);
    EXPECT_EQ(o.handle(7).y, 0);  // (-32768 + 32767) / 2 toward zero
    // The height is 65535, more than int16_t holds, so the length test needs wider arithmetic.
    EXPECT_TRUE(o.handle(7).enabled);
    EXPECT_FALSE(o.handle(5).enabled);
}
