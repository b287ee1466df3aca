/*
 * Reads and writes the metadata blocks of image files, choosing the way by extension first and
 * then, for JPEG, PNG and PSD, by the file's leading bytes. A TIFF page is patched in its own
 * directories, or goes through libtiff when it is a BigTIFF; camera formats are read through the
 * sandbox and refused for writing; exiv2 takes what no signature matches. Every change to a file
 * runs through replaceFileSafely: it is made on a copy beside the file, which takes the file's
 * place only after the whole write succeeded. The PDF producer and the IPTC container files use
 * the same path.
 */
#include "platform/imagebox/metadata/MetadataFiles.h"
#include "core/FullWrite.h"
#include "core/FileReplace.h"
#include "core/VbError.h"
#include "platform/imagebox/metadata/ExifBlockEdit.h"
#include "platform/imagebox/metadata/ExivSupport.h"
#include "platform/imagebox/metadata/JpegMetadata.h"
#include "platform/imagebox/metadata/PhotoshopResources.h"
#include "platform/imagebox/metadata/PngMetadata.h"
#include "platform/imagebox/metadata/PsdMetadata.h"
#include "platform/sandbox/CameraFormats.h"
#include "platform/sandbox/DecoderSandbox.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <tiffio.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace mdfiles {

// `step` says what was being done and is used only when the library gave no text: an empty reason
// while opening gives "Cannot read the file: no reason given while opening the file".
QString failureText(const QString& head, const QString& reason, const QString& step)
{
    const QString r = reason.trimmed();
    return head + QStringLiteral(": ") + (r.isEmpty() ? QStringLiteral("no reason given while ") + step : r);
}

namespace {

QString extensionOf(const QString& path) { return QFileInfo(path).suffix().toLower(); }

bool isTiff(const QString& ext) { return ext == QLatin1String("tif") || ext == QLatin1String("tiff"); }
// These extensions only admit a file to the JPEG, PNG and PSD code; which of the three it really
// is, read and write decide from the content.
bool isExivFormat(const QString& ext)
{
    return ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("jpe")
           || ext == QLatin1String("png") || ext == QLatin1String("psd");
}

[[noreturn]] void fail(const QString& what) { vbRaise(vb::errUnexpected, what); }
// A refused write of the copy beside the file: the reason of the call that failed, when there is one.
[[noreturn]] void failWriting(const QString& path, const VbError& e)
{
    // Without a system error number there is no system reason to quote, so the message names just
    // the folder.
    if (e.systemError() == 0)
        fail(QStringLiteral("Cannot write in the folder of ") + path);
    throw VbError(vb::errUnexpected, QStringLiteral("Cannot write %1: %2").arg(path, e.systemReason()),
                  e.systemError());
}
[[noreturn]] void fail(const QString& head, const QString& reason, const QString& step)
{
    fail(mdfiles::failureText(head, reason, step));
}
QString reasonOf(const std::exception& e) { return QString::fromLocal8Bit(e.what()); }

// libtiff with handlers of its own: errors are collected for the message, warnings (unknown tags) dropped.
struct Tiff {
    TIFF* tif = nullptr;
    QString error;
    Tiff(const QString& path, const char* mode)
    {
        // The handlers are set through the open options, so they apply to this handle alone and
        // already catch errors of the opening itself. They keep `this` as user data, so the object
        // must stay where it is while the file is open.
        TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
        TIFFOpenOptionsSetErrorHandlerExtR(opts, &Tiff::onError, this);
        TIFFOpenOptionsSetWarningHandlerExtR(opts, &Tiff::onWarning, this);
        tif = TIFFOpenExt(QFile::encodeName(path).constData(), mode, opts);
        // libtiff has copied the handlers into the handle by now, so the options can go.
        TIFFOpenOptionsFree(opts);
    }
    ~Tiff()
    {
        if (tif)
            TIFFClose(tif);
    }
    // Closing early lets the caller see errors that appear only while closing; the null pointer
    // keeps the destructor from closing again.
    void close()
    {
        if (tif)
            TIFFClose(tif);
        tif = nullptr;
    }
    static int onError(TIFF*, void* user, const char* module, const char* fmt, va_list ap)
    {
        char buf[512];
        vsnprintf(buf, sizeof buf, fmt, ap);
        auto* self = static_cast<Tiff*>(user);
        // Only the first error is kept: later ones are usually consequences of it.
        if (self->error.isEmpty())
            self->error =
                QString::fromLocal8Bit(module ? module : "") + QStringLiteral(": ") + QString::fromLocal8Bit(buf);
        // A non-zero result tells libtiff that the message is dealt with, so its global handler
        // does not print it as well.
        return 1;
    }
    static int onWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }
};

// Returns a field's value as raw bytes, copied because libtiff owns the memory and frees it with
// the directory. A field that is unknown or absent gives an empty array.
QByteArray tiffBytesField(TIFF* tif, uint32_t tag)
{
    const TIFFField* fip = TIFFFieldWithTag(tif, tag);
    if (!fip)
        return {};
    uint32_t count = 0;
    void* data = nullptr;
    // TIFFGetField is variadic and writes through the pointer it is given, so the count variable
    // must have the width the field declares, 16 or 32 bits.
    if (TIFFFieldSetGetCountSize(fip) == 2) {
        uint16_t c16 = 0;
        if (!TIFFGetField(tif, tag, &c16, &data))
            return {};
        count = c16;
    } else if (!TIFFGetField(tif, tag, &count, &data)) {
        return {};
    }
    if (!data)
        return {};
    // The count is in elements, not bytes: 3 elements of 4 bytes make 12 bytes.
    const int size = std::max(1, TIFFFieldSetGetSize(fip));
    return QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(count) * size);
}

