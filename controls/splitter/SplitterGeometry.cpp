/*
 * Converts between whole percentages and twips for the splitter: it clamps the settings, places
 * the bar, judges drag moves and divides the remaining space between the panes. Orientation
 * selects the axis, and the size fields must be current before a rectangle is asked for.
 */
#include "controls/splitter/SplitterGeometry.h"
#include "core/Conversions.h"
#include <cmath>

void SplitterGeometry::letMax(int32_t v)
{
    if (v < 0)
        v = 1;
    if (v > 100)
        v = 99;
    // A maximum below the minimum is moved to one above it: with SplitterMin 10, a request of 4
    // gives 11. letMin mirrors this.
    SplitterMax = v < SplitterMin ? SplitterMin + 1 : v;
}

void SplitterGeometry::letMin(int32_t v)
{
    if (v > 100)
        v = 99;
    if (v < 0)
        v = 1;
    SplitterMin = v > SplitterMax ? SplitterMax - 1 : v;
}

void SplitterGeometry::letPosition(int32_t v)
{
    if (v > SplitterMax)
        v = SplitterMax;
    if (v < SplitterMin)
        v = SplitterMin;
    SplitterPosition = v;
}

QRectF SplitterGeometry::atPosition() const
{
    if (vertical())
        return QRectF(std::floor(width * double(SplitterPosition) / 100.0), 0, SplitterWidth, height);
    return QRectF(0, std::floor(height * double(SplitterPosition) / 100.0), width, SplitterWidth);
}

int32_t SplitterGeometry::lowBound() const
{
    const double s = vertical() ? width : height;
    return int32_t(std::floor(s * double(SplitterMin) / 100.0));
}

int32_t SplitterGeometry::highBound() const
{
    const double s = vertical() ? width : height;
    return int32_t(std::floor(s * double(SplitterMax) / 100.0));
}

bool SplitterGeometry::dragMove(const QRectF& bar, double pointer, QRectF& ghost)
{
    const double edge = (vertical() ? bar.left() : bar.top()) + pointer;
    // Bounds and percentage use the rounded p, while the ghost keeps the unrounded edge. Both
    // bounds are exclusive, so with a minimum of zero or more p is above zero and the division
    // below holds.
    const double p = conv::roundHalfEven(edge);
    if (!(lowBound() < p && p < highBound()))
        return false;
    const double s = vertical() ? width : height;
    ghost = vertical() ? QRectF(edge, 0, SplitterWidth, height) : QRectF(0, edge, width, SplitterWidth);
    // Rounded down: p = 1000 in a width of 3000 stores 33, which atPosition later turns into 990.
    SplitterPosition = int32_t(std::floor(100.0 / (s / p)));
    return true;
}

QRectF SplitterGeometry::firstPane(const QRectF& bar) const
{
    // The left pane takes the outer height and the right pane the inner one, as the control always did.
    if (vertical())
        return QRectF(0, 0, bar.left(), height);
    return QRectF(0, 0, innerWidth, bar.top());
}

QRectF SplitterGeometry::secondPane(const QRectF& bar) const
{
    // With an inner width of 3000 and a 70 wide bar at 1000, the pane starts at 1070 and is 1930
    // wide. The result can be negative in a small control; Splitter::toPixels cuts that to zero.
    if (vertical())
        return QRectF(bar.left() + SplitterWidth, 0, innerWidth - bar.left() - SplitterWidth, innerHeight);
    return QRectF(0, bar.top() + SplitterWidth, innerWidth, innerHeight - bar.top() - SplitterWidth);
}
