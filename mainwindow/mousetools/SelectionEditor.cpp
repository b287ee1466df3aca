/*
 * Moves the selection outline through its states: 1 waits for a press, 2 pulls up a new outline, 3
 * rests with handles shown, 4 drags a handle and 5 moves the whole. Drawing a rectangle a second
 * time removes it from the overlay, so each change of coordinates stands between a draw with the
 * old values and one with the new. State and mode are references shared with the owner. The
 * corners are not kept in order: x2 may be smaller than x1.
 */
#include "mainwindow/mousetools/SelectionEditor.h"
#include "platform/imagebox/view/ImgView.h"
#include "tasks/selection/SelectionOutline.h"
#include <algorithm>
#include <cstdlib>

SelectionEditor::SelectionEditor(SelectionOutline& outline, ImgView& view, int16_t& intSelectionState,
                                 int32_t& lngMouseMode)
    : m_outline(outline), m_view(view), m_state(intSelectionState), m_mode(lngMouseMode)
{}

void SelectionEditor::subSetSelectionHandles() { m_outline.subSetSelectionHandles(); }

// Serves both to show and to remove the handles, since a second call takes the first one's squares
// away. A handle at x = 10 gets two nested squares, from 9 to 12 and from 8 to 13. The view's draw
// style is put back at the end.
void SelectionEditor::subDrawSelectionHandles()
{
    const int32_t saved = m_view.ImgDrawStyle;
    m_view.ImgDrawStyle = 0;
    if (m_mode == 2) {
        for (const SelectionHandle& h : m_outline.SelectionHandles) {
            if (!h.enabled)
                continue;
            m_view.ImgDrawRectangle(h.x - 1, h.y - 1, h.x + 2, h.y + 2);
            m_view.ImgDrawRectangle(h.x - 2, h.y - 2, h.x + 3, h.y + 3);
        }
    }
    m_view.ImgDrawStyle = saved;
}

void SelectionEditor::drawOutline()
{
    // In other modes states and coordinates still change, but nothing is drawn.
    if (m_mode != 2)
        return;
    const SelectionRectangle& r = m_outline.SelectionRect;
    // The 1 added to the far corner gives even a zero-size outline an extent: a press at 5 draws
    // from 5 to 6.
    m_view.ImgDrawRectangle(r.x1, r.y1, r.x2 + 1, r.y2 + 1);
}

void SelectionEditor::subClearSelection()
{
    // Only shapes that are on the overlay are drawn again (which removes them): a selection that was
    // never drawn, or whose overlay went with a new image, leaves nothing behind.
    auto removeIfShown = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
        for (const ImgView::OverlayRect& o : m_view.overlay()) {
            if (o.left == std::min(l, r) && o.top == std::min(t, b) && o.right == std::max(l, r)
                && o.bottom == std::max(t, b)) {
                // Drawing changes the overlay that the loop is walking through, so the search has
                // to end right here.
                m_view.ImgDrawRectangle(l, t, r, b);
                return;
            }
        }
    };
    const int32_t saved = m_view.ImgDrawStyle;
    m_view.ImgDrawStyle = 0;
    for (const SelectionHandle& h : m_outline.SelectionHandles) {
        if (!h.enabled)
            continue;
        removeIfShown(h.x - 1, h.y - 1, h.x + 2, h.y + 2);
        removeIfShown(h.x - 2, h.y - 2, h.x + 3, h.y + 3);
    }
    m_view.ImgDrawStyle = saved;
    const SelectionRectangle& r = m_outline.SelectionRect;
    // Before state 2 no outline has been drawn. The corners may be reversed: x1 = 50 and x2 = 20
    // are looked up as left 21, right 50.
    if (m_state >= 2)
        removeIfShown(r.x1, r.y1, r.x2 + 1, r.y2 + 1);
    // State and coordinates are reset last, because the removals above still need them.
    m_state = 0;
    m_outline.reset();
}

// Returns 1 to 8 for a handle, 9 for the inside and 0 for neither. Handles are tested first, so
// they win over the inside where both apply.
int SelectionEditor::hitTest(int X, int Y) const
{
    int hit = 0;
    for (int i = 1; i <= 8; ++i) {
        const SelectionHandle& h = m_outline.handle(i);
        if (h.enabled && std::abs(h.x - X) < kHandleReach && std::abs(h.y - Y) < kHandleReach)
            hit = i;  // a later handle wins
    }
    if (hit != 0)
        return hit;
    const SelectionRectangle& r = m_outline.SelectionRect;
    // The first corner counts as inside and the second does not: from 10 to 20 the hits are 10 to
    // 19, from 20 to 10 they are 11 to 20. Equal corners give no hit, so an outline without width
    // or height cannot be grabbed by its inside.
    auto between = [](int v, int a, int b) { return a < b ? (a <= v && v < b) : (b < a && b < v && v <= a); };
    return between(X, r.x1, r.x2) && between(Y, r.y1, r.y2) ? 9 : 0;
}