// A negative limit reads the whole file; otherwise at most `limit` bytes come back, fewer when the
// file is shorter.
QByteArray readAllOf(const QString& path, qint64 limit = -1)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Cannot read the file"), f.errorString(), QStringLiteral("opening the file"));
    QByteArray b = limit < 0 ? f.readAll() : f.read(limit);
    // A read that fails part way still returns bytes, so the error state has to be asked for
    // separately.
    if (f.error() != QFileDevice::NoError)
        fail(QStringLiteral("Cannot read the file"), f.errorString(), QStringLiteral("reading the file"));
    return b;
}

void writeAllTo(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // The flush belongs to the test: QFile buffers, and a full disk may show only when the buffer
    // is written out.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        fail(QStringLiteral("Cannot write the file"), f.errorString(), QStringLiteral("writing the file"));
}

// Two 32-bit numbers, numerator first, in the byte order of the block. 72/1 is 48 00 00 00 01 00
// 00 00 in little-endian and 00 00 00 48 00 00 00 01 in big-endian.
QByteArray rational(bool be, uint32_t n, uint32_t d)
{
    QByteArray b(8, '\0');
    for (int i = 0; i < 4; ++i) {
        b[i] = char((n >> (be ? 8 * (3 - i) : 8 * i)) & 0xFF);
        b[4 + i] = char((d >> (be ? 8 * (3 - i) : 8 * i)) & 0xFF);
    }
    return b;
}

// The bytes must follow the block's own order, not the machine's: 2 is 00 02 when `be` is set and
// 02 00 otherwise.
QByteArray shortValue(bool be, uint16_t v)
{
    QByteArray b(2, '\0');
    b[be ? 1 : 0] = char(v & 0xFF);
    b[be ? 0 : 1] = char(v >> 8);
    return b;
}

QByteArray longValue(bool be, uint32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (be ? 8 * (3 - i) : 8 * i)) & 0xFF);
    return b;
}

// An EXIF block the program creates in a file that had none gets the tags EXIF requires of the first
// directory: the resolution (the file's own, else 72 per inch) and, in a JPEG, the chroma positioning; an
// EXIF directory it creates there gets the versions, the colour space (uncalibrated: the program cannot
// know it) and, in a JPEG, the component order and the picture's size.
QByteArray completeNewExif(QByteArray exif, int x, int y, int unit, bool jpeg, int width, int height)
{
    // A block whose header is not valid is handed back unchanged, since nothing could be inserted
    // into it.
    if (!exifedit::valid(exif))
        return exif;
    const bool be = exifedit::bigEndian(exif);
    using exifedit::Ifd;
    // Adds a tag only where it is missing, so values the user has set win over these defaults. The
    // 4 is the place in the TIFF header that holds the offset of the first directory.
    auto add = [&](uint16_t tag, uint16_t type, const QByteArray& v) {
        if (!exifedit::entryType(exif, 4, Ifd::Image, tag))
            exifedit::setEntry(exif, 4, Ifd::Image, tag, type, 1, v);
    };
    add(282, 5, rational(be, static_cast<uint32_t>(x), 1));
    add(283, 5, rational(be, static_cast<uint32_t>(y), 1));
    add(296, 3, shortValue(be, static_cast<uint16_t>(unit)));
    if (jpeg)
        add(531, 3, shortValue(be, 1));
    // Without an EXIF directory the work ends here; none is created just to hold the defaults.
    if (!exifedit::entryType(exif, 4, Ifd::Image, exifedit::kExifPointer))
        return exif;
    auto addExif = [&](uint16_t tag, uint16_t type, uint32_t count, const QByteArray& v) {
        if (!exifedit::entryType(exif, 4, Ifd::Photo, tag))
            exifedit::setEntry(exif, 4, Ifd::Photo, tag, type, count, v);
    };
    // The versions are four characters of type undefined without a closing NUL, hence the count of
    // 4.
    addExif(0x9000, 7, 4, "0232");
    addExif(0xA000, 7, 4, "0100");
    addExif(0xA001, 3, 1, shortValue(be, 0xFFFF));
    if (jpeg) {
        // The length is given because the last of the four bytes is NUL.
        addExif(0x9101, 7, 4, QByteArray("\1\2\3\0", 4));
        // Zero means the size is not known; both tags are then left out rather than written as 0.
        if (width > 0 && height > 0) {
            addExif(0xA002, 4, 1, longValue(be, static_cast<uint32_t>(width)));
            addExif(0xA003, 4, 1, longValue(be, static_cast<uint32_t>(height)));
        }
    }
    return exif;
}

// The resolution a PSD records (ResolutionInfo); false without one.
bool psdResolution(const QByteArray& file, int& x, int& y, int& unit)
{
    if (!psdmeta::isPsd(file))
        return false;
    // The file header takes 26 bytes, followed by the colour mode data with its own 4-byte length.
    // `at` ends on the length of the image resources, and the resources start 4 bytes further.
    const qsizetype at =
        26 + 4 + ((uint8_t(file[26]) << 24) | (uint8_t(file[27]) << 16) | (uint8_t(file[28]) << 8) | uint8_t(file[29]));
    QList<irb::Resource> res;
    if (at + 4 > file.size() || !irb::parse(file.mid(at + 4), res))
        return false;
    const QByteArray r = irb::find(res, 0x03ED);
    if (r.size() < 16)
        return false;
    // The resolutions are 16.16 fixed-point numbers, of which only the whole part is taken: 300 is
    // stored as 01 2C 00 00, and its first two bytes give 300.
    auto fixed = [&](int i) { return ((uint8_t(r[i]) << 8) | uint8_t(r[i + 1])); };
    x = fixed(0);
    y = fixed(8);
    unit = ((uint8_t(r[4]) << 8) | uint8_t(r[5])) == 2 ? 3 : 2;
    return x > 0 && y > 0;
}

// A TIFF page's resolution and colour description belong to its image data, not to its metadata.
bool describesPage(const Exiv2::Exifdatum& d)
{
    // These tags are filtered out when a page is read and skipped when it is patched, so their
    // absence from the block never counts as a deletion.
    static const uint16_t tags[] = {282, 283, 296, 301, 318, 319, 529, 530, 531, 532};
    return d.groupName() == "Image" && std::find(std::begin(tags), std::end(tags), d.tag()) != std::end(tags);
}

