#pragma once
// The mouse on the preview box: the selection outline for the mouse crop, the colour pick, the region
// pick (start and end of a drag shown in the crop panel) and the location pick of the Watermark and
// Text tasks; the right button opens the Preview menu. The task editor arms these tools and reads their
// results from the public fields; the panels' labels and check boxes are reached through the host.
//
// Coordinates are view pixels of the preview box. A point outside the shown picture is moved onto its
// nearest edge before anything is read, drawn or stored.
#include "mainwindow/mousetools/SelectionEditor.h"
#include "tasks/selection/SelectionOutline.h"
#include "mainwindow/windowflags/WindowFlags.h"
#include <QPoint>
#include <QString>
#include <cstdint>

class ImageBox;
class SelectionOutline;

class MouseToolsHost {
public:
    virtual ~MouseToolsHost();
    // The screen's pointer shape while over the preview.
    virtual void setPointer(Qt::CursorShape /*shape*/) {}
    // The Preview menu, popped up at the pointer.
    virtual void popupPreviewMenu(QPoint /*viewPos*/) {}
    // lblSelectRegionStart, lblSelectRegionEnd, lblSelectLocation.
    virtual void setLabel(const QString& /*name*/, const QString& /*text*/) {}
    // picCropBackColor's back colour (0x00BBGGRR).
    virtual void setCropBackColor(uint32_t /*oleColor*/) {}
    // Unticks a task-panel check box (chkCropMouse, chkSelectLocation, chkCropBackColor, chkRedEye);
    // its own handler runs.
    virtual void untick(const QString& /*name*/) {}
    virtual void subEnableTaskButtons(bool /*on*/) {}
};

class PreviewMouseTools {
public:
    // Reads and writes intSelectionState, lngMouseMode and bTaskChanged of the window's flags.
    PreviewMouseTools(ImageBox& ibMain, SelectionOutline& outline, WindowFlags& flags, MouseToolsHost& host);

    // Button: 1 left, 2 right, 4 middle (the box's event codes).
    void ibMain_MouseDown(int Button, int Shift, int X, int Y);
    void ibMain_MouseMove(int Button, int X, int Y);
    void ibMain_MouseUp(int Button, int Shift, int X, int Y);

    SelectionEditor& selection() { return m_editor; }
    // The point moved onto the shown picture (0 .. view size - 1 on each axis).
    QPoint clampToView(int X, int Y) const;

    // --- set and read by the task editor
    int32_t lngPickX = 0, lngPickY = 0;  // image pixel of the last colour pick
    bool bRegionPickArmed = false;
    int32_t lngRegionStartX = 0, lngRegionStartY = 0, lngRegionEndX = 0, lngRegionEndY = 0;
    // While the region pick is armed (crop by mouse): where the drag started and ended, as dragged; the
    // Preview of a crop on a scaled view records these.
    ViewPoints DragPoints;
    bool bLocationPickArmed = false;
    int32_t lngWatermarkX = 0, lngWatermarkY = 0;
    int32_t lngTextX = 0, lngTextY = 0;
    int32_t lngTaskType = 0;  // 9 Watermark, 10 Text

    static QString regionText(int X, int Y);    // "X : 12 ; Y : 40"
    static QString locationText(int X, int Y);  // "X-12; Y-40"

private:
    void colourPick(int X, int Y);
    void markTaskChanged();

    ImageBox& m_box;
    int16_t& m_state;     // flags.intSelectionState
    int32_t& m_mode;      // flags.lngMouseMode
    bool& m_taskChanged;  // flags.bTaskChanged
    MouseToolsHost& m_host;
    SelectionEditor m_editor;
};
