/*
 * Finds the EXIF orientation of a JPEG and turns decoded pixels accordingly. ofFile() walks the
 * file's segments to the EXIF block and leaves its parsing to fromExif(); upright() and
 * uprightSize() apply the resulting number to an image or a size. Input that cannot be read gives
 * 1, which means no turn.
 */
#include "platform/imagebox/state/ExifOrientation.h"
#include <QFile>
#include <QTransform>

namespace exiforientation {

int fromExif(const QByteArray& tiff)
{
    if (tiff.size() < 8)
        return 1;
    const auto* p = reinterpret_cast<const uchar*>(tiff.constData());
    const bool be = p[0] == 'M';
    // Reads outside the block give 0, so a directory offset beyond its end yields no entries
    // instead of running past the data.
    auto u16 = [&](qsizetype o) -> quint32 {
        if (o < 0 || o + 2 > tiff.size())
            return 0;
        return be ? quint32(p[o] << 8 | p[o + 1]) : quint32(p[o + 1] << 8 | p[o]);
    };
    auto u32 = [&](qsizetype o) -> quint32 {
        if (o < 0 || o + 4 > tiff.size())
            return 0;
        return be ? quint32(p[o]) << 24 | quint32(p[o + 1]) << 16 | quint32(p[o + 2]) << 8 | p[o + 3]
                  : quint32(p[o + 3]) << 24 | quint32(p[o + 2]) << 16 | quint32(p[o + 1]) << 8 | p[o];
    };
    const qsizetype ifd = u32(4);
    const quint32 n = u16(ifd);
    for (quint32 i = 0; i < n && i < 1000; ++i) {
        // A 2-byte count precedes entries of 12 bytes: with the directory at 8 they start at 10,
        // 22, 34.
        const qsizetype e = ifd + 2 + qsizetype(i) * 12;
        if (u16(e) == 0x0112) {
            // The value is a 16-bit number at the start of the entry's value field, in either byte
            // order.
            const quint32 v = u16(e + 8);
            return v >= 1 && v <= 8 ? int(v) : 1;
        }
    }
    return 1;
}

int ofFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    uchar m[4];
    if (f.read(reinterpret_cast<char*>(m), 2) != 2 || m[0] != 0xFF || m[1] != 0xD8)
        return 1;
    for (;;) {
        if (f.read(reinterpret_cast<char*>(m), 4) != 4 || m[0] != 0xFF)
            return 1;
        const uchar marker = m[1];
        // The stored length counts its own two bytes: 16 leaves 14 to read or skip.
        const int len = (m[2] << 8 | m[3]) - 2;
        if (marker == 0xDA || marker == 0xD9 || len < 0)
            return 1;  // the first scan: no EXIF block before it
        if (marker == 0xE1 && len >= 6) {
            const QByteArray seg = f.read(len);
            if (seg.size() != len)
                return 1;
            if (seg.startsWith(QByteArrayLiteral("Exif\0\0")))
                return fromExif(seg.mid(6));
            // The read has already moved past this segment, so the next marker follows.
            continue;
        }
        if (!f.seek(f.pos() + len))
            return 1;
    }
}

QSize uprightSize(QSize raw, int orientation) { return orientation >= 5 && orientation <= 8 ? raw.transposed() : raw; }

QImage upright(QImage raw, int orientation)
{
    if (raw.isNull() || orientation <= 1 || orientation > 8)
        return raw;
    // Mirror or flip first, then a quarter turn clockwise, as the EXIF values are defined.
    const bool mirror = orientation == 2 || orientation == 7;
    // Values 5 and 7 combine two steps: for 5 the flip takes the top-left pixel to the bottom left
    // and the quarter turn takes it back, which is a transposition.
    const bool flip = orientation == 4 || orientation == 5;
    const bool rotate180 = orientation == 3;
    const bool rotate90 = orientation == 5 || orientation == 6 || orientation == 7;
    const bool rotate270 = orientation == 8;
    const double dpmX = raw.dotsPerMeterX(), dpmY = raw.dotsPerMeterY();
    QImage img = std::move(raw);
    if (mirror || flip)
        img = std::move(img).mirrored(mirror, flip);
    if (rotate180)
        img = std::move(img).mirrored(true, true);
    if (rotate90 || rotate270)
        img = img.transformed(QTransform().rotate(rotate90 ? 90 : 270));
    if (rotate90 || rotate270) {
        // The axes have changed places, so the two resolutions must as well.
        img.setDotsPerMeterX(qRound(dpmY));
        img.setDotsPerMeterY(qRound(dpmX));
    }
    return img;
}

}  // namespace exiforientation