// libtiff supplies the IPTC and XMP fields and finds the page; exiv2 decodes the EXIF entries from
// the directory libtiff located. Trouble in the second half costs only the EXIF block, mostly
// without raising, while a file that does not open or a page that does not exist raises.
ImageMetadata readTiffPage(const QString& path, int page)
{
    ImageMetadata md;
    Tiff t(path, "r");
    if (!t.tif)
        fail(QStringLiteral("Cannot read the file"), t.error, QStringLiteral("opening the TIFF file"));
    if (page < 0 || !TIFFSetDirectory(t.tif, static_cast<tdir_t>(page)))
        fail(QStringLiteral("The file has no page %1").arg(page + 1));
    md.iptc = tiffBytesField(t.tif, TIFFTAG_RICHTIFFIPTC);
    // Zero bytes at the end are padding to whole elements, not part of the record stream; left in,
    // they would make equal blocks compare as different.
    while (md.iptc.endsWith('\0'))
        md.iptc.chop(1);
    md.xmp = tiffBytesField(t.tif, TIFFTAG_XMLPACKET);
    // These must be taken while the file is open, as the handle is closed before the mapping is
    // made.
    const uint64_t dirOffset = TIFFCurrentDirOffset(t.tif);
    const bool bigTiff = TIFFIsBigTIFF(t.tif);
    const bool swapped = TIFFIsByteSwapped(t.tif);
    t.close();
    if (bigTiff)
        return md;  // exiv2 reads classic TIFF only; the page keeps its IPTC and XMP

    // Let exiv2 decode this page's directory as if it were the first one: a private mapping of the file
    // with the header pointing at the page and the page's link to the next one cut.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Cannot read the file"));
    const qint64 size = f.size();
    // The private mapping makes the two changes below visible in memory only; the file keeps its
    // bytes. A file under 16 bytes, or one that cannot be mapped, keeps the IPTC and XMP found so
    // far.
    uchar* map = size >= 16 ? f.map(0, size, QFileDevice::MapPrivateOption) : nullptr;
    if (!map)
        return md;
    auto put32 = [&](qint64 at, uint32_t v) {
        if (swapped != (QSysInfo::ByteOrder == QSysInfo::BigEndian))
            v = __builtin_bswap32(v);
        std::memcpy(map + at, &v, 4);
    };
    auto get16 = [&](qint64 at) {
        uint16_t v;
        std::memcpy(&v, map + at, 2);
        if (swapped != (QSysInfo::ByteOrder == QSysInfo::BigEndian))
            v = __builtin_bswap16(v);
        return v;
    };
    // The offset and the entry count come from the file, so both are checked against its size
    // before anything is read or written through the mapping.
    if (dirOffset + 2 <= static_cast<uint64_t>(size)) {
        const uint64_t entries = get16(static_cast<qint64>(dirOffset));
        // A directory is a 2-byte count, 12 bytes per entry and a 4-byte link. One at offset 8
        // with 10 entries has its link at 8 + 2 + 120 = 130.
        const uint64_t nextAt = dirOffset + 2 + 12 * entries;
        if (nextAt + 4 <= static_cast<uint64_t>(size)) {
            put32(4, static_cast<uint32_t>(dirOffset));
            put32(static_cast<qint64>(nextAt), 0);
            Exiv2::ByteOrder order = Exiv2::littleEndian;
            Exiv2::ExifData all;
            try {
                order = Exiv2::ExifParser::decode(all, map, static_cast<uint32_t>(size));
            } catch (const std::exception&) {
                // A failed decode may leave entries behind; the block is then made from none of
                // them.
                all.clear();
            }
            Exiv2::ExifData kept;
            for (const auto& d : all) {
                // Structural entries such as sizes and strips describe this file's layout and
                // would be wrong in any other file the block is written to.
                if (!exivsupport::isListedGroup(d.groupName()) || exivsupport::isStructural(d))
                    continue;
                if (describesPage(d))
                    continue;
                kept.add(d);
            }
            // The file's byte order is kept, with little-endian as the fallback when exiv2 names
            // none.
            md.exif = exivsupport::encodeExif(kept, order == Exiv2::invalidByteOrder ? Exiv2::littleEndian : order);
        }
    }
    f.unmap(map);
    return md;
}

// Serves files with a known extension whose content carries none of the signatures read tests for.
// `step` moves along with the work, so an exception without text still tells where it happened.
ImageMetadata readWithExiv(const QString& path)
{
    exivsupport::init();
    ImageMetadata md;
    QString step = QStringLiteral("opening the file");
    try {
        auto image = Exiv2::ImageFactory::open(exivsupport::fileName(path));
        step = QStringLiteral("reading the metadata segments");
        image->readMetadata();
        step = QStringLiteral("decoding the metadata");
        Exiv2::ByteOrder order = image->byteOrder();
        if (order == Exiv2::invalidByteOrder)
            order = Exiv2::littleEndian;
        md.exif = exivsupport::encodeExif(image->exifData(), order);
        md.iptc = exivsupport::encodeIptc(image->iptcData());
        md.xmp = QByteArray::fromStdString(image->xmpPacket());
        // The raw packet is preferred because encoding the properties again would change its
        // bytes; encoding is only for images where exiv2 decoded properties but kept no packet.
        if (md.xmp.isEmpty() && !image->xmpData().empty())
            md.xmp = exivsupport::encodeXmp(image->xmpData());
    } catch (const std::exception& e) {
        fail(QStringLiteral("Cannot read the metadata"), reasonOf(e), step);
    }
    return md;
}

