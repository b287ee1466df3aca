#pragma once
// The rules of the option panels' numeric boxes: the default an emptied box gets back, the keys it
// takes, and the range a number is clamped into when the box is left or a Preview reads it. The resize
// boxes keep the aspect ratio of the image the edit view was entered with.
#include <QString>
#include <cstdint>

enum class NumericBox {
    Degrees,
    TextAngle,
    FrameSize,
    CanvasCustom,
    CropTop,
    CropLeft,
    CropRight,
    CropBottom,
    FontSize
};

struct NumericBoxRule {
    const char* defaultText;  // what an emptied box gets back, selected
    bool minusPasses;
    int32_t minimum;
    int32_t maximum;  // for the crop boxes: replaced by the image's width or height
};

const NumericBoxRule& numericBoxRule(NumericBox box);

// Whether a typed character is kept (digits, and the minus sign where the box takes it). Backspace and
// other editing keys are not characters and always pass.
bool fncNumericKeyPasses(NumericBox box, QChar c);

// The box's text after leaving it: an empty box holds its default; a number above the range becomes the
// maximum, below it the minimum; a text that is not a 16-bit whole number becomes the maximum. The crop
// boxes are clamped to the shown image (left and right to its width, top and bottom to its height).
QString fncClampBoxText(NumericBox box, const QString& text, int32_t imageWidth = 0, int32_t imageHeight = 0);

// The other resize box's number when one box changes with "Retain Ratio" on: value / thisBase x
// otherBase, rounded half to even. Raises 11 for a zero base.
int32_t fncRatioOther(int32_t value, int32_t thisBase, int32_t otherBase);
