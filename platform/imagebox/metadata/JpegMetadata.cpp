/*
 * Works on a JPEG held whole in memory. split cuts it into its marker segments up to the start of
 * scan, and the image data after that point is carried along as one opaque tail. Reading looks up
 * segments by marker and identifier, while writing compares each metadata block with what the file
 * holds now, changes the segments of the differing blocks and joins the list again. All positions
 * are indexes into that list, so an insertion or removal shifts the ones behind it, which is why
 * the write works in the order EXIF, XMP, IPTC.
 */
#include "platform/imagebox/metadata/JpegMetadata.h"
#include "core/VbError.h"
#include "platform/imagebox/metadata/PhotoshopResources.h"
#include <vector>

namespace jpegmeta {

namespace {
// The lengths are given explicitly because the identifiers end in NUL bytes that belong to them
// and that a plain C string would drop.
const QByteArray kExifId("Exif\0\0", 6);
const QByteArray kXmpId("http://ns.adobe.com/xap/1.0/\0", 29);
const QByteArray kPsId("Photoshop 3.0\0", 14);
// A segment's 16-bit length counts its own two bytes, which leaves 65533 for the identifier and
// the data together.
constexpr qsizetype kMaxSegmentData = 0xFFFF - 2;

[[noreturn]] void fail(const QString& what) { vbRaise(vb::errUnexpected, what); }

struct Segment {
    uint8_t marker = 0;
    QByteArray bytes;     // marker, length and data
    QByteArray trailing;  // bytes some writers leave before the next marker, kept as they are
    // Skips 0xFF, the marker code and the two length bytes.
    QByteArray data() const { return bytes.mid(4); }
    bool is(uint8_t m, const QByteArray& id) const { return marker == m && data().startsWith(id); }
};

struct Layout {
    std::vector<Segment> segments;
    QByteArray rest;  // from the start of scan (or the end marker) on
};

Layout split(const QByteArray& f)
{
    Layout l;
    if (!isJpeg(f))
        fail(QStringLiteral("Not a JPEG file"));
    // Starts behind the two bytes of the start marker, which write puts back itself.
    qsizetype at = 2;
    while (at + 1 < f.size()) {
        // Bytes that are not a marker are kept with the segment before them. With no segment yet
        // there is nothing to attach them to, so the file is refused.
        if (uint8_t(f[at]) != 0xFF) {
            const qsizetype next = f.indexOf('\xFF', at);
            if (next < 0 || l.segments.empty())
                fail(QStringLiteral("The JPEG file is damaged before its image data"));
            l.segments.back().trailing += f.mid(at, next - at);
            at = next;
            continue;
        }
        // A marker code may be preceded by several 0xFF fill bytes; m ends on the code itself.
        qsizetype m = at + 1;
        while (m < f.size() && uint8_t(f[m]) == 0xFF)
            ++m;
        if (m >= f.size())
            break;
        const uint8_t marker = uint8_t(f[m]);
        if (marker == 0xDA || marker == 0xD9) {
            l.rest = f.mid(at);
            return l;
        }
        if (m + 2 >= f.size())
            break;
        // The length is big-endian and includes itself, so less than 2 is impossible. With the
        // marker code at m = 3 and a length of 16, the next marker is expected at 3 + 1 + 16 = 20.
        const qsizetype len = (qsizetype(uint8_t(f[m + 1])) << 8) | uint8_t(f[m + 2]);
        if (len < 2 || m + 1 + len > f.size())
            fail(QStringLiteral("The JPEG file is damaged before its image data"));
        Segment s;
        s.marker = marker;
        s.bytes = QByteArray("\xFF", 1) + f.mid(m, 1 + len);
        l.segments.push_back(s);
        at = m + 1 + len;
    }
    fail(QStringLiteral("The JPEG file has no image data"));
}

Segment makeSegment(uint8_t marker, const QByteArray& data)
{
    if (data.size() > kMaxSegmentData)
        fail(QStringLiteral("The metadata is too large for a JPEG segment"));
    Segment s;
    s.marker = marker;
    const auto len = static_cast<int>(data.size() + 2);
    // Stores the length high byte first: 300 bytes of data give 302, written as 01 2E.
    s.bytes = QByteArray("\xFF", 1) + char(marker) + char(len >> 8) + char(len & 0xFF) + data;
    return s;
}

// The identifier is needed beside the marker because EXIF and XMP share APP1 (0xE1). Gives the
// first match, or -1.
int indexOf(const Layout& l, uint8_t marker, const QByteArray& id)
{
    for (size_t i = 0; i < l.segments.size(); ++i)
        if (l.segments[i].is(marker, id))
            return static_cast<int>(i);
    return -1;
}

// Where a new metadata segment goes: after the JFIF (APP0) segments that open the file, or after `after`.
int insertionPoint(const Layout& l, int after)
{
    if (after >= 0)
        return after + 1;
    int at = 0;
    while (at < static_cast<int>(l.segments.size()) && l.segments[static_cast<size_t>(at)].marker == 0xE0)
        ++at;
    return at;
}

// One resource block may be spread over several APP13 segments; their data is joined without the
// identifiers, since a resource can cross a segment border.
QByteArray photoshopData(const Layout& l)
{
    QByteArray all;
    for (const Segment& s : l.segments)
        if (s.is(0xED, kPsId))
            all += s.data().mid(kPsId.size());
    return all;
}

// Replaces (or with an empty `data` removes) the first segment of that kind; a new one goes at `at`.
int replace(Layout& l, uint8_t marker, const QByteArray& id, const QByteArray& data, int at)
{
    const int i = indexOf(l, marker, id);
    if (data.isEmpty()) {
        if (i >= 0)
            l.segments.erase(l.segments.begin() + i);
        // With nothing left at i, the segment before it becomes the one a later block follows; -1
        // sends insertionPoint back to the start of the file.
        return i >= 0 ? i - 1 : at - 1;
    }
    const Segment s = makeSegment(marker, id + data);
    if (i >= 0) {
        l.segments[static_cast<size_t>(i)] = s;
        return i;
    }
    l.segments.insert(l.segments.begin() + at, s);
    return at;
}
}

bool isJpeg(const QByteArray& file) { return file.size() > 4 && uint8_t(file[0]) == 0xFF && uint8_t(file[1]) == 0xD8; }

ImageMetadata read(const QByteArray& file)
{
    const Layout l = split(file);
    ImageMetadata md;
    const int e = indexOf(l, 0xE1, kExifId), x = indexOf(l, 0xE1, kXmpId);
    if (e >= 0)
        md.exif = l.segments[static_cast<size_t>(e)].data().mid(kExifId.size());
    if (x >= 0)
        md.xmp = l.segments[static_cast<size_t>(x)].data().mid(kXmpId.size());
    QList<irb::Resource> resources;
    if (irb::parse(photoshopData(l), resources))
        md.iptc = irb::find(resources, irb::kIptc);
    if (md.iptc.isNull())
        md.iptc = QByteArray();
    return md;
}

// Both split and read work on the same bytes, so `now` describes exactly the segments in `l`.
// Blocks that compare equal are not rebuilt; they only move `last` forward.
QByteArray write(const QByteArray& file, const ImageMetadata& md)
{
    Layout l = split(file);
    const ImageMetadata now = read(file);
    int last = -1;  // the metadata segment a new one follows
    if (md.exif != now.exif)
        last = replace(l, 0xE1, kExifId, md.exif, insertionPoint(l, -1));
    else if (indexOf(l, 0xE1, kExifId) >= 0)
        last = indexOf(l, 0xE1, kExifId);
    if (md.xmp != now.xmp)
        last = replace(l, 0xE1, kXmpId, md.xmp, insertionPoint(l, last));
    else if (indexOf(l, 0xE1, kXmpId) >= 0)
        last = indexOf(l, 0xE1, kXmpId);
    if (md.iptc != now.iptc) {
        QList<irb::Resource> resources;
        // The IPTC block shares APP13 with other Photoshop resources. If they cannot be parsed,
        // rewriting would lose them, so the write fails instead.
        if (!irb::parse(photoshopData(l), resources))
            fail(QStringLiteral("The file's Photoshop segment cannot be read; its IPTC data was left alone"));
        irb::putIptc(resources, md.iptc);
        const QByteArray data = irb::serialise(resources);
        int first = indexOf(l, 0xED, kPsId);
        // Runs from the back so that the indexes still to be visited stay valid. `first` stays
        // valid too, as no matching segment lies before it.
        for (size_t i = l.segments.size(); i-- > 0;)
            if (l.segments[i].is(0xED, kPsId))
                l.segments.erase(l.segments.begin() + static_cast<long>(i));
        if (first < 0)
            first = insertionPoint(l, std::min(last, static_cast<int>(l.segments.size()) - 1));
        // Each part repeats the 14-byte identifier, leaving 65519 bytes: 100000 bytes of resources
        // become parts of 65519 and 34481. Empty data makes no part.
        const qsizetype chunk = kMaxSegmentData - kPsId.size();
        std::vector<Segment> parts;
        for (qsizetype at = 0; at < data.size(); at += chunk)
            parts.push_back(makeSegment(0xED, kPsId + data.mid(at, chunk)));
        l.segments.insert(l.segments.begin() + first, parts.begin(), parts.end());
    }
    QByteArray out("\xFF\xD8", 2);
    for (const Segment& s : l.segments)
        out += s.bytes + s.trailing;
    return out + l.rest;
}

bool density(const QByteArray& file, int& x, int& y, int& unit)
{
    const Layout l = split(file);
    for (const Segment& s : l.segments) {
        const QByteArray d = s.data();
        // In the JFIF data the unit is at byte 7, followed by the two big-endian densities, hence
        // the minimum of 12 bytes. Unit 0 gives only an aspect ratio and is passed over.
        if (s.marker == 0xE0 && d.startsWith(QByteArray("JFIF\0", 5)) && d.size() >= 12) {
            const int units = uint8_t(d[7]);
            x = (uint8_t(d[8]) << 8) | uint8_t(d[9]);
            y = (uint8_t(d[10]) << 8) | uint8_t(d[11]);
            // x and y are already overwritten when this test fails, so a caller must not rely on
            // them after false.
            if ((units == 1 || units == 2) && x > 0 && y > 0) {
                unit = units;
                return true;
            }
        }
    }
    return false;
}

bool frameSize(const QByteArray& file, int& width, int& height)
{
    const Layout l = split(file);
    for (const Segment& s : l.segments) {
        // The frame headers lie in 0xC0 to 0xCF, but 0xC4, 0xC8 and 0xCC in that range are not
        // frames.
        const bool frame =
            s.marker >= 0xC0 && s.marker <= 0xCF && s.marker != 0xC4 && s.marker != 0xC8 && s.marker != 0xCC;
        const QByteArray d = s.data();
        if (frame && d.size() >= 5) {
            // The sample precision comes first, then the height, then the width. A height of 0 is
            // legal in a JPEG but gives no usable size, so the result is false.
            height = (uint8_t(d[1]) << 8) | uint8_t(d[2]);
            width = (uint8_t(d[3]) << 8) | uint8_t(d[4]);
            return width > 0 && height > 0;
        }
    }
    return false;
}

}