void writeWithExiv(const QString& target, const ImageMetadata& md)
{
    exivsupport::init();
    QString step = QStringLiteral("opening the file");
    try {
        auto image = Exiv2::ImageFactory::open(exivsupport::fileName(target));
        step = QStringLiteral("reading the file's metadata segments");
        image->readMetadata();  // keeps the blocks exiv2 does not replace below
        step = QStringLiteral("preparing the EXIF and IPTC data");
        image->setExifData(exivsupport::decodeExif(md.exif));
        image->setIptcData(exivsupport::decodeIptc(md.iptc));
        if (md.xmp.isEmpty()) {
            image->clearXmpPacket();
            image->clearXmpData();
        } else {
            // The packet goes in as it stands: setXmpPacket would parse it and refuse one that the
            // toolkit cannot read (a duplicate property), which must still be carried over.
            step = QStringLiteral("carrying over the XMP packet");
            image->xmpPacket() = md.xmp.toStdString();
            // Makes writeMetadata store the packet text itself; otherwise exiv2 would build a new
            // packet from its decoded properties and the assignment above would be lost.
            image->writeXmpFromPacket(true);
        }
        step = QStringLiteral("writing the metadata segments");
        image->writeMetadata();
    } catch (const std::exception& e) {
        fail(QStringLiteral("Cannot write the metadata"), reasonOf(e), step);
    }
}

// ---- TIFF: metadata fields of one directory set through libtiff, the image data left where it is ----

// Sets one field from an exiv2 value, in the form libtiff expects for that field; false when it cannot.
bool setTiffField(TIFF* tif, uint16_t tag, const Exiv2::Value& v)
{
    // The lookup uses the fields of the directory that is current in libtiff, so the EXIF or GPS
    // directory must have been created before its tags are set.
    const TIFFField* fip = TIFFFindField(tif, tag, TIFF_ANY);
    if (!fip)
        return false;
    const TIFFDataType type = TIFFFieldDataType(fip);
    const long count = v.count();
    if (type == TIFF_ASCII) {
        const std::string s = v.toString();
        return TIFFSetField(tif, tag, s.c_str()) == 1;
    }
    // An empty value has no element to pass, so it counts as not settable.
    if (count <= 0)
        return false;
    const int elem = TIFFFieldSetGetSize(fip);
    // libtiff takes rationals as float or double, not as numerator and denominator. The element
    // size, not the tag's type in the file, decides the layout of the buffer.
    const bool real = type == TIFF_RATIONAL || type == TIFF_SRATIONAL || type == TIFF_FLOAT || type == TIFF_DOUBLE;
    std::vector<unsigned char> buf(static_cast<size_t>(count) * static_cast<size_t>(std::max(elem, 1)));
    for (long i = 0; i < count; ++i) {
        unsigned char* at = buf.data() + i * elem;
        if (real && elem == 4) {
            const float f = v.toFloat(i);
            std::memcpy(at, &f, 4);
        } else if (real && elem == 8) {
            const double d = v.toFloat(i);
            std::memcpy(at, &d, 8);
        } else if (!real && elem == 1) {
            at[0] = static_cast<unsigned char>(v.toLong(i));
        } else if (!real && elem == 2) {
            const auto s = static_cast<uint16_t>(v.toLong(i));
            std::memcpy(at, &s, 2);
        } else if (!real && elem == 4) {
            const auto l = static_cast<uint32_t>(v.toLong(i));
            std::memcpy(at, &l, 4);
        } else if (!real && elem == 8) {
            const auto l = static_cast<uint64_t>(v.toLong(i));
            std::memcpy(at, &l, 8);
        } else {
            return false;
        }
    }
    // TIFFSetField is variadic, so each argument must have exactly the type libtiff will fetch: a
    // uint32_t for a 32-bit count, and an int for a 16-bit one, since smaller integers are
    // promoted.
    if (TIFFFieldPassCount(fip)) {
        if (TIFFFieldSetGetCountSize(fip) == 4)
            return TIFFSetField(tif, tag, static_cast<uint32_t>(count), buf.data()) == 1;
        return TIFFSetField(tif, tag, static_cast<int>(count), buf.data()) == 1;
    }
    const int fixed = TIFFFieldReadCount(fip);
    // A single value is passed directly instead of through a pointer; the multiplication makes it
    // a double, the type a variadic float argument has anyway.
    if (fixed == 1 && count >= 1) {
        if (real)
            return TIFFSetField(tif, tag, v.toFloat(0) * 1.0) == 1;
        if (elem == 8)
            return TIFFSetField(tif, tag, static_cast<uint64_t>(v.toLong(0))) == 1;
        return TIFFSetField(tif, tag, static_cast<uint32_t>(v.toLong(0))) == 1;
    }
    // A field with a fixed number of elements gets no count, so libtiff would read past a shorter
    // buffer. Any other length is refused.
    if (fixed > 1 && count == fixed)
        return TIFFSetField(tif, tag, buf.data()) == 1;
    return false;
}

bool setTiffBytes(TIFF* tif, uint32_t tag, QByteArray bytes)
{
    const TIFFField* fip = TIFFFieldWithTag(tif, tag);
    if (!fip)
        return false;
    // The size must come out in whole elements: 10 bytes in a field of 4-byte elements are padded
    // to 12 and passed as a count of 3.
    const int elem = std::max(1, TIFFFieldSetGetSize(fip));
    while (bytes.size() % elem)
        bytes.append('\0');
    const auto count = static_cast<uint32_t>(bytes.size() / elem);
    if (TIFFFieldSetGetCountSize(fip) == 2)
        return TIFFSetField(tif, tag, static_cast<int>(count), bytes.constData()) == 1;
    return TIFFSetField(tif, tag, count, bytes.constData()) == 1;
}

