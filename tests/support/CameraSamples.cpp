#include "tests/support/CameraSamples.h"
#include "tests/support/PeerTools.h"
#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTransform>
#include <libheif/heif.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace camerasamples {
namespace {

// ---- a little-endian TIFF, laid out directory by directory

enum Type : uint16_t { tByte = 1, tAscii = 2, tShort = 3, tLong = 4, tRational = 5, tUndefined = 7, tSrational = 10 };

struct Entry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    QByteArray data;  // the value's bytes, little-endian
};

void put16(QByteArray& b, uint16_t v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
void put32(QByteArray& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

Entry ascii(uint16_t tag, const QByteArray& text)
{
    QByteArray d = text;
    d.append('\0');
    return {tag, tAscii, uint32_t(d.size()), d};
}
Entry shorts(uint16_t tag, std::initializer_list<uint16_t> values)
{
    QByteArray d;
    for (uint16_t v : values)
        put16(d, v);
    return {tag, tShort, uint32_t(values.size()), d};
}
Entry longs(uint16_t tag, std::initializer_list<uint32_t> values)
{
    QByteArray d;
    for (uint32_t v : values)
        put32(d, v);
    return {tag, tLong, uint32_t(values.size()), d};
}
Entry bytes(uint16_t tag, uint16_t type, const QByteArray& d) { return {tag, type, uint32_t(d.size()), d}; }
Entry rationals(uint16_t tag, uint16_t type, const std::vector<std::pair<int64_t, int64_t>>& values)
{
    QByteArray d;
    for (const auto& [n, den] : values) {
        put32(d, uint32_t(int32_t(n)));
        put32(d, uint32_t(int32_t(den)));
    }
    return {tag, type, uint32_t(values.size()), d};
}

// One directory at `at`: its entries (sorted), the link to the next, then the values that do not fit in
// an entry. The size does not depend on the values, so a first pass with placeholders finds the offsets.
QByteArray directory(std::vector<Entry> entries, uint32_t at, uint32_t next = 0)
{
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    QByteArray head, tail;
    put16(head, uint16_t(entries.size()));
    const uint32_t tailAt = at + 2 + 12 * uint32_t(entries.size()) + 4;
    for (const Entry& e : entries) {
        put16(head, e.tag);
        put16(head, e.type);
        put32(head, e.count);
        if (e.data.size() <= 4) {
            head.append(e.data.leftJustified(4, '\0'));
        } else {
            put32(head, tailAt + uint32_t(tail.size()));
            tail.append(e.data);
            if (tail.size() % 2)
                tail.append('\0');
        }
    }
    put32(head, next);
    return head + tail;
}

QByteArray tiffHeader(uint32_t firstIfd)
{
    QByteArray h("II*\0", 4);
    put32(h, firstIfd);
    return h;
}

std::vector<Entry> cameraImageEntries()
{
    return {ascii(271, kMake), ascii(272, kModel), ascii(315, kArtist), ascii(305, "Field One Firmware 1.0")};
}

std::vector<Entry> exifEntries()
{
    return {ascii(36867, kDateTimeOriginal), bytes(36864, tUndefined, "0231"), rationals(33434, tRational, {{1, 250}}),
            rationals(33437, tRational, {{56, 10}}), shorts(34855, {200})};
}

double linear(int c)
{
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

QByteArray jpegBytes(const QImage& img, int quality)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, "jpeg");
    w.setQuality(quality);
    w.write(img.convertToFormat(QImage::Format_RGB888));
    return out;
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

// A picture with what photos have: gradients, soft shapes, fine texture, and a white highlight that
// covers a few percent of it (so a raw developer's automatic brightness leaves it as it is).
QImage photo(int width, int height, int seed)
{
    QImage img(width, height, QImage::Format_RGB32);
    QRandomGenerator rng(quint32(seed + 7));
    QPainter p(&img);
    QLinearGradient g(0, 0, width, height);
    g.setColorAt(0, QColor::fromHsv((seed * 47 + 20) % 360, 150, 220));
    g.setColorAt(1, QColor::fromHsv((seed * 83 + 200) % 360, 190, 70));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::NoPen);
    const int r = std::max(4, std::min(width, height) / 8);
    for (int i = 0; i < 24; ++i) {
        p.setBrush(QColor::fromRgb(int(rng.bounded(256)), int(rng.bounded(256)), int(rng.bounded(256)), 170));
        p.drawEllipse(QPoint(int(rng.bounded(width)), int(rng.bounded(height))), r / 2 + int(rng.bounded(r)),
                      r / 2 + int(rng.bounded(r)));
    }
    // The highlight: a white band along the top, about 4% of the picture.
    p.fillRect(QRect(0, 0, width, std::max(2, height / 25)), Qt::white);
    // A dark corner mark, so a wrong turn of the picture shows.
    p.fillRect(QRect(width - width / 6, height - height / 5, width / 6, height / 5), QColor(20, 30, 140));
    p.end();
    for (int y = height / 25; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = int(rng.bounded(9)) - 4;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + n, 0, 254), std::clamp(qGreen(c) + n, 0, 254),
                           std::clamp(qBlue(c) + n, 0, 254));
        }
    }
    return img;
}

