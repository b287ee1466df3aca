#include "platform/imagebox/documents/PdfPageImage.h"
#include "platform/imagebox/documents/TiffPageWriter.h"
#include "core/VbError.h"
#include "core/WorkPool.h"
#include "platform/imagebox/documents/DeflateStreamEnd.h"
#include <QFile>
#include <QFileInfo>
#include <libdeflate.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>
#include <sys/mman.h>
#include <unistd.h>

namespace {
QByteArray num(double v) { return QByteArray::number(v, 'f', 4); }
}  // namespace

double PdfPageImage::pageWidth() const { return orientation >= 5 ? height * 72.0 / dpiY : width * 72.0 / dpiX; }

double PdfPageImage::pageHeight() const { return orientation >= 5 ? width * 72.0 / dpiX : height * 72.0 / dpiY; }

QByteArray PdfPageImage::content() const
{
    // The image's unit square mapped onto the upright page: one matrix per EXIF orientation.
    const double W = pageWidth(), H = pageHeight();
    double a = W, b = 0, c = 0, d = H, e = 0, f = 0;
    switch (orientation) {
    case 2:
        a = -W;
        e = W;
        break;
    case 3:
        a = -W;
        d = -H;
        e = W;
        f = H;
        break;
    case 4:
        d = -H;
        f = H;
        break;
    case 5:
        a = 0;
        b = -H;
        c = -W;
        d = 0;
        e = W;
        f = H;
        break;
    case 6:
        a = 0;
        b = -H;
        c = W;
        d = 0;
        e = 0;
        f = H;
        break;
    case 7:
        a = 0;
        b = H;
        c = W;
        d = 0;
        break;
    case 8:
        a = 0;
        b = H;
        c = -W;
        d = 0;
        e = W;
        break;
    default: break;
    }
    return "q " + num(a) + ' ' + num(b) + ' ' + num(c) + ' ' + num(d) + ' ' + num(e) + ' ' + num(f) + " cm /Im0 Do Q\n";
}

std::string PdfPageImage::procSet() const
{
    return textContent.isEmpty() ? "/ProcSet [/PDF /ImageB /ImageC /ImageI]"
                                 : "/ProcSet [/PDF /Text /ImageB /ImageC /ImageI]";
}

QByteArray PdfPageImage::dictionaryText() const
{
    QByteArray t = "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(width) + " /Height "
                   + QByteArray::number(height) + " /ColorSpace " + colorSpace + " /BitsPerComponent "
                   + QByteArray::number(bitsPerComponent) + " /Filter " + filter;
    if (!decodeParms.isEmpty())
        t += " /DecodeParms " + decodeParms;
    if (!decode.isEmpty())
        t += " /Decode " + decode;
    t += " /Length " + QByteArray::number(length) + " >>";
    return t;
}

void PdfPageImage::readData(const std::function<void(const char*, size_t)>& sink) const
{
    QFile in(dataFile);
    if (!in.open(QIODevice::ReadOnly))
        vbRaise(vb::errFileNotFound, QStringLiteral("A page's source is gone: ") + dataFile);
    if (dataModified.isValid() && (in.size() != offset + length || QFileInfo(in).lastModified() != dataModified))
        vbRaise(vb::errUnexpected, QStringLiteral("A page's source changed after the page was added: ") + dataFile);
    if (!in.seek(offset))
        vbRaise(vb::errInputPastEndOfFile, dataFile);
    static constexpr qint64 kChunk = 1 << 20;
    QByteArray buf(kChunk, Qt::Uninitialized);
    qint64 left = length;
    while (left > 0) {
        const qint64 n = in.read(buf.data(), std::min(left, kChunk));
        if (n <= 0)
            vbRaise(vb::errInputPastEndOfFile, QStringLiteral("A page's source is shorter than expected: ") + dataFile);
        sink(buf.constData(), size_t(n));
        left -= n;
    }
}