// Writes one custom directory (EXIF or GPS) of the entries of `group`; 0 when there are none.
uint64_t writeSubDirectory(TIFF* tif, const Exiv2::ExifData& ed, const char* group, bool gps)
{
    // Looks first, because creating the directory replaces the one libtiff has loaded, and an
    // empty one should not be written.
    bool any = false;
    for (const auto& d : ed)
        if (d.groupName() == group && !exivsupport::isStructural(d))
            any = true;
    if (!any)
        return 0;
    if ((gps ? TIFFCreateGPSDirectory(tif) : TIFFCreateEXIFDirectory(tif)) != 0)
        return 0;
    int set = 0;
    // Tags libtiff does not know or whose value does not fit are skipped; the directory is written
    // if at least one was accepted.
    for (const auto& d : ed)
        if (d.groupName() == group && !exivsupport::isStructural(d) && setTiffField(tif, d.tag(), d.value()))
            ++set;
    uint64_t offset = 0;
    if (set == 0 || !TIFFWriteCustomDirectory(tif, &offset))
        return 0;
    return offset;
}

// The directory tags that carry picture metadata; the EXIF block decides whether each stays.
const uint16_t kTiffMetadataTags[] = {269, 270, 271, 272, 274, 285, 305, 306, 315, 316, 33432};

// Used for BigTIFF. The order matters: the EXIF and GPS directories are written first to obtain
// their offsets, then the page is loaded again and given those offsets with the other fields, and
// last its directory is rewritten.
void writeTiffPage(const QString& file, int page, const ImageMetadata& md)
{
    Tiff t(file, "r+");
    if (!t.tif)
        fail(QStringLiteral("Cannot open the file for writing"), t.error, QStringLiteral("opening the TIFF file"));
    if (page < 0 || !TIFFSetDirectory(t.tif, static_cast<tdir_t>(page)))
        fail(QStringLiteral("The file has no page %1").arg(page + 1));
    const Exiv2::ExifData ed = exivsupport::decodeExif(md.exif);
    const uint64_t exifOffset = writeSubDirectory(t.tif, ed, "Photo", false);
    const uint64_t gpsOffset = writeSubDirectory(t.tif, ed, "GPSInfo", true);
    // Creating a custom directory discards the page loaded before, so it must be selected again;
    // otherwise the fields below would go into the wrong directory.
    if (!TIFFSetDirectory(t.tif, static_cast<tdir_t>(page)))
        fail(QStringLiteral("The page could not be read again"), t.error,
             QStringLiteral("reading the page's directory"));

    // A tag missing from the EXIF block is removed from the page, which is how a deletion reaches
    // the file. A value libtiff will not take is removed as well, so no outdated one stays.
    for (uint16_t tag : kTiffMetadataTags) {
        auto it = ed.findKey(Exiv2::ExifKey(tag, "Image"));
        if (it == ed.end() || !setTiffField(t.tif, tag, it->value()))
            TIFFUnsetField(t.tif, tag);
    }
    // An offset of 0 means there is no such directory, and the pointer is then removed instead of
    // being left on the old one.
    if (exifOffset)
        TIFFSetField(t.tif, TIFFTAG_EXIFIFD, exifOffset);
    else
        TIFFUnsetField(t.tif, TIFFTAG_EXIFIFD);
    if (gpsOffset)
        TIFFSetField(t.tif, TIFFTAG_GPSIFD, gpsOffset);
    else
        TIFFUnsetField(t.tif, TIFFTAG_GPSIFD);
    if (md.iptc.isEmpty() || !setTiffBytes(t.tif, TIFFTAG_RICHTIFFIPTC, md.iptc))
        TIFFUnsetField(t.tif, TIFFTAG_RICHTIFFIPTC);
    if (md.xmp.isEmpty() || !setTiffBytes(t.tif, TIFFTAG_XMLPACKET, md.xmp))
        TIFFUnsetField(t.tif, TIFFTAG_XMLPACKET);
    // Writes the changed directory at a new place in the file and links it into the page chain;
    // the strips are not touched.
    if (!TIFFRewriteDirectory(t.tif))
        fail(QStringLiteral("The page could not be written"), t.error,
             QStringLiteral("rewriting the page's directory"));
    t.close();
    // Checked after closing, because closing can still write. An error collected by any earlier
    // call on this handle also fails the write here.
    if (!t.error.isEmpty())
        fail(QStringLiteral("The page could not be written: ") + t.error);
}

// Any group not named here falls to the main directory, so callers must filter out unlisted groups
// first.
exifedit::Ifd ifdOfGroup(const std::string& group)
{
    if (group == "Photo")
        return exifedit::Ifd::Photo;
    if (group == "GPSInfo")
        return exifedit::Ifd::Gps;
    if (group == "Iop")
        return exifedit::Ifd::Iop;
    return exifedit::Ifd::Image;
}

QByteArray rawValue(const Exiv2::Exifdatum& d, Exiv2::ByteOrder order)
{
    // At least one byte is allocated so that the pointer is valid for an empty value; the length
    // comes from what copy reports.
    std::vector<Exiv2::byte> buf(static_cast<size_t>(std::max<long>(d.size(), 1)));
    const long n = d.value().copy(buf.data(), order);
    return QByteArray(reinterpret_cast<const char*>(buf.data()), n);
}

// Sets a byte-valued tag of the page (IPTC, XMP, Photoshop), keeping the type it has in the file.
void setPageBytes(QByteArray& file, uint32_t at, uint16_t tag, QByteArray value, uint16_t defaultType)
{
    // An empty block removes the tag instead of leaving an entry with no data.
    if (value.isEmpty()) {
        exifedit::removeEntry(file, at, exifedit::Ifd::Image, tag);
        return;
    }
    uint16_t type = exifedit::entryType(file, at, exifedit::Ifd::Image, tag);
    // BYTE, LONG and UNDEFINED can all carry raw bytes, and readers of the file may rely on the
    // one in use. A missing tag or another type gets the default.
    if (type != 1 && type != 4 && type != 7)
        type = defaultType;
    if (type == 4)
        while (value.size() % 4)
            value.append('\0');
    // The count is in units of the type: 10 bytes stored as LONG are padded to 12 and counted as
    // 3.
    const auto count = static_cast<uint32_t>(type == 4 ? value.size() / 4 : value.size());
    if (!exifedit::setEntry(file, at, exifedit::Ifd::Image, tag, type, count, value))
        fail(QStringLiteral("The page could not be written: its directory cannot be followed"));
}

