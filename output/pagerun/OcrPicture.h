#pragma once
// What the text recogniser reads of a page: an untouched JPEG file decoded straight to grey (only its
// luminance, one byte a pixel, no colour conversion), else the page's own pixels.
#include <QImage>
#include <QString>

class ImageCore;

namespace pagerun {
// The JPEG file as 8-bit grey, upright; null when the file is not a plain upright JPEG (EXIF
// orientation other than 1, CMYK, unreadable).
QImage greyJpeg(const QString& path);
// The picture the recogniser reads of box's image (of its JPEG file when the image is that file untouched).
QImage ocrPictureOf(const ImageCore& box);
// The bytes that picture takes for a row of that file: one a pixel for an upright untouched JPEG when
// its pixels are never decoded otherwise (decodedAnyway false), else the decoded pixels' estimate.
qint64 ocrPictureBytes(const QString& path, bool decodedAnyway);
}  // namespace pagerun