// The picture as a JPEG (quality 92) with the camera's EXIF and the EXIF Orientation (1..8) given;
// `stored` is the picture as the sensor saw it. False when writing or exiftool fails.
bool writeCameraJpeg(const QImage& stored, const QString& path, int orientation = 1)
{
    if (!writeFile(path, jpegBytes(stored, 92)))
        return false;
    return peer::exiftoolWrite(path, {QStringLiteral("-EXIF:Make=") + QLatin1String(kMake),
                                      QStringLiteral("-EXIF:Model=") + QLatin1String(kModel),
                                      QStringLiteral("-EXIF:Artist=") + QLatin1String(kArtist),
                                      QStringLiteral("-EXIF:DateTimeOriginal=") + QLatin1String(kDateTimeOriginal),
                                      QStringLiteral("-EXIF:Orientation#=") + QString::number(orientation)});
}

// heif-enc on a JPEG: HEIC, or AVIF when the output name ends in ".avif"; `thumbnail` is heif-enc's -t
// (the thumbnail's bounding size, 0 for none). The JPEG's EXIF goes along as the file's Exif item.
bool heifEnc(const QString& jpeg, const QString& output, int thumbnail)
{
    QStringList args{QStringLiteral("-q"), QStringLiteral("90")};
    if (thumbnail > 0)
        args << QStringLiteral("-t") << QString::number(thumbnail);
    args << QStringLiteral("-o") << output << jpeg;
    return peer::run(QStringLiteral("heif-enc"), args, 300000).exitCode == 0 && QFile::exists(output);
}

// A HEIC (or AVIF for ".avif") written with libheif's encoder API: `stored` as the coded picture, the
// rotation and mirroring of the EXIF `orientation` as the file's transformations (irot/imir), a thumbnail
// of that bounding size (0: none) and `exifTiff` (a TIFF-structured EXIF block, may be empty) as the Exif
// item. Quality 90.
bool writeHeif(const QImage& stored, const QString& path, int orientation, int thumbnail, const QByteArray& exifTiff)
{
    const bool avif = path.endsWith(QLatin1String(".avif"), Qt::CaseInsensitive);
    heif_context* ctx = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    bool ok =
        heif_context_get_encoder_for_format(ctx, avif ? heif_compression_AV1 : heif_compression_HEVC, &encoder).code
        == heif_error_Ok;
    heif_image* image = nullptr;
    const QImage rgb = stored.convertToFormat(QImage::Format_RGB888);
    if (ok) {
        heif_encoder_set_lossy_quality(encoder, 90);
        ok = heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code
                 == heif_error_Ok
             && heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8).code
                    == heif_error_Ok;
    }
    if (ok) {
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < rgb.height(); ++y)
            std::memcpy(plane + y * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
        heif_encoding_options* options = heif_encoding_options_alloc();
        options->image_orientation = static_cast<heif_orientation>(std::clamp(orientation, 1, 8));
        heif_image_handle* handle = nullptr;
        ok = heif_context_encode_image(ctx, image, encoder, options, &handle).code == heif_error_Ok;
        if (ok && thumbnail > 0) {
            heif_image_handle* thumb = nullptr;
            ok = heif_context_encode_thumbnail(ctx, image, handle, encoder, options, thumbnail, &thumb).code
                 == heif_error_Ok;
            if (thumb)
                heif_image_handle_release(thumb);
        }
        if (ok && !exifTiff.isEmpty())
            ok = heif_context_add_exif_metadata(ctx, handle, exifTiff.constData(), int(exifTiff.size())).code
                 == heif_error_Ok;
        if (ok)
            ok = heif_context_write_to_file(ctx, QFile::encodeName(path).constData()).code == heif_error_Ok;
        if (handle)
            heif_image_handle_release(handle);
        heif_encoding_options_free(options);
    }
    if (image)
        heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(ctx);
    return ok;
}

