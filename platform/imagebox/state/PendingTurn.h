#pragma once
// Mirrors, quarter turns and crops inside the picture wait on a JPEG whose pixels are not decoded yet.
// Decoding plays them on the pixels exactly as the pixel members would have (widened to 32 bits first,
// then each step in order); a PDF page can instead turn the JPEG's blocks without decoding them
// (platform/imagebox/documents/JpegLosslessTurn.h).
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

struct PendingTurnStep {
    enum Kind : uint8_t { Mirror, Turn, Crop };
    Kind kind = Mirror;
    bool leftRight = false;  // Mirror: left-right (ImgFlip 0), else top-bottom
    int quarters = 0;        // Turn: quarter turns counter-clockwise, 0 to 3 (ImgRotate's sense)
    QRect rect;              // Crop: the part kept, inside the picture

    static PendingTurnStep mirror(bool leftRight) { return {Mirror, leftRight, 0, {}}; }
    static PendingTurnStep turn(int quarters) { return {Turn, false, ((quarters % 4) + 4) % 4, {}}; }
    static PendingTurnStep crop(QRect kept) { return {Crop, false, 0, kept}; }
    bool operator==(const PendingTurnStep&) const = default;
};

namespace pendingturn {
// The picture's size after the step.
QSize sizeAfter(QSize size, const PendingTurnStep& step);
// The picture as RGB32, or ARGB32 when it has an alpha channel: what every pixel member works on.
void widenTo32(QImage& img);
// The steps played on decoded pixels (widened first when there is any step).
QImage played(QImage img, const std::vector<PendingTurnStep>& steps);
// A text that tells apart two lists of steps.
QString keyOf(const std::vector<PendingTurnStep>& steps);
}  // namespace pendingturn
