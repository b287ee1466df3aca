/*
 * Turns mouse events on the preview into region, location and colour picks and into drags of the
 * selection outline. Left and middle button events are clamped to the view, offered to the armed
 * picks and then passed to the selection editor or the colour pick. State and mode are references
 * into the window's flags and are shared with the editor, so a change made by one is seen by the
 * other at once. A pick runs from press through move to release, and the release disarms it.
 */
#include "mainwindow/mousetools/PreviewMouseTools.h"
#include "core/Conversions.h"
#include "platform/imagebox/box/ImageBox.h"
#include "tasks/selection/SelectionOutline.h"
#include <algorithm>

MouseToolsHost::~MouseToolsHost() = default;

PreviewMouseTools::PreviewMouseTools(ImageBox& ibMain, SelectionOutline& outline, WindowFlags& flags,
                                     MouseToolsHost& host)
    : m_box(ibMain), m_state(flags.intSelectionState), m_mode(flags.lngMouseMode), m_taskChanged(flags.bTaskChanged),
      m_host(host), m_editor(outline, ibMain, flags.intSelectionState, flags.lngMouseMode)
{
    // The editor reaches the host only through this callback. It captures this, so the object must
    // stay where it was built: a copy's editor would still call the original.
    m_editor.setPointer = [this](Qt::CursorShape s) { m_host.setPointer(s); };
}

QString PreviewMouseTools::regionText(int X, int Y) { return QStringLiteral("X : %1 ; Y : %2").arg(X).arg(Y); }

QString PreviewMouseTools::locationText(int X, int Y) { return QStringLiteral("X-%1; Y-%2").arg(X).arg(Y); }

QPoint PreviewMouseTools::clampToView(int X, int Y) const
{
    // The outline's coordinates are 16-bit; a view beyond that is held at its last representable pixel.
    const int w = std::clamp(m_box.ImgViewWidth(), 1, 32767);
    const int h = std::clamp(m_box.ImgViewHeight(), 1, 32767);
    // The lower limit of 1 above matters for an empty view, where the upper bound here would
    // otherwise be -1, below 0, which std::clamp does not allow. In a view 800 wide, 805 becomes
    // 799 and -3 becomes 0.
    return {std::clamp(X, 0, w - 1), std::clamp(Y, 0, h - 1)};
}

void PreviewMouseTools::markTaskChanged()
{
    m_taskChanged = true;
    m_host.subEnableTaskButtons(true);
}

void PreviewMouseTools::colourPick(int X, int Y)
{
    // Also keeps the divisions below from dividing by zero.
    if (!m_box.ImgHasImage() || m_box.ImgViewWidth() <= 0 || m_box.ImgViewHeight() <= 0)
        return;
    const double px = double(m_box.ImgWidth()) / double(m_box.ImgViewWidth()) * X;
    const double py = double(m_box.ImgHeight()) / double(m_box.ImgViewHeight()) * Y;
    // Rounding can reach one past the last pixel: for a picture 100 wide shown 800 wide, view
    // position 799 gives 99.875, rounded to 100 and held at 99.
    lngPickX = std::clamp(int32_t(conv::roundHalfEven(px)), 0, m_box.ImgWidth() - 1);
    lngPickY = std::clamp(int32_t(conv::roundHalfEven(py)), 0, m_box.ImgHeight() - 1);
    const uint32_t colour = m_box.ImgPixelColor(lngPickX, lngPickY);
    m_host.setCropBackColor(colour);
    m_box.ImgBackColor = colour;
    markTaskChanged();
}

void PreviewMouseTools::ibMain_MouseDown(int Button, int, int X, int Y)
{
    // Handled before the clamping, so the menu gets the raw point and no tool sees the press.
    if (Button == 2) {
        m_host.setPointer(Qt::ArrowCursor);
        m_host.popupPreviewMenu(QPoint(X, Y));
        return;
    }
    const QPoint p = clampToView(X, Y);
    if (bRegionPickArmed) {
        // Start and end both take the press point, so a click without a move still yields a
        // defined region of one point.
        lngRegionStartX = lngRegionEndX = p.x();
        lngRegionStartY = lngRegionEndY = p.y();
        DragPoints = {p.x(), p.y(), p.x(), p.y()};
        m_host.setLabel(QStringLiteral("lblSelectRegionStart"), regionText(p.x(), p.y()));
        m_host.setLabel(QStringLiteral("lblSelectRegionEnd"), regionText(p.x(), p.y()));
    }
    m_editor.mouseDown(p.x(), p.y());
    // The editor has already handled the press, and m_state is shared with it. A press that began
    // an outline has left state 2 here, so no colour is picked.
    if (m_state == 0 && m_mode == 4)
        colourPick(p.x(), p.y());
}

void PreviewMouseTools::ibMain_MouseMove(int, int X, int Y)
{
    const QPoint p = clampToView(X, Y);
    if (bRegionPickArmed) {
        lngRegionEndX = p.x();
        lngRegionEndY = p.y();
        DragPoints.x2 = p.x();
        DragPoints.y2 = p.y();
        m_host.setLabel(QStringLiteral("lblSelectRegionEnd"), regionText(p.x(), p.y()));
    }
    if (bLocationPickArmed && (lngTaskType == 9 || lngTaskType == 10)) {
        if (lngTaskType == 9) {
            lngWatermarkX = p.x();
            lngWatermarkY = p.y();
        } else {
            lngTextX = p.x();
            lngTextY = p.y();
        }
        m_host.setLabel(QStringLiteral("lblSelectLocation"), locationText(p.x(), p.y()));
        m_host.setPointer(Qt::IBeamCursor);
    }
    if (m_state == 0) {
        // The button is not tested, so each move that arrives in mode 4 picks again.
        if (m_mode == 4)
            colourPick(p.x(), p.y());
    } else {
        m_editor.mouseMove(p.x(), p.y());
    }
}

void PreviewMouseTools::ibMain_MouseUp(int Button, int, int X, int Y)
{
    // The right button's release belongs to the Preview menu it opened.
    if (Button == 2)
        return;
    const QPoint p = clampToView(X, Y);
    if (bRegionPickArmed) {
        lngRegionEndX = p.x();
        lngRegionEndY = p.y();
        DragPoints.x2 = p.x();
        DragPoints.y2 = p.y();
        m_host.setLabel(QStringLiteral("lblSelectRegionEnd"), regionText(p.x(), p.y()));
        markTaskChanged();
        // Disarmed before the box is unticked, because unticking runs the box's own handler, which
        // should find the pick finished.
        bRegionPickArmed = false;
        m_host.untick(QStringLiteral("chkCropMouse"));
    }
    if (bLocationPickArmed) {
        // The point is stored only for the two task types that use one, but the pick ends for any
        // type.
        if (lngTaskType == 9 || lngTaskType == 10) {
            if (lngTaskType == 9) {
                lngWatermarkX = p.x();
                lngWatermarkY = p.y();
            } else {
                lngTextX = p.x();
                lngTextY = p.y();
            }
            m_host.setLabel(QStringLiteral("lblSelectLocation"), locationText(p.x(), p.y()));
        }
        markTaskChanged();
        bLocationPickArmed = false;
        m_host.untick(QStringLiteral("chkSelectLocation"));
    }
    m_editor.mouseUp();
    m_host.setPointer(Qt::ArrowCursor);
    m_host.untick(QStringLiteral("chkCropBackColor"));
    m_host.untick(QStringLiteral("chkRedEye"));
    // Set after every release except the right button's, even when no pick was armed. Unlike
    // markTaskChanged, this does not enable the task buttons.
    m_taskChanged = true;
}
