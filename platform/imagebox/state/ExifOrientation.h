#pragma once
// The one rule for EXIF Orientation: wherever a picture is decoded for the program (the control's load,
// picture loading, thumbnails), its pixels are turned upright here, so every road shows and writes the
// same picture. An untouched JPEG embedded in a PDF is turned without decoding where that loses no edge
// block (documents/JpegLosslessTurn.h), else it keeps its bytes and is turned by the page.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace exiforientation {
// The Orientation of an EXIF block (the TIFF structure after "Exif\0\0"): 1 to 8; 1 when absent or
// outside that range.
int fromExif(const QByteArray& tiff);
// The Orientation of a JPEG file, read from its markers before the first scan; 1 for any other file.
int ofFile(const QString& path);
// The size of a picture of that raw size once it is upright (width and height swap for 5 to 8).
QSize uprightSize(QSize raw, int orientation);
// The picture turned upright.
QImage upright(QImage raw, int orientation);
}
