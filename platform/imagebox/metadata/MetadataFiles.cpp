#include "platform/imagebox/metadata/MetadataFiles.h"
#include "core/FileReplace.h"
#include "platform/imagebox/metadata/ExivSupport.h"
#include "core/VbError.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <tiffio.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace mdfiles {

QString failureText(const QString& head, const QString& reason, const QString& step)
{
    const QString r = reason.trimmed();
    return head + QStringLiteral(": ") + (r.isEmpty() ? QStringLiteral("no reason given while ") + step : r);
}

namespace {

QString extensionOf(const QString& path) { return QFileInfo(path).suffix().toLower(); }

bool isTiff(const QString& ext) { return ext == QLatin1String("tif") || ext == QLatin1String("tiff"); }
bool isExivFormat(const QString& ext)
{
    return ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("jpe")
           || ext == QLatin1String("png") || ext == QLatin1String("psd");
}

[[noreturn]] void fail(const QString& what) { vbRaise(vb::errUnexpected, what); }
// A refused write of the copy beside the file: the reason of the call that failed, when there is one.
[[noreturn]] void failWriting(const QString& path, const VbError& e)
{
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
        TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
        TIFFOpenOptionsSetErrorHandlerExtR(opts, &Tiff::onError, this);
        TIFFOpenOptionsSetWarningHandlerExtR(opts, &Tiff::onWarning, this);
        tif = TIFFOpenExt(QFile::encodeName(path).constData(), mode, opts);
        TIFFOpenOptionsFree(opts);
    }
    ~Tiff()
    {
        if (tif)
            TIFFClose(tif);
    }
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
        if (self->error.isEmpty())
            self->error =
                QString::fromLocal8Bit(module ? module : "") + QStringLiteral(": ") + QString::fromLocal8Bit(buf);
        return 1;
    }
    static int onWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }
};

QByteArray tiffBytesField(TIFF* tif, uint32_t tag)
{
    const TIFFField* fip = TIFFFieldWithTag(tif, tag);
    if (!fip)
        return {};
    uint32_t count = 0;
    void* data = nullptr;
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
    const int size = std::max(1, TIFFFieldSetGetSize(fip));
    return QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(count) * size);
}

ImageMetadata readTiffPage(const QString& path, int page)
{
    ImageMetadata md;
    Tiff t(path, "r");
    if (!t.tif)
        fail(QStringLiteral("Cannot read the file"), t.error, QStringLiteral("opening the TIFF file"));
    if (page < 0 || !TIFFSetDirectory(t.tif, static_cast<tdir_t>(page)))
        fail(QStringLiteral("The file has no page %1").arg(page + 1));
    md.iptc = tiffBytesField(t.tif, TIFFTAG_RICHTIFFIPTC);
    while (md.iptc.endsWith('\0'))
        md.iptc.chop(1);
    md.xmp = tiffBytesField(t.tif, TIFFTAG_XMLPACKET);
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
    if (dirOffset + 2 <= static_cast<uint64_t>(size)) {
        const uint64_t entries = get16(static_cast<qint64>(dirOffset));
        const uint64_t nextAt = dirOffset + 2 + 12 * entries;
        if (nextAt + 4 <= static_cast<uint64_t>(size)) {
            put32(4, static_cast<uint32_t>(dirOffset));
            put32(static_cast<qint64>(nextAt), 0);
            Exiv2::ByteOrder order = Exiv2::littleEndian;
            Exiv2::ExifData all;
            try {
                order = Exiv2::ExifParser::decode(all, map, static_cast<uint32_t>(size));
            } catch (const std::exception&) {
                all.clear();
            }
            Exiv2::ExifData kept;
            for (const auto& d : all) {
                if (!exivsupport::isListedGroup(d.groupName()) || exivsupport::isStructural(d))
                    continue;
                // The page's resolution belongs to the image, not to its metadata.
                if (d.groupName() == "Image" && (d.tag() == 282 || d.tag() == 283 || d.tag() == 296))
                    continue;
                kept.add(d);
            }
            md.exif = exivsupport::encodeExif(kept, order == Exiv2::invalidByteOrder ? Exiv2::littleEndian : order);
        }
    }
    f.unmap(map);
    return md;
}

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
    const TIFFField* fip = TIFFFindField(tif, tag, TIFF_ANY);
    if (!fip)
        return false;
    const TIFFDataType type = TIFFFieldDataType(fip);
    const long count = v.count();
    if (type == TIFF_ASCII) {
        const std::string s = v.toString();
        return TIFFSetField(tif, tag, s.c_str()) == 1;
    }
    if (count <= 0)
        return false;
    const int elem = TIFFFieldSetGetSize(fip);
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
    if (TIFFFieldPassCount(fip)) {
        if (TIFFFieldSetGetCountSize(fip) == 4)
            return TIFFSetField(tif, tag, static_cast<uint32_t>(count), buf.data()) == 1;
        return TIFFSetField(tif, tag, static_cast<int>(count), buf.data()) == 1;
    }
    const int fixed = TIFFFieldReadCount(fip);
    if (fixed == 1 && count >= 1) {
        if (real)
            return TIFFSetField(tif, tag, v.toFloat(0) * 1.0) == 1;
        if (elem == 8)
            return TIFFSetField(tif, tag, static_cast<uint64_t>(v.toLong(0))) == 1;
        return TIFFSetField(tif, tag, static_cast<uint32_t>(v.toLong(0))) == 1;
    }
    if (fixed > 1 && count == fixed)
        return TIFFSetField(tif, tag, buf.data()) == 1;
    return false;
}

