#pragma once
// The scan area in a device's own terms. SANE has no page size: the area is the four geometry options
// tl-x, tl-y, br-x and br-y, in millimetres or in pixels (then at the device's resolution). Here are the
// standard sheets, the bed the device offers, the area a sheet or a part of a whole-bed preview gives,
// and the option values that set it.
#include "platform/sane/SaneOptions.h"
#include <QRectF>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace sane {

struct PageSize {
    QString name;
    double widthMm;
    double heightMm;
};
// A4, A5, Letter and Legal, upright.
const std::vector<PageSize>& standardPageSizes();
// What the page size list calls an area that is none of them.
QString customPageSizeName();

// An area in the device's unit (mm or pixels).
struct ScanArea {
    double tlx = 0, tly = 0, brx = 0, bry = 0;
};

// The bed: how far each geometry option reaches, and how device units relate to millimetres.
struct ScanBed {
    Option tlx, tly, brx, bry;                        // the four descriptors (for their ranges and steps)
    double left = 0, top = 0, right = 0, bottom = 0;  // the whole bed in device units
    double unitsPerMm = 1;                            // 1 for mm; dpi / 25.4 for pixels
    ScanArea area;                                    // the area set now
};
// The bed of a device whose four geometry options are numbers with ranges; nothing otherwise.
std::optional<ScanBed> scanBedOf(const std::vector<Option>& options);

// The area of a sheet laid at the bed's top-left corner, on the device's steps; nothing when the sheet
// is larger than the bed.
std::optional<ScanArea> areaForPage(const ScanBed& bed, const PageSize& page);
// The standard sheet the area is (within a millimetre), or customPageSizeName().
QString pageSizeNameOf(const ScanBed& bed, const ScanArea& area);
// The area that a part of a preview of the whole bed covers (fractions 0 to 1 of the preview's width and
// height), clamped to the bed and on the device's steps.
ScanArea areaOfPreviewPart(const ScanBed& bed, const QRectF& part);
// The part of a whole-bed preview that an area covers (fractions 0 to 1).
QRectF previewPartOf(const ScanBed& bed, const ScanArea& area);
// The option values that set the area, in the order to set them: the top-left corner first to the bed's
// corner so that no moment has it beyond the bottom-right one, then bottom-right, then top-left; before
// them the sheet's "page-width" and "page-height" where the device has them (document feeders).
std::vector<std::pair<QString, QString>> areaSettings(const std::vector<Option>& options, const ScanBed& bed,
                                                      const ScanArea& area);
}
