/*
 * Decides whether a JPEG's embedded preview can replace a scaled decode, and limits the memory
 * that concurrent decodes reserve. embeddedPreview reads the preview through Exiv2 and accepts it
 * only if previewFits agrees. For a full decode, isProgressiveJpeg and progressiveDecodeBytes
 * supply the figures for a DecodeBudget, whose instances share one mutex-guarded Budget and block
 * in the constructor until there is room.
 */
#include "foundation/imaging/EmbeddedThumbnail.h"
#include "core/OutsideImageReader.h"
#include "platform/imagebox/metadata/ExivSupport.h"
#include <QBuffer>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace thumbnails {

bool previewFits(QSize preview, QSize imageSize, QSize drawn)
{
    if (preview.isEmpty() || imageSize.isEmpty())
        return false;
    if (preview.width() < drawn.width() || preview.height() < drawn.height())
        return false;
    const double want = double(imageSize.width()) / imageSize.height();
    const double got = double(preview.width()) / preview.height();
    // For a 6000 x 4000 image the ratio is 1.5 and the tolerance 0.015: a 160 x 107 preview (about
    // 1.495) passes, a 160 x 120 one (about 1.333) does not.
    return std::abs(got - want) <= 0.01 * want;
}

QImage embeddedPreview(const QString& path, QSize imageSize, QSize drawn)
{
    try {
        exivsupport::init();
        auto image = Exiv2::ImageFactory::open(exivsupport::fileName(path));
        if (!image.get())
            return {};
        image->readMetadata();
        Exiv2::ExifThumbC thumb(image->exifData());
        const Exiv2::DataBuf data = thumb.copy();
        // A preview is small by nature; anything large is not one.
        if (data.size_ <= 0 || data.size_ > 4 * 1024 * 1024)
            return {};
        QByteArray bytes(reinterpret_cast<const char*>(data.pData_), int(data.size_));
        QBuffer buffer(&bytes);
        OutsideImageReader reader(&buffer);
        // The sizes compared are in stored orientation; a preview turned on reading would have its
        // sides swapped and fail the check.
        reader.setAutoTransform(false);
        // The announced size rejects an unsuitable preview before its pixels are decoded; the
        // second check covers the size actually decoded.
        if (!previewFits(reader.size(), imageSize, drawn))
            return {};
        QImage picture = reader.read();
        if (picture.isNull() || !previewFits(picture.size(), imageSize, drawn))
            return {};
        return picture;
    } catch (...) {
        return {};
    }
}

bool isProgressiveJpeg(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    uchar head[2];
    if (f.read(reinterpret_cast<char*>(head), 2) != 2 || head[0] != 0xFF || head[1] != 0xD8)
        return false;
    // Markers up to the first frame header; a bounded walk over their lengths.
    for (int n = 0; n < 256; ++n) {
        uchar m[4];
        if (f.read(reinterpret_cast<char*>(m), 4) != 4 || m[0] != 0xFF)
            return false;
        const int marker = m[1];
        if (marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE)
            return true;
        // C4, C8 and CC lie in the same range but are not frame headers, so the walk passes over
        // them. Another frame type, or the start of scan (DA), settles the answer as not
        // progressive.
        if ((marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) || marker == 0xDA)
            return false;
        const int length = (m[2] << 8) | m[3];
        // The length counts its own two bytes, already read: 16 means 14 more to skip. A value
        // below 2 is malformed and would move the position backwards.
        if (length < 2 || !f.seek(f.pos() + length - 2))
            return false;
    }
    return false;
}

qint64 progressiveDecodeBytes(QSize imageSize, int components)
{
    // Two bytes per coefficient: 6000 x 4000 with 3 components gives 144,000,000. The first factor
    // is widened so that the product is computed in 64 bits.
    return qint64(imageSize.width()) * imageSize.height() * std::max(components, 1) * 2;
}

namespace {
struct Budget {
    std::mutex lock;
    std::condition_variable freed;
    qint64 limit = qint64(512) * 1024 * 1024;
    qint64 used = 0;
    qint64 highWater = 0;
};
Budget& budget()
{
    static Budget b;
    return b;
}
}  // namespace

DecodeBudget::DecodeBudget(qint64 bytes) : m_bytes(std::max<qint64>(bytes, 0))
{
    Budget& b = budget();
    std::unique_lock<std::mutex> lock(b.lock);
    // With a limit of 512 MB and 300 MB in use, another 300 MB waits. A 600 MB request proceeds
    // once nothing is in use; without the first condition it would wait forever.
    b.freed.wait(lock, [&] { return b.used == 0 || b.used + m_bytes <= b.limit; });
    b.used += m_bytes;
    b.highWater = std::max(b.highWater, b.used);
}

DecodeBudget::~DecodeBudget()
{
    Budget& b = budget();
    {
        const std::lock_guard<std::mutex> guard(b.lock);
        b.used -= m_bytes;
    }
    // All waiters are woken because their sizes differ: the room freed may suit a small request
    // but not a large one.
    b.freed.notify_all();
}

void DecodeBudget::setLimit(qint64 bytes)
{
    Budget& b = budget();
    {
        const std::lock_guard<std::mutex> guard(b.lock);
        b.limit = std::max<qint64>(bytes, 1);
    }
    b.freed.notify_all();
}

qint64 DecodeBudget::highWater()
{
    Budget& b = budget();
    const std::lock_guard<std::mutex> guard(b.lock);
    return b.highWater;
}

void DecodeBudget::resetHighWater()
{
    Budget& b = budget();
    const std::lock_guard<std::mutex> guard(b.lock);
    // Restarts from what is held now, not from zero, since running decodes still count.
    b.highWater = b.used;
}

}  // namespace thumbnails