// A small TIFF-structured EXIF block with the camera's Make, Model, Artist and DateTimeOriginal.
QByteArray cameraExifTiff()
{
    std::vector<Entry> ifd0 = cameraImageEntries();
    ifd0.push_back(longs(34665, {0}));
    const uint32_t exifAt = 8 + uint32_t(directory(ifd0, 8).size());
    ifd0.back() = longs(34665, {exifAt});
    return tiffHeader(8) + directory(ifd0, 8) + directory(exifEntries(), exifAt);
}

struct DngOptions {
    int orientation = 1;  // IFD0 Orientation
    QSize preview{0, 0};  // the embedded JPEG preview's size in the stored axes (empty: none)
    bool exif = true;     // the camera's EXIF in IFD0 and the Exif IFD
};

// A DNG of `stored`: the sRGB picture turned to linear light, as a camera's RGGB mosaic with the red and
// blue channels weaker than green (the camera's white balance, AsShotNeutral, brings them back), 16-bit
// samples, uncompressed; ColorMatrix1 is that of sRGB, so a developer that honours the file's white
// balance and renders to sRGB gives the picture back.
QByteArray dng(const QImage& stored, const DngOptions& o)
{
    const int w = stored.width() & ~1, h = stored.height() & ~1;
    // The mosaic: R G / G B, the camera's red and blue weaker than its green.
    constexpr double kRed = 0.5, kBlue = 0.7, kWhite = 16383;
    QByteArray raw;
    raw.reserve(w * h * 2);
    const QImage rgb = stored.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb c = line[x];
            double v;
            if (y % 2 == 0 && x % 2 == 0)
                v = linear(qRed(c)) * kRed;
            else if (y % 2 == 1 && x % 2 == 1)
                v = linear(qBlue(c)) * kBlue;
            else
                v = linear(qGreen(c));
            put16(raw, uint16_t(std::lround(std::clamp(v, 0.0, 1.0) * kWhite)));
        }
    }
    QByteArray preview;
    if (!o.preview.isEmpty())
        preview = jpegBytes(stored.scaled(o.preview, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 85);

    // XYZ (D65) to linear sRGB: the "camera" sees sRGB's primaries.
    const std::vector<std::pair<int64_t, int64_t>> colorMatrix = {
        {32404542, 10000000}, {-15371385, 10000000}, {-4985314, 10000000}, {-9692660, 10000000}, {18760108, 10000000},
        {415560, 10000000},   {556434, 10000000},    {-2040259, 10000000}, {10572252, 10000000}};
    auto ifd0Entries = [&](uint32_t subIfd, uint32_t exifIfd, uint32_t previewAt) {
        std::vector<Entry> e = {
            longs(254, {1}),
            shorts(274, {uint16_t(o.orientation)}),
            bytes(50706, tByte, QByteArray("\x01\x04\x00\x00", 4)),
            bytes(50707, tByte, QByteArray("\x01\x01\x00\x00", 4)),
            ascii(50708, QByteArray(kMake) + ' ' + kModel),
            rationals(50721, tSrational, colorMatrix),
            shorts(50778, {21}),
            rationals(50728, tRational, {{5, 10}, {1, 1}, {7, 10}}),
            longs(330, {subIfd}),
        };
        if (!preview.isEmpty()) {
            for (const Entry& x :
                 {longs(256, {uint32_t(o.preview.width())}), longs(257, {uint32_t(o.preview.height())}),
                  shorts(258, {8, 8, 8}), shorts(259, {7}), shorts(262, {6}), longs(273, {previewAt}), shorts(277, {3}),
                  longs(278, {uint32_t(o.preview.height())}), longs(279, {uint32_t(preview.size())})})
                e.push_back(x);
        } else {
            // A DNG's first directory is a preview; a tiny grey one stands in when none is wanted.
            for (const Entry& x :
                 {longs(256, {1}), longs(257, {1}), shorts(258, {8, 8, 8}), shorts(259, {1}), shorts(262, {2}),
                  longs(273, {previewAt}), shorts(277, {3}), longs(278, {1}), longs(279, {3})})
                e.push_back(x);
        }
        if (o.exif) {
            for (const Entry& x : cameraImageEntries())
                e.push_back(x);
            e.push_back(longs(34665, {exifIfd}));
        } else {
            e.push_back(ascii(271, kMake));
            e.push_back(ascii(272, kModel));
        }
        return e;
    };
    auto rawEntries = [&](uint32_t rawAt) {
        return std::vector<Entry>{longs(254, {0}),
                                  longs(256, {uint32_t(w)}),
                                  longs(257, {uint32_t(h)}),
                                  shorts(258, {16}),
                                  shorts(259, {1}),
                                  shorts(262, {32803}),
                                  longs(273, {rawAt}),
                                  shorts(277, {1}),
                                  longs(278, {uint32_t(h)}),
                                  longs(279, {uint32_t(raw.size())}),
                                  shorts(284, {1}),
                                  shorts(33421, {2, 2}),
                                  bytes(33422, tByte, QByteArray("\x00\x01\x01\x02", 4)),
                                  shorts(50714, {0}),
                                  shorts(50717, {uint16_t(kWhite)})};
    };
    if (preview.isEmpty())
        preview = QByteArray("\x80\x80\x80", 3);
    // First pass: the sizes, with placeholder offsets.
    const uint32_t ifd0At = 8;
    const uint32_t rawIfdAt = ifd0At + uint32_t(directory(ifd0Entries(0, 0, 0), ifd0At).size());
    const uint32_t exifAt = rawIfdAt + uint32_t(directory(rawEntries(0), rawIfdAt).size());
    const uint32_t previewAt = exifAt + uint32_t(directory(exifEntries(), exifAt).size());
    const uint32_t rawAt = (previewAt + uint32_t(preview.size()) + 1) & ~1u;
    QByteArray file = tiffHeader(ifd0At) + directory(ifd0Entries(rawIfdAt, exifAt, previewAt), ifd0At)
                      + directory(rawEntries(rawAt), rawIfdAt) + directory(exifEntries(), exifAt) + preview;
    while (uint32_t(file.size()) < rawAt)
        file.append('\0');
    return file + raw;
}

