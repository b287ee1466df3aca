#pragma once
// The region picker: a borderless window over the whole screen showing the grab at its real size, on
// which the user draws a rectangle with the selection outline (handles to resize, drag inside to move)
// and takes it as the capture. The cut is the outlined rectangle, normalised and clamped to the grab.
#include "tasks/selection/SelectionOutline.h"
#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

class Acquisition;
class ImageBox;
class QToolButton;
class SelectionEditor;

class fCaptureRectangle : public QWidget, public SelectionOutline {
    Q_OBJECT
public:
    explicit fCaptureRectangle(Acquisition& owner);
    ~fCaptureRectangle() override;

    void cmdBar_Click(int16_t Index);
    void ShowPicture(const QImage& cPic);

    // The imaging control's events on ImageBox1 (X and Y in its pixels, which are the grab's pixels).
    void OnImgMouseDown(int Button, int Shift, int X, int Y);
    void OnImgMouseMove(int Button, int X, int Y);
    void OnImgMouseUp(int Button, int Shift, int X, int Y);
    void OnImgDoubleClick();
    void Form_DblClick();
    void Form_MouseMove(int Button, int Shift, int X, int Y);

    ImageBox* ImageBox1 = nullptr;
    QWidget* Toolbar1 = nullptr;
    QWidget* picPosition = nullptr;
    std::array<QToolButton*, 4> cmdBar{};
    int16_t intSelectionState = 0;
    int32_t lngMouseMode = 2;  // the outline's drawing mode
    std::unique_ptr<SelectionEditor> editor;
    // The rectangle the last accept cut (left, top, right, bottom; right and bottom excluded).
    QRect lastCut;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void subAccept();
    bool subCropToSelection();
    void subCancel();

    Acquisition& m_owner;
    QPoint m_lastMouse;
};