// Writes the changed metadata of one page of a classic TIFF into the file's own directories: entries the
// edit did not touch, the strips and the other pages stay where they are.
void patchTiffPage(const QString& path, int page, const ImageMetadata& md)
{
    QByteArray file = readAllOf(path);
    if (!exifedit::valid(file))
        fail(QStringLiteral("Not a TIFF file"));
    const bool be = exifedit::bigEndian(file);
    uint32_t at = 4;  // where the offset of the page's directory is kept
    // Follows the page links. A directory at 8 with 10 entries keeps its link at 130, and that
    // place, not the offset stored there, is what the edit calls take. For page 0 it stays the
    // header's own field at 4.
    for (int i = 0; i < page; ++i) {
        QByteArray& f = file;
        auto u16 = [&](uint32_t o) {
            return be ? (uint8_t(f[o]) << 8) | uint8_t(f[o + 1]) : (uint8_t(f[o + 1]) << 8) | uint8_t(f[o]);
        };
        auto u32 = [&](uint32_t o) {
            uint32_t v = 0;
            for (int k = 0; k < 4; ++k)
                v |= uint32_t(uint8_t(f[o + k])) << (be ? 8 * (3 - k) : 8 * k);
            return v;
        };
        const uint32_t off = u32(at);
        // The first 8 bytes are the header, so a smaller offset cannot be a directory; the 0 that
        // ends the chain is caught here too.
        if (off < 8 || off + 2 > static_cast<uint32_t>(file.size()))
            fail(QStringLiteral("The file has no page %1").arg(page + 1));
        at = off + 2 + 12 * static_cast<uint32_t>(u16(off));
        if (at + 4 > static_cast<uint32_t>(file.size()))
            fail(QStringLiteral("The file has no page %1").arg(page + 1));
    }
    // Also refuses a negative page, and the one just past the last, for which the loop above ends
    // on a link of 0. The comparison needs this same reader, since the blocks it makes are
    // filtered and encoded alike.
    const ImageMetadata now = readTiffPage(path, page);
    const Exiv2::ByteOrder order = be ? Exiv2::bigEndian : Exiv2::littleEndian;
    if (md.exif != now.exif) {
        const Exiv2::ExifData oldData = exivsupport::decodeExif(now.exif);
        const Exiv2::ExifData newData = exivsupport::decodeExif(md.exif);
        auto editable = [](const Exiv2::Exifdatum& d) {
            return exivsupport::isListedGroup(d.groupName()) && !exivsupport::isStructural(d) && !describesPage(d);
        };
        // An entry the file has and the new block lacks was deleted. The filter keeps layout
        // entries, which the new block never holds, from being taken for deletions.
        for (const auto& d : oldData)
            if (editable(d) && newData.findKey(Exiv2::ExifKey(d.key())) == newData.end())
                exifedit::removeEntry(file, at, ifdOfGroup(d.groupName()), d.tag());
        for (const auto& d : newData) {
            // A type without a known element size gives no count to store, so such an entry is
            // skipped.
            if (!editable(d) || exifedit::typeSize(static_cast<uint16_t>(d.typeId())) == 0)
                continue;
            const QByteArray v = rawValue(d, order);
            auto old = oldData.findKey(Exiv2::ExifKey(d.key()));
            // Compared as bytes in the file's own order, so an entry that did not change keeps its
            // place and its bytes.
            if (old != oldData.end() && old->typeId() == d.typeId() && rawValue(*old, order) == v)
                continue;
            // Three rationals take 24 bytes, and 24 / 8 gives the count of 3.
            const auto count = static_cast<uint32_t>(v.size() / exifedit::typeSize(static_cast<uint16_t>(d.typeId())));
            if (!exifedit::setEntry(file, at, ifdOfGroup(d.groupName()), d.tag(), static_cast<uint16_t>(d.typeId()),
                                    count, v))
                fail(QStringLiteral("The page could not be written: its EXIF directory cannot be followed"));
        }
    }
    if (md.iptc != now.iptc) {
        setPageBytes(file, at, TIFFTAG_RICHTIFFIPTC, md.iptc, 7);
        const uint16_t psType = exifedit::entryType(file, at, exifedit::Ifd::Image, TIFFTAG_PHOTOSHOP);
        if (psType) {
            // Reads the Photoshop resources from the file on disk, which still has its old content
            // because only the buffer has been changed.
            Tiff t(path, "r");
            if (t.tif && TIFFSetDirectory(t.tif, static_cast<tdir_t>(page))) {
                QList<irb::Resource> res;
                if (irb::parse(tiffBytesField(t.tif, TIFFTAG_PHOTOSHOP), res)) {
                    // Where the resources carry an IPTC copy of their own, it is replaced too, so
                    // the page does not hold two different versions. Where they do not, no copy is
                    // added, and followIptc gets the old and the new block.
                    if (!irb::find(res, irb::kIptc).isNull())
                        irb::putIptc(res, md.iptc);
                    else
                        irb::followIptc(res, now.iptc, md.iptc);
                    setPageBytes(file, at, TIFFTAG_PHOTOSHOP, irb::serialise(res), psType);
                }
            }
        }
    }
    if (md.xmp != now.xmp)
        setPageBytes(file, at, TIFFTAG_XMLPACKET, md.xmp, 1);
    writeAllTo(path, file);
}

}

bool holdsMetadata(const QString& path)
{
    const QString ext = extensionOf(path);
    return isTiff(ext) || isExivFormat(ext) || cameraformats::isCameraExtension(ext);
}

bool isReadOnly(const QString& path) { return cameraformats::isCameraExtension(extensionOf(path)); }