namespace pdfimage {
namespace {
// Measured on the benchmark pages (bench/README.md): level 4 is 1.6 to 2.8 times zlib's default speed, and
// its streams are as small as zlib's on camera pages, 1-2% larger on smooth ones, 12% smaller on scans.
constexpr int kFlateLevel = 4;

// One compressor per thread, made at its first page and kept: the pool's threads live as long as the
// program, and a compressor is made in a fraction of a page's time but holds its tables.
libdeflate_compressor* threadCompressor()
{
    struct Owner {
        libdeflate_compressor* c = libdeflate_alloc_compressor(kFlateLevel);
        ~Owner() { libdeflate_free_compressor(c); }
    };
    thread_local Owner owner;
    return owner.c;
}

// One zlib stream in one pass (what small pages get).
QByteArray flateWhole(const uchar* data, size_t size)
{
    libdeflate_compressor* c = threadCompressor();
    if (!c)
        vbRaise(vb::errOutOfMemory);
    QByteArray out(qsizetype(libdeflate_zlib_compress_bound(c, size)), Qt::Uninitialized);
    const size_t n = libdeflate_zlib_compress(c, data, size, out.data(), size_t(out.size()));
    if (n == 0)
        vbRaise(vb::errUnexpected, QStringLiteral("The page could not be encoded: compressing the page failed"));
    out.resize(qsizetype(n));
    // A page waits in memory until the writer takes it: give back what the bound reserved beyond it.
    if (out.capacity() - out.size() > out.size() / 8)
        out.squeeze();
    return out;
}

// Bands of a fixed size, so the stream is the same whatever the number of threads; at 2 MB a scanned A4
// page (26 MB) is 13 bands, and the streams are less than 0.5% larger than one pass over the page.
constexpr size_t kFlateBand = size_t(2) << 20;

// One band as raw deflate; every band but the last ends without the final mark and with an empty stored
// block, which leaves it on a byte boundary for the next band (what zlib's sync flush writes). Empty when
// the stream could not be walked.
QByteArray deflateBand(const uchar* data, size_t size, bool last)
{
    libdeflate_compressor* c = threadCompressor();
    if (!c)
        vbRaise(vb::errOutOfMemory);
    QByteArray out(qsizetype(libdeflate_deflate_compress_bound(c, size) + 5), Qt::Uninitialized);
    const size_t n = libdeflate_deflate_compress(c, data, size, out.data(), size_t(out.size()));
    if (n == 0)
        return {};
    out.resize(qsizetype(n));
    if (last)
        return out;
    deflatestream::StreamEnd end;
    if (!deflatestream::findEnd(reinterpret_cast<const uint8_t*>(out.constData()), n, end))
        return {};
    out[qsizetype(end.finalBlockBit / 8)] =
        char(out[qsizetype(end.finalBlockBit / 8)] & ~(1 << (end.finalBlockBit % 8)));
    // The stored block's three header bits (all zero) follow the last block, then the byte ends.
    const size_t keep = (end.endBit + 3 + 7) / 8;
    out.resize(qsizetype(keep));
    if (end.endBit % 8)
        out[qsizetype(end.endBit / 8)] = char(out[qsizetype(end.endBit / 8)] & ((1 << (end.endBit % 8)) - 1));
    for (size_t i = (end.endBit + 7) / 8; i < keep; ++i)
        out[qsizetype(i)] = 0;
    out.append("\x00\x00\xff\xff", 4);
    return out;
}

// The Adler-32 of two pieces joined, from the sums of each (as zlib's adler32_combine).
uint32_t adlerJoin(uint32_t first, uint32_t second, size_t secondSize)
{
    constexpr uint64_t kBase = 65521;
    const uint64_t rem = secondSize % kBase;
    uint64_t sum1 = first & 0xFFFF;
    uint64_t sum2 = (rem * sum1) % kBase;
    sum1 += (second & 0xFFFF) + kBase - 1;
    sum2 += ((first >> 16) & 0xFFFF) + ((second >> 16) & 0xFFFF) + kBase - rem;
    sum1 %= kBase;
    sum2 %= kBase;
    return uint32_t(sum1 | (sum2 << 16));
}
}  // namespace

QByteArray flate(const uchar* data, size_t size)
{
    if (size < 2 * kFlateBand)
        return flateWhole(data, size);
    // Bands on the pool's threads: a large page is ready in a fraction of one core's time, so the last
    // pages of a scan do not keep the others waiting.
    const size_t bands = (size + kFlateBand - 1) / kFlateBand;
    std::vector<QByteArray> parts(bands);
    std::vector<uint32_t> sums(bands);
    {
        workpool::Group group;
        for (size_t i = 0; i < bands; ++i)
            group.run([&, i] {
                const size_t from = i * kFlateBand, n = std::min(kFlateBand, size - from);
                parts[i] = deflateBand(data + from, n, i + 1 == bands);
                sums[i] = libdeflate_adler32(1, data + from, n);
            });
        group.wait();
    }
    qsizetype total = 6;
    for (const QByteArray& part : parts) {
        if (part.isEmpty())
            return flateWhole(data, size);
        total += part.size();
    }
    uint32_t adler = sums[0];
    for (size_t i = 1; i < bands; ++i)
        adler = adlerJoin(adler, sums[i], std::min(kFlateBand, size - i * kFlateBand));
    QByteArray out;
    out.reserve(total);
    out.append("\x78\x5e", 2);  // deflate with a 32 KB window, the level mark libdeflate gives level 4
    for (QByteArray& part : parts) {
        out.append(part);
        part = QByteArray();
    }
    const char trailer[4] = {char(adler >> 24), char(adler >> 16), char(adler >> 8), char(adler)};
    out.append(trailer, 4);
    return out;
}

PdfPageImage fromJpeg(const QString& path, const JpegInfo& info, double dpiX, double dpiY)
{
    PdfPageImage p;
    p.width = info.width;
    p.height = info.height;
    p.bitsPerComponent = 8;
    p.colorSpace = info.components == 1 ? "/DeviceGray" : info.components == 4 ? "/DeviceCMYK" : "/DeviceRGB";
    p.filter = "/DCTDecode";
    // Adobe's CMYK JPEGs store the inks inverted; the Decode array turns them back.
    if (info.components == 4 && info.adobe)
        p.decode = "[1 0 1 0 1 0 1 0]";
    p.dataFile = path;
    p.offset = 0;
    p.length = info.fileSize;
    p.dataModified = info.modified;
    p.orientation = info.orientation;
    p.dpiX = dpiX > 0 ? dpiX : info.dpiX > 0 ? info.dpiX : 72;
    p.dpiY = dpiY > 0 ? dpiY : info.dpiY > 0 ? info.dpiY : p.dpiX;
    return p;
}

EncodedPdfPage deflatedJpeg(const QString& path, const JpegInfo& info, double dpiX, double dpiY)
{
    EncodedPdfPage e;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly) || in.size() != info.fileSize)
        return e;
    const QByteArray jpeg = in.readAll();
    QByteArray packed = flate(reinterpret_cast<const uchar*>(jpeg.constData()), size_t(jpeg.size()));
    if (qint64(packed.size()) > jpeg.size() * 98 / 100)
        return e;
    e.page = fromJpeg(path, info, dpiX, dpiY);
    e.page.filter = "[/FlateDecode /DCTDecode]";
    e.page.dataFile.clear();
    e.page.dataModified = QDateTime();  // the bytes go into the spool, not read from the file again
    e.page.length = packed.size();
    e.bytes = std::move(packed);
    return e;
}

