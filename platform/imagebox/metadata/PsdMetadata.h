#pragma once
// The metadata of a PSD file lives in its image resources: EXIF (1058), XMP (1060) and IPTC (1028) with
// its digest (1061). A write replaces only the resources whose block changed and copies every other byte
// of the file (header, colour data, the other resources, layers, image data) as it was. Failures raise
// VbError 0x8000FFFF.
#include "platform/imagebox/state/ImageMetadata.h"
#include <QByteArray>

namespace psdmeta {

bool isPsd(const QByteArray& file);
ImageMetadata read(const QByteArray& file);
QByteArray write(const QByteArray& file, const ImageMetadata& md);

}
