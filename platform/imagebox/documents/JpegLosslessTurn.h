#pragma once
// A JPEG page turned without decoding. The mirrors, quarter turns and crops waiting on a JPEG (see
// state/PendingTurn.h), after the turn its EXIF Orientation asks for, become one TurboJPEG transform
// (TJXOPT_PERFECT, a crop on block-group boundaries) whose stream is bit for bit what
// `jpegtran -perfect -rotate ... -crop ... -copy all` makes of the file, except that the EXIF Orientation
// of the copy says 1 where the file's own Orientation was part of the turn. Whatever cannot be turned so
// (an edge block would be lost, a cut off the block grid, a damaged file) is decoded as before.
#include "platform/imagebox/documents/JpegInfo.h"
#include "platform/imagebox/documents/PdfPageImage.h"
#include "platform/imagebox/state/ImageState.h"
#include <QByteArray>
#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

namespace jpegturn {

// TurboJPEG's transform operations, in the order and with the values of its TJXOP_* codes.
enum class Op : int { None, HFlip, VFlip, Transpose, Transverse, Rot90, Rot180, Rot270 };

struct Plan {
    Op op = Op::None;
    QSize transformed;              // the file's picture after op
    QRect region;                   // the part kept, in the transformed picture (all of it: no cut)
    bool resetOrientation = false;  // the file's EXIF Orientation is part of the turn: the copy says 1
    bool cropped() const { return region != QRect(QPoint(0, 0), transformed); }
};

// The op that turns a picture stored with that EXIF Orientation upright (None for 1 and unknown values).
Op uprightOp(int orientation);
// The one transform of a file with that header: its Orientation's turn, then the steps in order. None
// when there is nothing to turn (Orientation 1, no step) or the result would not be perfect.
std::optional<Plan> planFor(const JpegInfo& info, const std::vector<PendingTurnStep>& steps);
// The file's bytes transformed by the plan, markers copied; empty on any error or warning of the library.
QByteArray transformed(const char* jpeg, qint64 size, const Plan& plan);
// Sets the Orientation in the first directory of every EXIF block before the first scan to 1; false
// when there is none.
bool resetOrientation(QByteArray& jpeg);

// Whether the image is a JPEG (not decoded, or decoded but untouched) whose Orientation and waiting steps
// turn without loss: the header is read, nothing is decoded.
bool turnsLosslessly(const ImageState& image);
// The PDF page of such an image (its stream upright, the page without a turn of its own); none when it
// does not turn so or the library fails on the file. dpi <= 0 falls back as for an untouched JPEG.
std::optional<EncodedPdfPage> losslessPdfPage(const ImageState& image, double dpiX, double dpiY);

}  // namespace jpegturn
