#pragma once
// The metadata chunks of a PNG file: EXIF in "eXIf" (or in the "Raw profile type exif" text that older
// writers use), XMP in the "XML:com.adobe.xmp" text and IPTC in the "Raw profile type iptc" text. A write
// replaces only the chunks whose block changed, in the form and place they had; new ones go before the
// image data. Every other chunk stays byte for byte. Failures raise VbError 0x8000FFFF.
#include "platform/imagebox/state/ImageMetadata.h"
#include <QByteArray>

namespace pngmeta {

bool isPng(const QByteArray& file);
ImageMetadata read(const QByteArray& file);
QByteArray write(const QByteArray& file, const ImageMetadata& md);
// The pixel density of "pHYs" in pixels per centimetre; false without one in metres.
bool density(const QByteArray& file, int& x, int& y);

}