Qt::CursorShape SelectionEditor::pointerFor(int hit) const
{
    const SelectionRectangle& r = m_outline.SelectionRect;
    const bool forward = r.x2 > r.x1 && r.y2 > r.y1;
    // The pairs match the coordinates mouseMove changes: 1 and 4 are opposite corners, as are 2
    // and 3, while 5 and 6 move y alone and 7 and 8 move x alone.
    switch (hit) {
    case 1:
    case 4: return forward ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    case 2:
    case 3: return forward ? Qt::SizeBDiagCursor : Qt::SizeFDiagCursor;
    case 5:
    case 6: return Qt::SizeVerCursor;
    case 7:
    case 8: return Qt::SizeHorCursor;
    case 9: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

void SelectionEditor::mouseDown(int X, int Y)
{
    SelectionRectangle& r = m_outline.SelectionRect;
    switch (m_state) {
    case 0:
        r.x1 = 0;
        r.y1 = 0;
        break;
    case 1:
        r.x1 = r.x2 = int16_t(X);
        r.y1 = r.y2 = int16_t(Y);
        m_state = 2;
        // The zero-size outline at the press point, so that the first move's erase has something to remove.
        drawOutline();
        break;
    case 3:
        // Takes the handles off the overlay while their positions still match what was drawn;
        // mouseUp draws them at the new places.
        subDrawSelectionHandles();
        // The hit is the one stored by the last move in state 3; it is not tested again here. With
        // a hit of 0 state 4 is entered too, but its moves change no coordinate.
        if (intSelectionHit == 9) {
            m_state = 5;
            intGrabOffsetX = int16_t(X - r.x1);
            intGrabOffsetY = int16_t(Y - r.y1);
            pointer(Qt::SizeAllCursor);
        } else {
            m_state = 4;
        }
        break;
    default: break;
    }
}

void SelectionEditor::mouseMove(int X, int Y)
{
    SelectionRectangle& r = m_outline.SelectionRect;
    switch (m_state) {
    case 1: pointer(Qt::CrossCursor); break;
    case 2:
        pointer(Qt::CrossCursor);
        // Removes the outline at its old place. It has to come before the coordinates change, or
        // the old rectangle would stay on the overlay.
        drawOutline();
        r.x2 = int16_t(X);
        r.y2 = int16_t(Y);
        drawOutline();
        break;
    case 3:
        intSelectionHit = int16_t(hitTest(X, Y));
        pointer(pointerFor(intSelectionHit));
        break;
    case 4:
        drawOutline();
        // Only the coordinates belonging to the grabbed handle change. Dragging it past the
        // opposite side simply reverses the corners.
        switch (intSelectionHit) {
        case 1:
            r.x1 = int16_t(X);
            r.y1 = int16_t(Y);
            break;
        case 2:
            r.x2 = int16_t(X);
            r.y1 = int16_t(Y);
            break;
        case 3:
            r.x1 = int16_t(X);
            r.y2 = int16_t(Y);
            break;
        case 4:
            r.x2 = int16_t(X);
            r.y2 = int16_t(Y);
            break;
        case 5: r.y1 = int16_t(Y); break;
        case 6: r.y2 = int16_t(Y); break;
        case 7: r.x1 = int16_t(X); break;
        case 8: r.x2 = int16_t(X); break;
        default: break;
        }
        drawOutline();
        break;
    case 5: {
        drawOutline();
        // The size is taken before x1 and y1 change, so it survives the move. With x1 = 100, x2 =
        // 180 and a grab offset of 30, a move to X = 150 gives x1 = 120 and x2 = 200.
        const int w = r.x2 - r.x1, h = r.y2 - r.y1;
        r.x1 = int16_t(X - intGrabOffsetX);
        r.x2 = int16_t(r.x1 + w);
        r.y1 = int16_t(Y - intGrabOffsetY);
        r.y2 = int16_t(r.y1 + h);
        drawOutline();
        break;
    }
    default: break;
    }
}

void SelectionEditor::mouseUp()
{
    // Only a running drag ends in state 3; a release in another state changes nothing. The handles
    // are placed anew before they are drawn, since the drag may have moved the outline.
    if (m_state == 2 || m_state == 4 || m_state == 5) {
        m_state = 3;
        subSetSelectionHandles();
        subDrawSelectionHandles();
    }
}
