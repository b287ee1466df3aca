#pragma once
// The splitter's arithmetic, in twips: clamping of position and limits, where the bar goes for a
// position, which drag positions are accepted and where the panes go. No widgets, so a test can drive it
// with exact numbers.
#include <QRectF>
#include <cstdint>

class SplitterGeometry {
public:
    // Outer and inner (client) size of the control, twips.
    double width = 0, height = 0;
    double innerWidth = 0, innerHeight = 0;

    int32_t SplitterWidth = 70;
    int32_t Orientation = 0;  // 0 vertical bar (panes left and right), 1 horizontal bar
    int32_t SplitterPosition = 50;
    int32_t SplitterMax = 90;
    int32_t SplitterMin = 10;

    bool vertical() const { return Orientation != 1; }

    // The Let procedures' clamping.
    void letMax(int32_t v);
    void letMin(int32_t v);
    void letPosition(int32_t v);

    // The bar (or ghost) rectangle for the stored position.
    QRectF atPosition() const;

    // One pointer move during a drag: bar is the bar's rectangle, pointer the pointer's coordinate across
    // the bar inside the bar. Returns true and sets ghost and SplitterPosition when the move is accepted;
    // false leaves both alone.
    bool dragMove(const QRectF& bar, double pointer, QRectF& ghost);
    // The bounds of accepted drag positions p: lowBound() < p < highBound().
    int32_t lowBound() const;
    int32_t highBound() const;

    // Where the two panes go for the bar's rectangle.
    QRectF firstPane(const QRectF& bar) const;
    QRectF secondPane(const QRectF& bar) const;
};