bool writeDng(const QImage& stored, const QString& path, const DngOptions& options)
{
    return writeFile(path, dng(stored, options));
}

}  // namespace

Set writeSet(const QString& dir, int width, int height)
{
    Set s;
    s.picture = photo(width, height, 3);
    s.jpeg = dir + QStringLiteral("/camera.jpg");
    s.heic = dir + QStringLiteral("/phone.heic");
    s.avif = dir + QStringLiteral("/phone.avif");
    s.turnedHeic = dir + QStringLiteral("/turned.heic");
    s.dng = dir + QStringLiteral("/camera.dng");
    s.turnedDng = dir + QStringLiteral("/turned.dng");
    s.bareDng = dir + QStringLiteral("/bare.dng");
    DngOptions turned;
    turned.orientation = 6;
    turned.preview = QSize(width / 2, height / 2);
    DngOptions plain = turned;
    plain.orientation = 1;
    DngOptions bare;
    bare.exif = false;
    s.ok = writeCameraJpeg(s.picture, s.jpeg) && heifEnc(s.jpeg, s.heic, 160) && heifEnc(s.jpeg, s.avif, 160)
           && writeHeif(s.picture, s.turnedHeic, 6, 160, cameraExifTiff()) && writeDng(s.picture, s.dng, plain)
           && writeDng(s.picture, s.turnedDng, turned) && writeDng(s.picture, s.bareDng, bare);
    return s;
}

QImage upright(const QImage& stored, int orientation)
{
    QImage img = stored;
    switch (orientation) {
    case 2: return img.mirrored(true, false);
    case 3: return img.transformed(QTransform().rotate(180));
    case 4: return img.mirrored(false, true);
    case 5: return img.mirrored(true, false).transformed(QTransform().rotate(270));
    case 6: return img.transformed(QTransform().rotate(90));
    case 7: return img.mirrored(true, false).transformed(QTransform().rotate(90));
    case 8: return img.transformed(QTransform().rotate(270));
    default: return img;
    }
}

double meanDifference(const QImage& a, const QImage& b)
{
    if (a.isNull() || b.isNull())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y =
        b.scaled(a.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int r = 0; r < x.height(); ++r) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c)
            sum += std::abs(qRed(p[c]) - qRed(q[c])) + std::abs(qGreen(p[c]) - qGreen(q[c]))
                   + std::abs(qBlue(p[c]) - qBlue(q[c]));
    }
    return sum / (3.0 * x.width() * x.height());
}

QByteArray withDeclaredSize(QByteArray heif, uint32_t width, uint32_t height)
{
    const qsizetype at = heif.indexOf("ispe");
    if (at < 0 || at + 16 > heif.size())
        return {};
    for (int i = 0; i < 4; ++i) {
        heif[at + 8 + i] = char((width >> (24 - 8 * i)) & 0xFF);
        heif[at + 12 + i] = char((height >> (24 - 8 * i)) & 0xFF);
    }
    return heif;
}

}
