#include "platform/imagebox/documents/JpegInfo.h"
#include <QFile>
#include <QFileInfo>

namespace {
int exifOrientation(const QByteArray& app1)
{
    // app1 is the payload after "Exif\0\0": a TIFF structure whose first directory may hold tag 0x0112.
    if (app1.size() < 8)
        return 1;
    const auto* p = reinterpret_cast<const uchar*>(app1.constData());
    const bool be = p[0] == 'M';
    auto u16 = [&](qsizetype o) -> quint32 {
        if (o < 0 || o + 2 > app1.size())
            return 0;
        return be ? quint32(p[o] << 8 | p[o + 1]) : quint32(p[o + 1] << 8 | p[o]);
    };
    auto u32 = [&](qsizetype o) -> quint32 {
        if (o < 0 || o + 4 > app1.size())
            return 0;
        return be ? quint32(p[o]) << 24 | quint32(p[o + 1]) << 16 | quint32(p[o + 2]) << 8 | p[o + 3]
                  : quint32(p[o + 3]) << 24 | quint32(p[o + 2]) << 16 | quint32(p[o + 1]) << 8 | p[o];
    };
    const qsizetype ifd = u32(4);
    const quint32 n = u16(ifd);
    for (quint32 i = 0; i < n && i < 1000; ++i) {
        const qsizetype e = ifd + 2 + qsizetype(i) * 12;
        if (u16(e) == 0x0112) {
            const quint32 v = u16(e + 8);
            return v >= 1 && v <= 8 ? int(v) : 1;
        }
    }
    return 1;
}
}  // namespace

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
            info.orientation = exifOrientation(seg.mid(6));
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
