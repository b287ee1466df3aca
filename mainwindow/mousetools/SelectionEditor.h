#pragma once
// The selection outline drawn over an imaging control: drawing and clearing the outline and its grab
// handles on the control's overlay, and the outline's reaction to the host's mouse events (draw,
// resize by a handle, move). The geometry is SelectionOutline's; the state, the mouse mode and the
// pointer belong to the host, which hands them in. Every shape is removed by drawing it again, so the
// overlay always shows exactly the outline of state 2 to 5 and the handles of state 3.
#include <Qt>
#include <cstdint>
#include <functional>

class ImgView;
class SelectionOutline;

class SelectionEditor {
public:
    SelectionEditor(SelectionOutline& outline, ImgView& view, int16_t& intSelectionState, int32_t& lngMouseMode);

    // The pointer shape the editor asks for (the host shows it).
    std::function<void(Qt::CursorShape)> setPointer;

    void subSetSelectionHandles();
    // Toggles the handles (drawn in mouse mode 2 only); twice in a row leaves the view as it was.
    void subDrawSelectionHandles();
    // Removes handles and outline, then state 0, rectangle 0 and every handle disabled.
    void subClearSelection();
    // Toggles the outline at the current corners (x2 + 1, y2 + 1 as the far corner), in mouse mode 2.
    void drawOutline();

    // The outline's part of the host's mouse events, X and Y in view pixels.
    void mouseDown(int X, int Y);
    void mouseMove(int X, int Y);
    void mouseUp();

    // What the pointer is over in state 3: 0 nothing, 1..8 a handle, 9 inside.
    int16_t intSelectionHit = 0;
    int16_t intGrabOffsetX = 0;
    int16_t intGrabOffsetY = 0;

    // The hit rule of state 3 for a point, without side effects.
    int hitTest(int X, int Y) const;
    // The pointer for a hit.
    Qt::CursorShape pointerFor(int hit) const;
    static constexpr int kHandleReach = 3;  // a handle is hit closer than this on both axes

private:
    void pointer(Qt::CursorShape s)
    {
        if (setPointer)
            setPointer(s);
    }

    SelectionOutline& m_outline;
    ImgView& m_view;
    int16_t& m_state;
    int32_t& m_mode;
};
