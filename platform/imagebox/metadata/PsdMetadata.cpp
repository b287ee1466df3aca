/*
 * Takes the EXIF, XMP and IPTC blocks out of a PSD file's image resources and puts changed ones
 * back. split() locates that section by the length fields and parses it, and both read() and
 * write() start from its result. write() then joins the bytes before the section, a new length,
 * the new section and the bytes after it.
 */
#include "platform/imagebox/metadata/PsdMetadata.h"
#include "core/VbError.h"
#include "platform/imagebox/metadata/PhotoshopResources.h"

namespace psdmeta {

namespace {
[[noreturn]] void fail(const QString& what) { vbRaise(vb::errUnexpected, what); }

uint32_t be32(const QByteArray& b, qsizetype at)
{
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) | (uint32_t(uint8_t(b[at + 2])) << 8)
           | uint8_t(b[at + 3]);
}

struct Sections {
    qsizetype resourcesAt = 0;  // the length field of the image resources
    qsizetype resourcesEnd = 0;
    QList<irb::Resource> resources;
};

Sections split(const QByteArray& f)
{
    if (!isPsd(f))
        fail(QStringLiteral("Not a PSD file"));
    Sections s;
    // A 26-byte header comes first, then the colour data behind a 4-byte length, then the
    // resources behind another. With 768 bytes of colour data the resources' length field is at
    // 798.
    s.resourcesAt = 26 + 4 + be32(f, 26);
    if (s.resourcesAt + 4 > f.size())
        fail(QStringLiteral("The PSD file is damaged"));
    s.resourcesEnd = s.resourcesAt + 4 + be32(f, s.resourcesAt);
    if (s.resourcesEnd > f.size()
        || !irb::parse(f.mid(s.resourcesAt + 4, s.resourcesEnd - s.resourcesAt - 4), s.resources))
        fail(QStringLiteral("The PSD file's image resources cannot be read"));
    return s;
}

QByteArray orEmpty(const QByteArray& b) { return b.isNull() ? QByteArray() : b; }
}

bool isPsd(const QByteArray& file) { return file.size() >= 34 && file.startsWith("8BPS"); }

ImageMetadata read(const QByteArray& file)
{
    const Sections s = split(file);
    ImageMetadata md;
    md.exif = orEmpty(irb::find(s.resources, irb::kExif));
    md.iptc = orEmpty(irb::find(s.resources, irb::kIptc));
    md.xmp = orEmpty(irb::find(s.resources, irb::kXmp));
    return md;
}

QByteArray write(const QByteArray& file, const ImageMetadata& md)
{
    Sections s = split(file);
    const ImageMetadata now = read(file);
    // put() removes a resource only when given null data, so an empty block is turned into a null
    // one.
    if (md.exif != now.exif)
        irb::put(s.resources, irb::kExif, md.exif.isEmpty() ? QByteArray() : md.exif);
    if (md.xmp != now.xmp)
        irb::put(s.resources, irb::kXmp, md.xmp.isEmpty() ? QByteArray() : md.xmp);
    // putIptc() instead of put(), so that the digest resource is handled along with the block.
    if (md.iptc != now.iptc)
        irb::putIptc(s.resources, md.iptc);
    const QByteArray resources = irb::serialise(s.resources);
    QByteArray length(4, '\0');
    const auto n = static_cast<uint32_t>(resources.size());
    for (int i = 0; i < 4; ++i)
        length[i] = char((n >> (8 * (3 - i))) & 0xFF);
    return file.left(s.resourcesAt) + length + resources + file.mid(s.resourcesEnd);
}

}