// `page` matters only for TIFF. A file with an unknown extension gives empty metadata, not an
// error.
ImageMetadata read(const QString& path, int page)
{
    const QString ext = extensionOf(path);
    if (isTiff(ext))
        return readTiffPage(path, page);
    if (cameraformats::isCameraExtension(ext)) {
        // libheif (the Exif item) or exiv2 read these files in the decoder process, never here.
        sandbox::CameraMetadata camera = sandbox::readCameraMetadata(path);
        if (!camera.read)
            fail(QStringLiteral("Cannot read the metadata of ") + path);
        ImageMetadata md;
        md.exif = std::move(camera.exif);
        md.xmp = std::move(camera.xmp);
        return md;
    }
    if (!isExivFormat(ext))
        return {};
    // A JPEG's and a PSD's metadata come before their image data: the head of a large file is read first.
    constexpr qint64 kHead = 4 * 1024 * 1024;
    QByteArray bytes = QFileInfo(path).size() > kHead ? readAllOf(path, kHead) : readAllOf(path);
    // A file of exactly the head size counts as incomplete too, which costs one more read at
    // worst.
    const bool whole = bytes.size() < kHead;
    for (int pass = 0; pass < 2; ++pass) {
        try {
            // The signature decides, so a PNG named .jpg is read as a PNG.
            if (jpegmeta::isJpeg(bytes))
                return jpegmeta::read(bytes);
            if (psdmeta::isPsd(bytes))
                return psdmeta::read(bytes);
            // PNG metadata chunks may also follow the image data, so the head alone is not enough.
            if (pngmeta::isPng(bytes))
                return pngmeta::read(whole ? bytes : readAllOf(path));
            break;
        } catch (const VbError&) {
            // The first failure may only mean that the metadata reaches beyond the head, so the
            // whole file is tried once. A failure on the whole file is a real one and goes to the
            // caller.
            if (whole || pass == 1)
                throw;
            bytes = readAllOf(path);
        }
    }
    return readWithExiv(path);
}

// `writeTo` gets the name of the copy and must have closed it when it returns. Until the commit
// the file at `path` is unchanged, and on any exception the copy is removed and the exception
// passed on.
void replaceFileSafely(const QString& path, const std::function<void(const QString& tmp)>& writeTo)
{
    QString tmp;
    try {
        tmp = filereplace::createBeside(path);
    } catch (const VbError& e) {
        failWriting(path, e);
    }
    try {
        writeTo(tmp);
        filereplace::commit(tmp, path);
    } catch (const VbError& e) {
        filereplace::removeQuietly(tmp);
        // Errors raised with this number already carry a full message. Other numbers are turned
        // into it, so callers see one number for every refused write, with the path named and the
        // system error kept.
        if (e.number() == vb::errUnexpected)
            throw;
        throw VbError(vb::errUnexpected,
                      QStringLiteral("Cannot replace ") + path + QStringLiteral(": ") + e.description(),
                      e.systemError());
    } catch (...) {
        filereplace::removeQuietly(tmp);
        throw;
    }
}

void write(const QString& path, int page, const ImageMetadata& md)
{
    const QString ext = extensionOf(path);
    if (cameraformats::isCameraExtension(ext))
        fail(QStringLiteral("The metadata of %1 is read-only: the file was not changed").arg(path));
    // Formats that hold no metadata are left alone without an error, unlike the camera formats
    // above.
    if (!isTiff(ext) && !isExivFormat(ext))
        return;
    if (!QFileInfo(path).isFile())
        fail(QStringLiteral("The file does not exist: ") + path);
    replaceFileSafely(path, [&](const QString& tmp) {
        // Caught here so that the message names the user's file instead of the copy.
        try {
            filereplace::copyContent(path, tmp);
        } catch (const VbError& e) {
            failWriting(path, e);
        }
        if (isTiff(ext)) {
            QFile probe(tmp);
            QByteArray head;
            // Eight bytes hold the header of a classic TIFF. If the file cannot be opened, head
            // stays empty and libtiff gets to report the reason.
            if (probe.open(QIODevice::ReadOnly))
                head = probe.read(8);
            if (exifedit::valid(head))
                patchTiffPage(tmp, page, md);
            else
                writeTiffPage(tmp, page, md);  // BigTIFF: through libtiff
            return;
        }
        const QByteArray bytes = readAllOf(tmp);
        const bool jpeg = jpegmeta::isJpeg(bytes), psd = psdmeta::isPsd(bytes), png = pngmeta::isPng(bytes);
        if (!jpeg && !psd && !png) {
            writeWithExiv(tmp, md);
            return;
        }
        ImageMetadata out = md;
        const ImageMetadata now = jpeg ? jpegmeta::read(bytes) : psd ? psdmeta::read(bytes) : pngmeta::read(bytes);
        // The required tags are added only when the file had no EXIF block at all; an existing
        // block is not completed.
        if (now.exif.isEmpty() && !md.exif.isEmpty()) {
            int x = 72, y = 72, unit = 2;
            bool known = false;
            // JFIF counts 1 as inch and 2 as centimetre, EXIF 2 as inch and 3 as centimetre, so
            // the unit has to be translated.
            if (jpeg && (known = jpegmeta::density(bytes, x, y, unit)))
                unit = unit == 1 ? 2 : 3;
            else if (psd)
                known = psdResolution(bytes, x, y, unit);
            else if (png && (known = pngmeta::density(bytes, x, y)))
                unit = 3;
            // A reader that returned false may already have stored partial values in x and y, so
            // all three are set back to 72 per inch.
            if (!known)
                x = y = 72, unit = 2;
            // Both stay 0 outside JPEG and when the frame header gives no size, and
            // completeNewExif then leaves the size tags out.
            int width = 0, height = 0;
            if (jpeg)
                jpegmeta::frameSize(bytes, width, height);
            out.exif = completeNewExif(md.exif, x, y, unit, jpeg, width, height);
        }
        // The 8 are the 6-byte identifier and the 2 length bytes, so at most 65527 bytes of EXIF
        // fit. A block still larger after this step is refused when its segment is made.
        if (jpeg && out.exif.size() + 8 > 0xFFFF) {
            // Edits in place only ever add to the block: past a JPEG segment's size it is laid out anew.
            Exiv2::ByteOrder order = Exiv2::littleEndian;
            const Exiv2::ExifData data = exivsupport::decodeExif(out.exif, &order);
            out.exif = exivsupport::encodeExif(data, order);
        }
        writeAllTo(tmp, jpeg  ? jpegmeta::write(bytes, out)
                        : psd ? psdmeta::write(bytes, out)
                              : pngmeta::write(bytes, out));
    });
}

