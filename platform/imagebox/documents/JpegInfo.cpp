/*
 * Parses JPEG marker segments without decoding any pixels. One pass gathers the facts a PDF page
 * needs and stops at the frame header; the other walks the entire stream to check that it is
 * whole. That walk is one template over two byte sources, memory and a buffered file, which both
 * report -1 for a position they cannot supply. The file size and time kept by the header pass are
 * what the later comparison with the disk relies on.
 */
#include "platform/imagebox/documents/JpegInfo.h"
#include "platform/imagebox/state/ExifOrientation.h"
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jpeginfo {

// Returns at the first frame header, so density, orientation and the Adobe flag count only when
// their segments come before it. After false, info may be partly filled.
bool read(const QString& path, JpegInfo& info)
{
    info = JpegInfo();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QFileInfo fi(path);
    // Taken before the header is parsed, so a write during parsing shows up later in unchanged().
    info.fileSize = fi.size();
    info.modified = fi.lastModified();
    uchar m[4];
    if (f.read(reinterpret_cast<char*>(m), 2) != 2 || m[0] != 0xFF || m[1] != 0xD8)
        return false;
    for (;;) {
        char c;
        // Stray bytes before a marker are skipped here, whereas walk() refuses them.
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
        // These markers stand alone; reading a length after one would swallow the next marker.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (f.read(reinterpret_cast<char*>(m), 2) != 2)
            return false;
        // The stored length counts its own two bytes: 00 10 is 16, leaving 14 bytes of payload.
        const int len = (m[0] << 8 | m[1]) - 2;
        if (len < 0)
            return false;
        // C4, C8 and CC lie in the frame header range but do not start a frame.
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
            info.progressive = marker == 0xC2;
            // Each component's blocks of 64 two-byte coefficients, its size scaled by its sampling factors
            // (and rounded up to whole blocks of its MCU, as libjpeg allocates them).
            int hMax = 1, vMax = 1;
            // Each component takes three bytes from s[6], the middle one holding its sampling
            // factors: 0x22 means 2 across and 2 down. The bound keeps a short segment from being
            // read past its end.
            for (int k = 0; k < info.components && 6 + 3 * k + 2 < len; ++k) {
                hMax = std::max(hMax, s[7 + 3 * k] >> 4);
                vMax = std::max(vMax, s[7 + 3 * k] & 15);
            }
            // For 100 x 100 with factors 2x2, 1x1, 1x1, the first component has 13 x 13 blocks,
            // rounded up to 14 x 14, or 25088 bytes; the others have 7 x 7, or 6272 each, 37632 in
            // total.
            for (int k = 0; k < info.components && 6 + 3 * k + 2 < len; ++k) {
                const int h = std::max(1, s[7 + 3 * k] >> 4), v = std::max(1, s[7 + 3 * k] & 15);
                const qint64 bw = (qint64(info.width) * h + 8 * hMax - 1) / (8 * hMax);
                const qint64 bh = (qint64(info.height) * v + 8 * vMax - 1) / (8 * vMax);
                info.coefficientBytes += ((bw + h - 1) / h * h) * ((bh + v - 1) / v * v) * 128;
            }
            // A lone component is not interleaved, so its MCU is one block whatever its sampling
            // factors say.
            info.mcuWidth = info.components == 1 ? 8 : 8 * hMax;
            info.mcuHeight = info.components == 1 ? 8 : 8 * vMax;
            return true;
        }
        if (marker == 0xE0 && len >= 12 && seg.startsWith(QByteArrayLiteral("JFIF\0"))) {
            const int unit = s[7];
            const int dx = s[8] << 8 | s[9], dy = s[10] << 8 | s[11];
            // Unit 1 is dots per inch and 2 dots per centimetre (118 becomes 299.72); unit 0 gives
            // only an aspect ratio, so the density stays 0.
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

namespace {
// The bytes of a JPEG in memory.
struct MemoryBytes {
    const uchar* p;
    qint64 n;
    int at(qint64 i) const { return i < n ? p[i] : -1; }
    qint64 nextFF(qint64 from) const
    {
        const void* ff = from < n ? memchr(p + from, 0xFF, size_t(n - from)) : nullptr;
        return ff ? static_cast<const uchar*>(ff) - p : -1;
    }
};

// The bytes of a JPEG file, read forward through one buffer of the thread (no mapping, so nothing to
// unmap on every core that runs one of the process's threads).
struct FileBytes {
    int fd;
    qint64 n;
    std::vector<uchar>& buf;
    // buf holds the file's bytes from base up to base + len; with len 0, whatever an earlier file
    // left there is ignored.
    qint64 base = 0, len = 0;
    bool holds(qint64 i) const { return i >= base && i < base + len; }
    bool load(qint64 i)
    {
        base = i;
        len = 0;
        while (len == 0) {
            // A short read is enough, since the caller needs only byte i; 0 means the file has
            // shrunk since its size was taken.
            const ssize_t got = ::pread(fd, buf.data(), size_t(std::min<qint64>(qint64(buf.size()), n - i)), i);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            len = got;
        }
        return true;
    }
    int at(qint64 i)
    {
        // Stepping back across the window's edge, as walk() does after peeking at i + 1, simply
        // reloads from i.
        if (i >= n || (!holds(i) && !load(i)))
            return -1;
        return buf[size_t(i - base)];
    }
    qint64 nextFF(qint64 from)
    {
        while (from < n) {
            if (!holds(from) && !load(from))
                return -1;
            const void* ff = memchr(buf.data() + (from - base), 0xFF, size_t(base + len - from));
            if (ff)
                return base + (static_cast<const uchar*>(ff) - buf.data());
            from = base + len;
        }
        return -1;
    }
};

template <class Bytes> bool walk(Bytes& b, qint64 n)
{
    if (n < 4 || b.at(0) != 0xFF || b.at(1) != 0xD8)
        return false;
    bool scanSeen = false, inScan = false;
    qint64 i = 2;
    while (i < n) {
        if (inScan) {
            // Entropy-coded data: 0xFF is followed by 0x00 (a stuffed byte), a restart marker, fill bytes
            // or the marker that ends the scan. Everything else is skipped at memory speed.
            i = b.nextFF(i);
            if (i < 0 || i + 1 >= n)
                return false;
            const int next = b.at(i + 1);
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                i += 2;
                continue;
            }
            if (next == 0xFF) {
                ++i;
                continue;
            }
            // i still points at the 0xFF, so the segment code below reads this marker; a
            // progressive file comes through here between its scans.
            inScan = false;
        }
        if (b.at(i) != 0xFF)
            return false;  // between segments only markers may stand
        while (i < n && b.at(i) == 0xFF)
            ++i;
        if (i >= n)
            return false;
        const int marker = b.at(i++);
        if (marker == 0xD9)
            return scanSeen;  // end of image: whatever follows it is not part of the picture
        if (marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7))
            return false;
        if (i + 2 > n)
            return false;
        // Adding len lands on the next marker or, after a scan header, on its first coded byte. A
        // failed read makes len negative, which is refused too.
        const qint64 len = qint64(b.at(i)) << 8 | b.at(i + 1);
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
}  // namespace

bool isComplete(const uchar* p, qint64 n)
{
    MemoryBytes bytes{p, n};
    return walk(bytes, n);
}

bool isComplete(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool complete = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // One buffer per thread, kept between calls, so parallel checks share nothing and each
        // file avoids a new allocation.
        thread_local std::vector<uchar> buffer(size_t(1) << 20);
        FileBytes bytes{fd, qint64(st.st_size), buffer};
        complete = walk(bytes, qint64(st.st_size));
    }
    ::close(fd);
    return complete;
}

bool unchanged(const QString& path, const JpegInfo& info)
{
    const QFileInfo fi(path);
    return fi.isFile() && fi.size() == info.fileSize && fi.lastModified() == info.modified;
}

}  // namespace jpeginfo
