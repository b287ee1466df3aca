#include "platform/imagebox/documents/PdfPageImage.h"
#include "platform/imagebox/documents/TiffPageWriter.h"
#include "core/VbError.h"
#include <QFile>
#include <QFileInfo>
#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_StdioFile.hh>
#include <zlib.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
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
// A large page is deflated in bands on several threads: each band is a raw deflate stream that ends on a
// byte boundary (a sync flush), so the bands joined behind one zlib header, with the Adler-32 of the
// whole, are one valid zlib stream. The ratio is a little below one stream's; the time is divided by
// the number of bands. Small pages take the single stream. False when the page is small (or zlib fails): one stream
// then.
bool flateInBands(const PageRaster& r, QByteArray& result)
{
    const qint64 bytes = qint64(r.bytesPerRow) * r.height;
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    const int bands = int(std::min<qint64>(std::min(cores, 8), bytes / (4 << 20)));
    if (bands < 2)
        return false;
    std::vector<std::string> out(static_cast<size_t>(bands));
    std::vector<uLong> sums(static_cast<size_t>(bands));
    std::vector<qint64> lengths(static_cast<size_t>(bands));
    std::vector<int> ok(static_cast<size_t>(bands), 0);
    if (bytes / bands > qint64(UINT32_MAX / 2))
        return false;
    // Every buffer and every stream is made here, on the calling thread, so the band threads allocate
    // nothing and no memory stays behind in their allocator arenas from page to page.
    std::vector<z_stream> streams(static_cast<size_t>(bands));
    for (int b = 0; b < bands; ++b) {
        z_stream& z = streams[size_t(b)];
        z = z_stream{};
        if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            for (int k = 0; k < b; ++k)
                deflateEnd(&streams[size_t(k)]);
            return false;
        }
        const int y0 = int(qint64(r.height) * b / bands);
        const int y1 = int(qint64(r.height) * (b + 1) / bands);
        lengths[size_t(b)] = qint64(r.bytesPerRow) * (y1 - y0);
        out[size_t(b)].resize(size_t(deflateBound(&z, uLong(lengths[size_t(b)]))) + 64);
        z.next_in = const_cast<Bytef*>(r.row(y0));
        z.avail_in = uInt(lengths[size_t(b)]);
        z.next_out = reinterpret_cast<Bytef*>(out[size_t(b)].data());
        z.avail_out = uInt(out[size_t(b)].size());
    }
    auto work = [&](int b) {
        z_stream& z = streams[size_t(b)];
        sums[size_t(b)] = adler32_z(1, z.next_in, size_t(lengths[size_t(b)]));
        const int rc = deflate(&z, b == bands - 1 ? Z_FINISH : Z_SYNC_FLUSH);
        ok[size_t(b)] = (b == bands - 1 ? rc == Z_STREAM_END : (rc == Z_OK && z.avail_in == 0)) ? 1 : 0;
    };
    std::vector<std::thread> threads;
    for (int b = 1; b < bands; ++b)
        threads.emplace_back(work, b);
    work(0);
    for (std::thread& t : threads)
        t.join();
    for (int b = 0; b < bands; ++b) {
        out[size_t(b)].resize(out[size_t(b)].size() - streams[size_t(b)].avail_out);
        deflateEnd(&streams[size_t(b)]);
    }
    if (std::find(ok.begin(), ok.end(), 0) != ok.end())
        return false;
    uLong adler = sums[0];
    for (int b = 1; b < bands; ++b)
        adler = adler32_combine(adler, sums[size_t(b)], z_off_t(lengths[size_t(b)]));
    const unsigned char header[2] = {0x78, 0x9C};
    const unsigned char trailer[4] = {uchar(adler >> 24), uchar(adler >> 16), uchar(adler >> 8), uchar(adler)};
    qsizetype total = 6;
    for (const std::string& o : out)
        total += qsizetype(o.size());
    result.clear();
    result.reserve(total);
    result.append(reinterpret_cast<const char*>(header), 2);
    for (const std::string& o : out)
        result.append(o.data(), qsizetype(o.size()));
    result.append(reinterpret_cast<const char*>(trailer), 4);
    return true;
}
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
    uLongf size = compressBound(uLong(jpeg.size()));
    QByteArray packed(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(jpeg.constData()),
                  uLong(jpeg.size()), 6)
            != Z_OK
        || qint64(size) > jpeg.size() * 98 / 100)
        return e;
    packed.resize(qsizetype(size));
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
        if (flateInBands(r, e.bytes)) {
            // deflated in bands
        } else
            try {
                Pl_Buffer buffer("page");
                Pl_Flate flate("flate", &buffer, Pl_Flate::a_deflate);
                for (int y = 0; y < r.height; ++y)
                    flate.write(r.row(y), size_t(r.bytesPerRow));
                flate.finish();
                const std::unique_ptr<Buffer> out(buffer.getBuffer());
                e.bytes = QByteArray(reinterpret_cast<const char*>(out->getBuffer()), qsizetype(out->getSize()));
            } catch (const std::exception& ex) {
                const QString why = QString::fromLocal8Bit(ex.what()).trimmed();
                vbRaise(vb::errUnexpected, QStringLiteral("The page could not be encoded: ")
                                               + (why.isEmpty() ? QStringLiteral("compressing the page failed") : why));
            }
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