QByteArray encodeG4(const PageRaster& r)
{
    tiffpage::installHandlers();
    const int fd = memfd_create("g4", MFD_CLOEXEC);
    if (fd < 0)
        vbRaise(vb::errOutOfMemory);
    TIFF* tif = TIFFFdOpen(dup(fd), "g4", "w");
    if (!tif) {
        ::close(fd);
        vbRaise(vb::errUnexpected, tiffpage::takeLastError());
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(r.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(r.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(r.height));
    const bool ok = TIFFWriteEncodedStrip(tif, 0, const_cast<uchar*>(r.row(0)), tmsize_t(r.bytesPerRow) * r.height) >= 0
                    && TIFFWriteDirectory(tif);
    TIFFClose(tif);
    QByteArray out;
    if (ok) {
        ::lseek(fd, 0, SEEK_SET);  // the duplicates share the file offset
        TIFF* rd = TIFFFdOpen(dup(fd), "g4", "r");
        if (rd) {
            const tmsize_t size = TIFFRawStripSize(rd, 0);
            if (size > 0) {
                out.resize(qsizetype(size));
                if (TIFFReadRawStrip(rd, 0, out.data(), size) != size)
                    out.clear();
            }
            TIFFClose(rd);
        }
    }
    ::close(fd);
    if (out.isEmpty())
        vbRaise(vb::errUnexpected, QStringLiteral("A bilevel page could not be coded. ") + tiffpage::takeLastError());
    return out;
}

EncodedPdfPage encodeRaster(const PageRaster& r, double dpiX, double dpiY)
{
    EncodedPdfPage e;
    PdfPageImage& p = e.page;
    p.width = r.width;
    p.height = r.height;
    p.bitsPerComponent = r.bits;
    p.dpiX = dpiX > 0 ? dpiX : 72;
    p.dpiY = dpiY > 0 ? dpiY : p.dpiX;
    switch (r.kind) {
    case PageRaster::Rgb: p.colorSpace = "/DeviceRGB"; break;
    case PageRaster::Gray:
    case PageRaster::Bilevel: p.colorSpace = "/DeviceGray"; break;
    case PageRaster::Palette: {
        QByteArray hex;
        for (int i = 0; i < (1 << r.bits); ++i) {
            const QRgb c = r.palette.value(i);
            const char rgb[3] = {char(qRed(c)), char(qGreen(c)), char(qBlue(c))};
            hex += QByteArray(rgb, 3).toHex();
        }
        p.colorSpace = "[/Indexed /DeviceRGB " + QByteArray::number((1 << r.bits) - 1) + " <" + hex + ">]";
        break;
    }
    }
    if (r.kind == PageRaster::Bilevel) {
        e.bytes = encodeG4(r);
        p.filter = "/CCITTFaxDecode";
        p.decodeParms = "<< /K -1 /Columns " + QByteArray::number(r.width) + " /Rows " + QByteArray::number(r.height)
                        + " /BlackIs1 false >>";
    } else {
        p.filter = "/FlateDecode";
        e.bytes = flate(r.row(0), size_t(r.bytesPerRow) * size_t(r.height));
    }
    return e;
}

PdfPageImage appendEncoded(const EncodedPdfPage& e, FILE* spool, const QString& spoolPath)
{
    PdfPageImage p = e.page;
    p.dataFile = spoolPath;
    fflush(spool);
    fseeko(spool, 0, SEEK_END);
    p.offset = ftello(spool);
    if (fwrite(e.bytes.constData(), 1, size_t(e.bytes.size()), spool) != size_t(e.bytes.size()) || fflush(spool) != 0) {
        const int err = errno;
        vbRaise(vb::errUnexpected,
                QStringLiteral("The page spool could not be written: ")
                    + (err ? QString::fromLocal8Bit(strerror(err)) : QStringLiteral("writing the page failed")));
    }
    p.length = ftello(spool) - p.offset;
    return p;
}

PdfPageImage fromRaster(const PageRaster& r, double dpiX, double dpiY, FILE* spool, const QString& spoolPath)
{
    return appendEncoded(encodeRaster(r, dpiX, dpiY), spool, spoolPath);
}

}  // namespace pdfimage