// Only the producer entry changes; the other entries of the document information stay. qpdf reads
// objects from the source while it writes, so it reads `path` and writes the copy, never the same
// file.
void setPdfProducer(const QString& path, const QString& producer)
{
    replaceFileSafely(path, [&](const QString& tmp) {
        try {
            QPDF pdf;
            const std::string in = exivsupport::fileName(path);
            pdf.processFile(in.c_str());
            QPDFObjectHandle trailer = pdf.getTrailer();
            QPDFObjectHandle info = trailer.getKey("/Info");
            // A PDF may have no document information, or something else under that key; a new
            // dictionary is then hung into the trailer.
            if (!info.isDictionary()) {
                info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
                trailer.replaceKey("/Info", info);
            }
            info.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString(exivsupport::toStd(producer)));
            const std::string out = exivsupport::fileName(tmp);
            QPDFWriter w(pdf, out.c_str());
            // Streams are copied as they are stored, neither decoded nor compressed again, so page
            // content and images keep their data.
            w.setStreamDataMode(qpdf_s_preserve);
            w.setDecodeLevel(qpdf_dl_none);
            w.write();
        } catch (const std::exception& e) {
            fail(QStringLiteral("Cannot write the PDF"), reasonOf(e),
                 QStringLiteral("writing the document information"));
        }
    });
}

void writeIptcFile(const QString& path, const IptcFile& content)
{
    exivsupport::init();
    replaceFileSafely(path, [&](const QString& tmp) {
        // The container is made in memory and written here, so a refused write names its own reason.
        QByteArray bytes;
        try {
            auto image = Exiv2::ImageFactory::create(Exiv2::ImageType::exv);
            image->setIptcData(exivsupport::decodeIptc(content.iptc));
            if (!content.xmp.isEmpty()) {
                image->setXmpPacket(content.xmp.toStdString());
                image->writeXmpFromPacket(true);
            }
            image->writeMetadata();
            Exiv2::BasicIo& io = image->io();
            // The read starts at the current position, so it is set back to the beginning to get
            // the whole container. The bytes are then copied out, as the buffer ends with this
            // block.
            io.seek(0, Exiv2::BasicIo::beg);
            const Exiv2::DataBuf buf = io.read(long(io.size()));
            bytes = QByteArray(reinterpret_cast<const char*>(buf.pData_), buf.size_);
        } catch (const std::exception& e) {
            fail(QStringLiteral("Cannot write the IPTC file"), reasonOf(e),
                 QStringLiteral("encoding the IPTC records"));
        }
        const int fd = ::open(QFile::encodeName(tmp).constData(), O_WRONLY | O_CLOEXEC);
        // errno is taken right after each failing call, because the next call may overwrite it.
        int err = fd < 0 ? errno : 0;
        if (!err && !fullwrite::writeAll(fd, bytes.constData(), size_t(bytes.size())))
            err = errno;
        // Closing can report a late write error. It counts only if nothing failed before, so the
        // message gives the first cause.
        if (fd >= 0 && ::close(fd) != 0 && !err)
            err = errno;
        if (err)
            throw VbError(vb::errUnexpected,
                          QStringLiteral("Cannot write %1: %2").arg(path, QString::fromLocal8Bit(strerror(err))), err);
    });
}

// Tells the two accepted forms apart by their first bytes: the exiv2 container, which may also
// bring an XMP packet, and a bare record stream, which brings IPTC only.
IptcFile parseIptcFile(const QByteArray& bytes)
{
    exivsupport::init();
    IptcFile out;
    // The literal is split because an E directly after \x01 would be read as a further hex digit
    // of the escape.
    static const QByteArray exvMagic("\xff\x01"
                                     "Exiv2",
                                     7);
    if (bytes.startsWith(exvMagic)) {
        try {
            auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()),
                                                   static_cast<long>(bytes.size()));
            if (image->imageType() != Exiv2::ImageType::exv)
                fail(QStringLiteral("Not an IPTC file"));
            image->readMetadata();
            out.iptc = exivsupport::encodeIptc(image->iptcData());
            out.xmp = QByteArray::fromStdString(image->xmpPacket());
        } catch (const std::exception& e) {
            fail(QStringLiteral("Not a readable IPTC file"), reasonOf(e), QStringLiteral("decoding the IPTC records"));
        }
    } else if (!bytes.isEmpty() && static_cast<unsigned char>(bytes[0]) == 0x1C) {
        // 0x1C is the marker that opens each IIM dataset. The decoder can accept a stream and
        // still find no dataset in it, so an empty result is refused as well.
        Exiv2::IptcData data;
        if (Exiv2::IptcParser::decode(data, reinterpret_cast<const Exiv2::byte*>(bytes.constData()),
                                      static_cast<uint32_t>(bytes.size()))
                != 0
            || data.empty())
            fail(QStringLiteral("Not an IPTC record stream"));
        // Encoded again rather than passed through, so both forms give their IPTC data in the same
        // encoding.
        out.iptc = exivsupport::encodeIptc(data);
    } else {
        fail(bytes.isEmpty() ? QStringLiteral("The IPTC file is empty") : QStringLiteral("Not an IPTC file"));
    }
    return out;
}

}
