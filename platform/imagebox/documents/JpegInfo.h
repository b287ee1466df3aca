#pragma once
// What a PDF needs to embed a JPEG file as it stands (a /DCTDecode stream): read from the markers before
// the first scan, without decoding.
#include <QDateTime>
#include <QString>

struct JpegInfo {
    int width = 0;
    int height = 0;
    int components = 0;  // 1 grey, 3 colour (YCbCr or RGB), 4 CMYK/YCCK
    int bits = 8;
    // The block group (MCU) in pixels: 8 x 8 times the largest sampling factors (8 x 8 for grey).
    int mcuWidth = 0;
    int mcuHeight = 0;
    bool adobe = false;   // an Adobe APP14 marker: 4-component data is stored inverted
    int orientation = 1;  // EXIF Orientation; values outside 1..8 count as 1
    double dpiX = 0;      // JFIF density in dots per inch (0 when not given)
    double dpiY = 0;
    bool progressive = false;     // a progressive frame (SOF2): a decode holds every coefficient
    qint64 coefficientBytes = 0;  // what the coefficients of all components take while they are held
    qint64 fileSize = 0;
    QDateTime modified;

    // Baseline or progressive Huffman coding, 8 bits, 1, 3 or 4 components: every PDF reader shows those.
    bool embeddable() const { return width > 0 && height > 0 && bits == 8 && components != 2 && components <= 4; }
};

namespace jpeginfo {
// Reads the header of a JPEG file; false when it is not a JPEG or the header cannot be read.
bool read(const QString& path, JpegInfo& info);
// True when the file's markers are well-formed from its start to an end-of-image marker after at least
// one scan: only such a file may stand in a PDF as its own bytes.
// It reads the file at memory speed (the entropy-coded data is skipped with memchr to the next 0xFF).
bool isComplete(const QString& path);
// The same for bytes in memory.
bool isComplete(const uchar* data, qint64 size);
// True while the file has the size and modification time that read() found.
bool unchanged(const QString& path, const JpegInfo& info);
}