bool setTiffBytes(TIFF* tif, uint32_t tag, QByteArray bytes)
{
    const TIFFField* fip = TIFFFieldWithTag(tif, tag);
    if (!fip)
        return false;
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
    bool any = false;
    for (const auto& d : ed)
        if (d.groupName() == group && !exivsupport::isStructural(d))
            any = true;
    if (!any)
        return 0;
    if ((gps ? TIFFCreateGPSDirectory(tif) : TIFFCreateEXIFDirectory(tif)) != 0)
        return 0;
    int set = 0;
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
    if (!TIFFSetDirectory(t.tif, static_cast<tdir_t>(page)))
        fail(QStringLiteral("The page could not be read again"), t.error,
             QStringLiteral("reading the page's directory"));

    for (uint16_t tag : kTiffMetadataTags) {
        auto it = ed.findKey(Exiv2::ExifKey(tag, "Image"));
        if (it == ed.end() || !setTiffField(t.tif, tag, it->value()))
            TIFFUnsetField(t.tif, tag);
    }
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
    if (!TIFFRewriteDirectory(t.tif))
        fail(QStringLiteral("The page could not be written"), t.error,
             QStringLiteral("rewriting the page's directory"));
    t.close();
    if (!t.error.isEmpty())
        fail(QStringLiteral("The page could not be written: ") + t.error);
}

}

bool holdsMetadata(const QString& path)
{
    const QString ext = extensionOf(path);
    return isTiff(ext) || isExivFormat(ext);
}

ImageMetadata read(const QString& path, int page)
{
    const QString ext = extensionOf(path);
    if (isTiff(ext))
        return readTiffPage(path, page);
    if (isExivFormat(ext))
        return readWithExiv(path);
    return {};
}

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
    if (!isTiff(ext) && !isExivFormat(ext))
        return;
    if (!QFileInfo(path).isFile())
        fail(QStringLiteral("The file does not exist: ") + path);
    replaceFileSafely(path, [&](const QString& tmp) {
        try {
            filereplace::copyContent(path, tmp);
        } catch (const VbError& e) {
            failWriting(path, e);
        }
        if (isTiff(ext))
            writeTiffPage(tmp, page, md);
        else
            writeWithExiv(tmp, md);
    });
}

void setPdfProducer(const QString& path, const QString& producer)
{
    replaceFileSafely(path, [&](const QString& tmp) {
        try {
            QPDF pdf;
            const std::string in = exivsupport::fileName(path);
            pdf.processFile(in.c_str());
            QPDFObjectHandle trailer = pdf.getTrailer();
            QPDFObjectHandle info = trailer.getKey("/Info");
            if (!info.isDictionary()) {
                info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
                trailer.replaceKey("/Info", info);
            }
            info.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString(exivsupport::toStd(producer)));
            const std::string out = exivsupport::fileName(tmp);
            QPDFWriter w(pdf, out.c_str());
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
            io.seek(0, Exiv2::BasicIo::beg);
            const Exiv2::DataBuf buf = io.read(long(io.size()));
            bytes = QByteArray(reinterpret_cast<const char*>(buf.pData_), buf.size_);
        } catch (const std::exception& e) {
            fail(QStringLiteral("Cannot write the IPTC file"), reasonOf(e),
                 QStringLiteral("encoding the IPTC records"));
        }
        const int fd = ::open(QFile::encodeName(tmp).constData(), O_WRONLY | O_CLOEXEC);
        int err = fd < 0 ? errno : 0;
        for (qsizetype done = 0; !err && done < bytes.size();) {
            const ssize_t w = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (w < 0 && errno == EINTR)
                continue;
            err = w < 0 ? errno : w == 0 ? EIO : 0;
            done += w > 0 ? w : 0;
        }
        if (fd >= 0 && ::close(fd) != 0 && !err)
            err = errno;
        if (err)
            throw VbError(vb::errUnexpected,
                          QStringLiteral("Cannot write %1: %2").arg(path, QString::fromLocal8Bit(strerror(err))), err);
    });
}

IptcFile parseIptcFile(const QByteArray& bytes)
{
    exivsupport::init();
    IptcFile out;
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
        Exiv2::IptcData data;
        if (Exiv2::IptcParser::decode(data, reinterpret_cast<const Exiv2::byte*>(bytes.constData()),
                                      static_cast<uint32_t>(bytes.size()))
                != 0
            || data.empty())
            fail(QStringLiteral("Not an IPTC record stream"));
        out.iptc = exivsupport::encodeIptc(data);
    } else {
        fail(bytes.isEmpty() ? QStringLiteral("The IPTC file is empty") : QStringLiteral("Not an IPTC file"));
    }
    return out;
}

}
