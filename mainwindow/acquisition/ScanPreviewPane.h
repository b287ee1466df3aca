#pragma once
// The preview in the scanner's settings window: a quick scan of the whole bed, fitted to the box, on
// which the user drags the area to scan with the program's selection outline (grab handles to resize,
// drag inside to move, a press outside starts a new area). The area travels as fractions of the bed,
// which the window turns into the device's geometry.
#include "tasks/selection/SelectionOutline.h"
#include <QImage>
#include <QRectF>
#include <QFrame>
#include <cstdint>
#include <functional>
#include <memory>

class ImageBox;
class SelectionEditor;

class ScanPreviewPane : public QFrame, public SelectionOutline {
    Q_OBJECT
public:
    explicit ScanPreviewPane(QWidget* parent);
    ~ScanPreviewPane() override;

    // The whole bed as the preview scan read it.
    void showPreview(const QImage& bed);
    bool hasPreview() const;
    // Shows the scan area (fractions of the bed) as the outline; not while the user drags one.
    void showArea(const QRectF& part);
    // The area a finished drag chose, as fractions of the bed.
    std::function<void(const QRectF&)> areaChosen;

    ImageBox* ibPreview = nullptr;
    int16_t intSelectionState = 0;
    int32_t lngMouseMode = 2;  // the outline's drawing mode
    std::unique_ptr<SelectionEditor> editor;

private:
    void mouseDown(int X, int Y);
    void mouseMove(int X, int Y);
    void mouseUp();
    QRectF m_shownArea;
};
