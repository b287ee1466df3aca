/*
 * Derives the eight grab handles from the dragged rectangle. Nothing updates them by itself, so a
 * caller that changes SelectionRect has to recompute them.
 */
#include "tasks/selection/SelectionOutline.h"
#include <cstdlib>

void SelectionOutline::subSetSelectionHandles()
{
    // Widened to int, so sums and differences of two 16-bit corners cannot overflow.
    const int x1 = SelectionRect.x1, y1 = SelectionRect.y1, x2 = SelectionRect.x2, y2 = SelectionRect.y2;
    // Integer division truncates toward zero, as the midpoints must; the mean of two 16-bit values fits.
    const auto m = int16_t((x1 + x2) / 2), n = int16_t((y1 + y2) / 2);
    auto set = [&](int i, int x, int y) {
        SelectionHandles[size_t(i - 1)].x = int16_t(x);
        SelectionHandles[size_t(i - 1)].y = int16_t(y);
        SelectionHandles[size_t(i - 1)].enabled = true;
    };
    set(1, x1, y1);
    set(2, x2, y1);
    set(3, x1, y2);
    set(4, x2, y2);
    // Taken without sign because a drag may run right to left: x1 = 40 and x2 = 20 give a width of
    // 20 and a midpoint of 30, while 40 and 30 give 10 and switch handles 5 and 6 off.
    if (std::abs(x2 - x1) >= kMidpointMinimum) {
        set(5, m, y1);
        set(6, m, y2);
    } else {
        SelectionHandles[4].enabled = SelectionHandles[5].enabled = false;
    }
    if (std::abs(y2 - y1) >= kMidpointMinimum) {
        set(7, x1, n);
        set(8, x2, n);
    } else {
        SelectionHandles[6].enabled = SelectionHandles[7].enabled = false;
    }
}

void SelectionOutline::reset()
{
    SelectionRect = {};
    // Coordinates stay as they were; the flag alone takes a handle out of use.
    for (SelectionHandle& h : SelectionHandles)
        h.enabled = false;
}
