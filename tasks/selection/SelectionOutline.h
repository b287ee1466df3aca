#pragma once
// The selection outline's geometry: the rectangle a user drew over a displayed image and its eight grab
// handles, in view pixels. Shared by the preview's mouse tools, the task editor and the region picker.
#include <array>
#include <cstddef>
#include <cstdint>

// Where a mouse drag on a view started (x1, y1) and ended (x2, y2), in view pixels, in the order dragged.
struct ViewPoints {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct SelectionRectangle {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // where the drag started and ended; not ordered
};

struct SelectionHandle {
    int16_t x = 0, y = 0;
    bool enabled = false;
};

class SelectionOutline {
public:
    SelectionRectangle SelectionRect;
    // Handles 1 to 8 at [0] to [7]: the four corners (x1,y1), (x2,y1), (x1,y2), (x2,y2), the midpoints of
    // the sides at y1 and y2, then those of the sides at x1 and x2.
    std::array<SelectionHandle, 8> SelectionHandles{};

    // Recomputes the handles from SelectionRect. A side shorter than 16 pixels disables its two midpoint
    // handles and leaves their coordinates as they were.
    void subSetSelectionHandles();
    // Handle n, 1 to 8.
    const SelectionHandle& handle(int n) const { return SelectionHandles[size_t(n - 1)]; }
    // All handles disabled and the rectangle at 0, 0, 0, 0.
    void reset();

    static constexpr int kMidpointMinimum = 16;
};
