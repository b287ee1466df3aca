#include "platform/imagebox/documents/JpegInfo.h"
#include "platform/imagebox/state/ExifOrientation.h"
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace jpeginfo {

bool read(const QString& path, JpegInfo& info)
{
    info = JpegInfo();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QFileInfo fi(path);
    info.fileSize = fi.size();
    info.modified = fi.lastModified();
    uchar m[4];
    if (f.read(reinterpret_cast<char*>(m), 2) != 2 || m[0] != 0xFF || m[1] != 0xD8)
        return false;
    for (;;) {
        char c;
        do {
            if (!f.getChar(&c))
                return false;
        } while (uchar(c) != 0xFF);
        do {
            if (!f.getChar(&c))
                return false;
        } while (uchar(c) == 0xFF);
        const uchar marker = uchar(c);
        if (marker == 0xD9 || marker == 0xDA)
            return false;  // end of image or a scan before any frame header
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (f.read(reinterpret_cast<char*>(m), 2) != 2)
            return false;
        const int len = (m[0] << 8 | m[1]) - 2;
        if (len < 0)
            return false;
        const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        const bool wanted = sof || marker == 0xE0 || marker == 0xE1 || marker == 0xEE;
        if (!wanted) {
            if (!f.seek(f.pos() + len))
                return false;
            continue;
        }
        const QByteArray seg = f.read(len);
        if (seg.size() != len)
            return false;
        const auto* s = reinterpret_cast<const uchar*>(seg.constData());
        if (sof) {
            // Only Huffman baseline, extended and progressive frames are embedded as they are.
            if (len < 6 || !(marker == 0xC0 || marker == 0xC1 || marker == 0xC2))
                return false;
            info.bits = s[0];
            info.height = s[1] << 8 | s[2];
            info.width = s[3] << 8 | s[4];
            info.components = s[5];
            int h = 1, v = 1;
            for (int k = 0; k < info.components && 8 + 3 * k < len; ++k) {
                h = std::max(h, s[7 + 3 * k] >> 4);
                v = std::max(v, s[7 + 3 * k] & 15);
            }
            info.mcuWidth = info.components == 1 ? 8 : 8 * h;
            info.mcuHeight = info.components == 1 ? 8 : 8 * v;
            return true;
        }
        if (marker == 0xE0 && len >= 12 && seg.startsWith(QByteArrayLiteral("JFIF\0"))) {
            const int unit = s[7];
            const int dx = s[8] << 8 | s[9], dy = s[10] << 8 | s[11];
            if (dx > 0 && dy > 0 && (unit == 1 || unit == 2)) {
                info.dpiX = unit == 1 ? dx : dx * 2.54;
                info.dpiY = unit == 1 ? dy : dy * 2.54;
            }
        } else if (marker == 0xE1 && seg.startsWith(QByteArrayLiteral("Exif\0\0"))) {
            info.orientation = exiforientation::fromExif(seg.mid(6));
        } else if (marker == 0xEE && seg.startsWith("Adobe")) {
            info.adobe = true;
        }
    }
}

bool isComplete(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 4)
        return false;
    const qint64 n = f.size();
    const uchar* p = f.map(0, n);
    if (!p || p[0] != 0xFF || p[1] != 0xD8)
        return false;
    bool scanSeen = false, inScan = false;
    qint64 i = 2;
    while (i < n) {
        if (inScan) {
            // Entropy-coded data: 0xFF is followed by 0x00 (a stuffed byte), a restart marker, fill bytes
            // or the marker that ends the scan.
            if (p[i] != 0xFF) {
                ++i;
                continue;
            }
            if (i + 1 >= n)
                return false;
            const uchar next = p[i + 1];
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                i += 2;
                continue;
            }
            if (next == 0xFF) {
                ++i;
                continue;
            }
            inScan = false;
        }
        if (p[i] != 0xFF)
            return false;  // between segments only markers may stand
        while (i < n && p[i] == 0xFF)
            ++i;
        if (i >= n)
            return false;
        const uchar marker = p[i++];
        if (marker == 0xD9)
            return scanSeen;  // end of image: whatever follows it is not part of the picture
        if (marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7))
            return false;
        if (i + 2 > n)
            return false;
        const qint64 len = qint64(p[i]) << 8 | p[i + 1];
        if (len < 2 || i + len > n)
            return false;
        i += len;
        if (marker == 0xDA) {
            scanSeen = true;
            inScan = true;
        }
    }
    return false;
}

}  // namespace jpeginfo
