#pragma once
// The stock pictures of the frame, shadow and mask tasks: border pieces of presets 0 to 15 (0 to 7 the
// frames, 8 to 15 the shadows), the four extra pieces of preset 4 and the eight mask pictures. They are
// drawn in code at their fixed sizes on first use and kept for the program's lifetime.
#include <QImage>
#include <array>

struct BorderSet {
    QImage topLeft, topMiddle, topRight;
    QImage left, right;
    QImage bottomLeft, bottomMiddle, bottomRight;
};

struct CornerExtras {
    QImage leftTop, rightTop, leftBottom, rightBottom;
};

constexpr int kBorderPresetCount = 16;
constexpr int kMaskCount = 8;

// Raises 9 for a preset outside 0 to 15.
const BorderSet& borderPreset(int preset);
const CornerExtras& cornerExtras();
// Raises 9 for an index outside 0 to 7.
const QImage& maskPicture(int index);
