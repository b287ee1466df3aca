#include "platform/imagebox/documents/TiffPageWriter.h"
#include "core/VbError.h"
#include <QByteArray>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {
thread_local QString g_lastError;

void onError(const char* module, const char* fmt, va_list ap)
{
    char buf[1024];
    vsnprintf(buf, sizeof buf, fmt, ap);
    g_lastError = module ? QStringLiteral("%1: %2").arg(QString::fromUtf8(module), QString::fromUtf8(buf))
                         : QString::fromUtf8(buf);
}
void onWarning(const char*, const char*, va_list) {}

[[noreturn]] void fail(const QString& what)
{
    const QString lib = tiffpage::takeLastError();
    vbRaise(vb::errUnexpected, lib.isEmpty() ? what : what + QStringLiteral(" (") + lib + QStringLiteral(")"));
}
}  // namespace

namespace tiffpage {

void installHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(onError);
        TIFFSetWarningHandler(onWarning);
    });
}

QString takeLastError()
{
    QString s = g_lastError;
    g_lastError.clear();
    return s;
}

qint64 worstCaseBytes(const PageRaster& r, int compression)
{
    const qint64 raw = qint64(r.bytesPerRow) * r.height;
    // PackBits grows a row by at most one byte in 128 plus one. The longest G4 codes take 7 bits for a
    // changing element of at least one pixel (a fine checkerboard needs about 6 bits a pixel): 8 bounds it.
    const qint64 coded =
        compression == 2 ? qint64(r.width) * r.height + 16LL * r.height : raw + raw / 128 + 2LL * r.height;
    return coded + 8192 + qint64(r.height) * 16 + qint64(r.palette.size()) * 6;
}

void writePage(TIFF* tif, const PageRaster& r, const TiffPageOptions& o)
{
    installHandlers();
    if (o.compression < 0 || o.compression > 2)
        vbRaise(vb::errInvalidPropertyValue);
    if (o.compression == 2 && r.kind != PageRaster::Bilevel)
        vbRaise(vb::errInvalidProcedureCall, QStringLiteral("CCITT Group 4 needs a bilevel page."));
    if (r.width <= 0 || r.height <= 0)
        vbRaise(vb::errUnexpected, QStringLiteral("The page has no pixels."));

    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(r.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(r.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(r.bits));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(r.samples()));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    const uint16_t comp = o.compression == 1   ? COMPRESSION_PACKBITS
                          : o.compression == 2 ? COMPRESSION_CCITTFAX4
                                               : COMPRESSION_NONE;
    TIFFSetField(tif, TIFFTAG_COMPRESSION, comp);
    std::vector<uint16_t> map;
    switch (r.kind) {
    case PageRaster::Rgb: TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB); break;
    case PageRaster::Gray: TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK); break;
    case PageRaster::Bilevel: TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE); break;
    case PageRaster::Palette: {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        const int n = 1 << r.bits;
        map.assign(size_t(3 * n), 0);
        for (int i = 0; i < n; ++i) {
            const QRgb c = r.palette.value(i);
            map[size_t(i)] = uint16_t(qRed(c) * 257);
            map[size_t(n + i)] = uint16_t(qGreen(c) * 257);
            map[size_t(2 * n + i)] = uint16_t(qBlue(c) * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + n, map.data() + 2 * n);
        break;
    }
    }
    if (o.dpiX > 0 && o.dpiY > 0) {
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(o.dpiX));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(o.dpiY));
    }
    if (!o.software.isEmpty()) {
        const QByteArray sw = o.software.toUtf8();
        TIFFSetField(tif, TIFFTAG_SOFTWARE, sw.constData());
    }
    // Strips of about 64 KB of raw rows.
    const uint32_t rowsPerStrip = uint32_t(std::max(1, std::min(r.height, 65536 / std::max(1, r.bytesPerRow))));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    const uint32_t strips = (uint32_t(r.height) + rowsPerStrip - 1) / rowsPerStrip;
    for (uint32_t s = 0; s < strips; ++s) {
        const int first = int(s * rowsPerStrip);
        const int rows = std::min<int>(int(rowsPerStrip), r.height - first);
        if (TIFFWriteEncodedStrip(tif, s, const_cast<uchar*>(r.row(first)), tmsize_t(rows) * r.bytesPerRow) < 0)
            fail(QStringLiteral("A TIFF page could not be written."));
    }
    if (!TIFFWriteDirectory(tif))
        fail(QStringLiteral("A TIFF directory could not be written."));
}

}  // namespace tiffpage
