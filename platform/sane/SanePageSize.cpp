/*
 * Relates the four geometry options to sheets, preview fractions and option values. scanBedOf
 * comes first and copies the options into a ScanBed, whose edges and unitsPerMm the other
 * functions work from. areaForPage and areaOfPreviewPart make areas snapped to the device's steps,
 * pageSizeNameOf and previewPartOf read an area back, and areaSettings writes it out as names and
 * texts. The bed is a snapshot: for a device that works in pixels, a new resolution needs a new
 * bed.
 */
#include "platform/sane/SanePageSize.h"
#include <sane/saneopts.h>
#include <algorithm>
#include <cmath>

namespace sane {

namespace {
constexpr double kMmPerInch = 25.4;

// Takes a null pointer, so a failed findOption can be passed straight in.
bool rangedNumber(const Option* o)
{
    return o && o->isNumber() && !o->isArray() && o->constraint == OptionConstraint::Range
           && (o->unit == OptionUnit::Mm || o->unit == OptionUnit::Pixel);
}

// A value that was not read is "", which is no number, so it gives the fallback.
double valueOf(const Option& o, double fallback)
{
    bool ok = false;
    const double v = o.value.toDouble(&ok);
    return ok && std::isfinite(v) ? v : fallback;
}

double resolutionOf(const std::vector<Option>& options)
{
    for (const char* n : {SANE_NAME_SCAN_RESOLUTION, SANE_NAME_SCAN_X_RESOLUTION})
        if (const Option* o = findOption(options, QString::fromLatin1(n)); o && o->isNumber()) {
            const double v = valueOf(*o, 0);
            if (v > 0)
                return v;
        }
    return 300;  // a device that works in pixels without telling its resolution
}
}

const std::vector<PageSize>& standardPageSizes()
{
    static const std::vector<PageSize> sizes = {{QStringLiteral("A4"), 210, 297},
                                                {QStringLiteral("A5"), 148, 210},
                                                {QStringLiteral("Letter"), 215.9, 279.4},
                                                {QStringLiteral("Legal"), 215.9, 355.6}};
    return sizes;
}

QString customPageSizeName() { return QStringLiteral("Custom"); }

std::optional<ScanBed> scanBedOf(const std::vector<Option>& options)
{
    const QStringList& names = geometryOptionNames();
    const Option* o[4];
    for (int i = 0; i < 4; ++i) {
        o[i] = findOption(options, names[i]);
        if (!rangedNumber(o[i]))
            return std::nullopt;
    }
    // One unitsPerMm serves both axes and both corners, so all four options must share a unit.
    if (o[0]->unit != o[2]->unit || o[1]->unit != o[3]->unit || o[0]->unit != o[1]->unit)
        return std::nullopt;
    ScanBed bed;
    bed.tlx = *o[0];
    bed.tly = *o[1];
    bed.brx = *o[2];
    bed.bry = *o[3];
    // The bed spans both corners' ranges: tl-x from 0 to 200 and br-x from 10 to 216 give 0 to
    // 216.
    bed.left = std::min(o[0]->min, o[2]->min);
    bed.top = std::min(o[1]->min, o[3]->min);
    bed.right = std::max(o[0]->max, o[2]->max);
    bed.bottom = std::max(o[1]->max, o[3]->max);
    if (!(bed.right > bed.left) || !(bed.bottom > bed.top))
        return std::nullopt;
    // At 300 dpi this is about 11.81 pixels per millimetre, which makes A4's 210 mm about 2480
    // pixels.
    bed.unitsPerMm = o[0]->unit == OptionUnit::Pixel ? resolutionOf(options) / kMmPerInch : 1.0;
    bed.area = {valueOf(*o[0], bed.left), valueOf(*o[1], bed.top), valueOf(*o[2], bed.right),
                valueOf(*o[3], bed.bottom)};
    return bed;
}

std::optional<ScanArea> areaForPage(const ScanBed& bed, const PageSize& page)
{
    const double w = page.widthMm * bed.unitsPerMm, h = page.heightMm * bed.unitsPerMm;
    // Half a millimetre (or one step) of slack: Letter is 215.9 mm and a bed of 216 mm holds it.
    const double slackX = std::max(0.5 * bed.unitsPerMm, bed.brx.quant);
    const double slackY = std::max(0.5 * bed.unitsPerMm, bed.bry.quant);
    const double left = nearestAllowed(bed.tlx, bed.left), top = nearestAllowed(bed.tly, bed.top);
    if (left + w > bed.brx.max + slackX || top + h > bed.bry.max + slackY)
        return std::nullopt;
    // A sheet that fits only through the slack ends at the option's maximum: on a bed 215.5 mm
    // wide, Letter's 215.9 becomes 215.5.
    return ScanArea{left, top, nearestAllowed(bed.brx, left + w), nearestAllowed(bed.bry, top + h)};
}

// Compares only width and height, so a sheet is recognised anywhere on the bed and with its
// corners in either order.
QString pageSizeNameOf(const ScanBed& bed, const ScanArea& area)
{
    const double w = std::abs(area.brx - area.tlx) / bed.unitsPerMm;
    const double h = std::abs(area.bry - area.tly) / bed.unitsPerMm;
    // A coarse step widens the tolerance: 16 pixels at 300 dpi are about 1.35 mm, more than the
    // usual 1 mm.
    const double tolerance = std::max(1.0, std::max(bed.brx.quant, bed.bry.quant) / bed.unitsPerMm);
    for (const PageSize& p : standardPageSizes())
        if (std::abs(w - p.widthMm) <= tolerance && std::abs(h - p.heightMm) <= tolerance)
            return p.name;
    return customPageSizeName();
}

ScanArea areaOfPreviewPart(const ScanBed& bed, const QRectF& part)
{
    // A rectangle with negative width or height gets its edges swapped, so left and top are the
    // smaller ones below.
    const QRectF p = part.normalized();
    auto at = [](double from, double to, double f) {
        // std::clamp would pass a NaN on, so it is replaced first.
        if (!std::isfinite(f))
            f = 0;
        return from + (to - from) * std::clamp(f, 0.0, 1.0);
    };
    return ScanArea{nearestAllowed(bed.tlx, at(bed.left, bed.right, p.left())),
                    nearestAllowed(bed.tly, at(bed.top, bed.bottom, p.top())),
                    nearestAllowed(bed.brx, at(bed.left, bed.right, p.right())),
                    nearestAllowed(bed.bry, at(bed.top, bed.bottom, p.bottom()))};
}

// The inverse of areaOfPreviewPart: on a bed from 0 to 216, a left edge at 54 gives 0.25. Parts
// outside the bed are cut off, and a bed without extent gives an empty rectangle.
QRectF previewPartOf(const ScanBed& bed, const ScanArea& area)
{
    const double w = bed.right - bed.left, h = bed.bottom - bed.top;
    if (!(w > 0) || !(h > 0))
        return {};
    return QRectF(QPointF((area.tlx - bed.left) / w, (area.tly - bed.top) / h),
                  QPointF((area.brx - bed.left) / w, (area.bry - bed.top) / h))
        .normalized()
        .intersected(QRectF(0, 0, 1, 1));
}

std::vector<std::pair<QString, QString>> areaSettings(const std::vector<Option>& options, const ScanBed& bed,
                                                      const ScanArea& area)
{
    std::vector<std::pair<QString, QString>> out;
    const double wMm = std::abs(area.brx - area.tlx) / bed.unitsPerMm;
    const double hMm = std::abs(area.bry - area.tly) / bed.unitsPerMm;
    const std::pair<const char*, double> sheet[] = {{SANE_NAME_PAGE_WIDTH, wMm}, {SANE_NAME_PAGE_HEIGHT, hMm}};
    for (const auto& [name, mm] : sheet) {
        const Option* o = findOption(options, QString::fromLatin1(name));
        if (o && o->editable() && o->isNumber() && !o->isArray()) {
            const double v = o->unit == OptionUnit::Pixel ? mm * bed.unitsPerMm : mm;
            // A sheet size the device rounds down would cut the area: take the next step up.
            double allowed = nearestAllowed(*o, v);
            // For steps of 10 from 0, a width of 212 snaps to 210 and is raised to 220. At the top
            // of the range nearestAllowed clamps the extra step back to the maximum.
            if (allowed < v && o->constraint == OptionConstraint::Range && o->quant > 0)
                allowed = nearestAllowed(*o, allowed + o->quant);
            out.emplace_back(o->name, numberText(*o, allowed));
        }
    }
    // Both top-left names occur twice in the list, so it must be replayed in order; gathering it
    // by name would lose this first move.
    out.emplace_back(bed.tlx.name, numberText(bed.tlx, nearestAllowed(bed.tlx, bed.left)));
    out.emplace_back(bed.tly.name, numberText(bed.tly, nearestAllowed(bed.tly, bed.top)));
    out.emplace_back(bed.brx.name, numberText(bed.brx, area.brx));
    out.emplace_back(bed.bry.name, numberText(bed.bry, area.bry));
    out.emplace_back(bed.tlx.name, numberText(bed.tlx, area.tlx));
    out.emplace_back(bed.tly.name, numberText(bed.tly, area.tly));
    return out;
}
}
