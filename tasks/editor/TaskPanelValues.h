#pragma once
// What the option panels show, as plain values: the editor's window reads its controls into this record
// and the Preview turns it into the task's parameters. Texts are the boxes' texts as typed (after the
// numeric boxes were clamped); positions the user clicked or dragged are in view pixels and are never
// changed by a Preview.
#include "tasks/selection/SelectionOutline.h"
#include <QString>
#include <array>
#include <cstdint>

struct TaskPanelValues {
    uint32_t backColor = 0xFFFFFF;  // picCropBackColor, shared by rotate, crop, canvas and frame

    int flipOption = 0;  // optFlip: 0 horizontal, 1 vertical

    QString degrees = QStringLiteral("0");  // txtDegrees
    bool rotateResample = false;

    int resizeOption = 0;  // optResize: 0 "Resize", 1 "Scale"
    QString resizeWidth, resizeHeight;
    bool resizeRatio = false;  // chkResizeRatio: every page fits inside the size with its own proportions
    QString scale = QStringLiteral("100");

    int blur = 1;
    int sharpen = 1;
    int contrast = 0;
    std::array<bool, 3> contrastChannels{true, true, true};
    int brightness = 0;
    std::array<bool, 3> brightnessChannels{true, true, true};

    int cropSelect = 1;  // optCropSelect: 0 "Mouse ", 1 "Key-in"
    int cropShape = 0;   // cmbCrop: 0 rectangle, 1 ellipse
    QString cropLeft = QStringLiteral("0"), cropTop = QStringLiteral("0"), cropRight = QStringLiteral("0"),
            cropBottom = QStringLiteral("0");
    SelectionRectangle selection;  // the outline of a crop drawn at actual size
    ViewPoints DragPoints;         // the drag of a crop on a scaled view

    bool watermarkTransparent = false;
    uint32_t watermarkTransparentColor = 0;
    int watermarkTransparency = 0;
    int mergeStyle = 1;  // cboMergeStyle: 0 custom, 1 centre, 2 tile, 3 wrap
    QString watermarkFile;
    int32_t watermarkX = 0, watermarkY = 0;

    bool antiAlias = false;
    bool textTransparent = false;
    QString fontName;
    QString fontSize = QStringLiteral("12");
    bool bold = false, italic = false, underline = false;
    uint32_t textColor = 0, textBackColor = 0xFFFFFF;
    int textPosition = 0;     // cboPosition index; 9 is the clicked position
    int textOrientation = 0;  // OptTextOrientation: 0 horizontal, 1 vertical
    int textAlignment = 0;    // OptTextAlignment: 0 left, 1 centre, 2 right
    QString textAngle = QStringLiteral("0");
    QString text;
    int32_t textX = 0, textY = 0;

    std::array<QString, 4> canvas{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                                  QStringLiteral("0")};  // txtCanvasCustom: 0 top, 1 left, 2 right, 3 bottom

    int frameStyle = 0;   // OptFrameStyle: 0 picture, 1 colour
    int presetIndex = 0;  // intPresetIndex: frame and mask 0 to 7, shadow 8 to 15
    bool frameResizeCanvas = false;
    QString frameSize = QStringLiteral("0");

    bool maskTransparent = false;
    int maskLevel = 0;
};
