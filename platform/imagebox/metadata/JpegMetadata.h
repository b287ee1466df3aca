#pragma once
// The metadata segments of a JPEG file, read and written by us: the EXIF block (APP1 "Exif"), the XMP
// packet (APP1 of Adobe's namespace) and the IPTC block inside Photoshop's APP13. A write replaces only the
// segments whose block changed, where they stand; every other segment and the image data stay byte for
// byte. Failures raise VbError 0x8000FFFF.
#include "platform/imagebox/state/ImageMetadata.h"
#include <QByteArray>

namespace jpegmeta {

bool isJpeg(const QByteArray& file);
ImageMetadata read(const QByteArray& file);
QByteArray write(const QByteArray& file, const ImageMetadata& md);

// The JFIF density of the file: units 1 per inch, 2 per centimetre; false without one in those units.
bool density(const QByteArray& file, int& x, int& y, int& unit);
// The picture's size from its frame header; false when the file has none before its image data.
bool frameSize(const QByteArray& file, int& width, int& height);

}
