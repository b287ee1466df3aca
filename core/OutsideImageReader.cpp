#include "core/OutsideImageReader.h"
#include "core/OutsideFile.h"
#include <QIODevice>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <unistd.h>
#include <vector>

namespace {

// Reads n bytes at the offset into out; false when they are not all there.
using ReadAt = std::function<bool(int64_t offset, char* out, int n)>;

// Whether the bytes (size in all, read through readAt) are a PNG whose chunks claim more than follows
// them. False for anything that is not a PNG.
bool pngOverruns(int64_t size, const ReadAt& readAt)
{
    static const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    char head[8];
    if (size < 8 || !readAt(0, head, 8) || std::memcmp(head, signature, 8) != 0)
        return false;
    int64_t at = 8;
    while (at + 8 <= size) {
        if (!readAt(at, head, 8))
            return false;
        const auto* p = reinterpret_cast<const unsigned char*>(head);
        const uint32_t length = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
        if (length > 0x7FFFFFFFu)
            return true;  // beyond what the format allows
        const bool pixels = std::memcmp(head + 4, "IDAT", 4) == 0;
        if (std::memcmp(head + 4, "IEND", 4) == 0)
            return false;
        // The chunk's data and its CRC.
        const int64_t next = at + 8 + int64_t(length) + 4;
        if (next > size)
            return !pixels;
        at = next;
    }
    return false;
}

// Whether the file at the path is a regular one that is not a PNG overrunning its end.
bool fileFits(const QString& path)
{
    int64_t size = 0;
    const int fd = outsidefile::openRegular(path, std::numeric_limits<int64_t>::max(), &size);
    if (fd < 0)
        return false;
    // Read through a window of 64 KB: a large PNG's pixel chunks are often 8 KB apart.
    std::vector<char> window(64 * 1024);
    int64_t windowAt = 0, windowBytes = 0;
    const bool overruns = pngOverruns(size, [&](int64_t offset, char* out, int n) {
        if (offset < windowAt || offset + n > windowAt + windowBytes) {
            windowAt = offset;
            windowBytes = std::max<ssize_t>(::pread(fd, window.data(), window.size(), off_t(offset)), 0);
            if (n > windowBytes)
                return false;
        }
        std::memcpy(out, window.data() + (offset - windowAt), size_t(n));
        return true;
    });
    ::close(fd);
    return !overruns;
}

bool deviceFits(QIODevice* device)
{
    if (!device)
        return false;
    // The reader would open a closed device itself; a stream cannot be walked ahead and is left to Qt.
    if ((!device->isOpen() && !device->open(QIODevice::ReadOnly)) || device->isSequential())
        return true;
    const qint64 start = device->pos();
    const bool overruns = pngOverruns(device->size() - start, [device, start](int64_t offset, char* out, int n) {
        return device->seek(start + offset) && device->read(out, n) == n;
    });
    device->seek(start);
    return !overruns;
}

}  // namespace

OutsideImageReader::OutsideImageReader(const QString& path)
{
    if (fileFits(path))
        setFileName(path);
}

OutsideImageReader::OutsideImageReader(QIODevice* device, const QByteArray& format)
{
    if (deviceFits(device)) {
        setDevice(device);
        setFormat(format);
    }
}
