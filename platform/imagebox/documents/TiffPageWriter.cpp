/*
 * Turns page rasters into coded TIFF strips in memory and writes them with their tags to an open
 * libtiff handle. encodePage checks the page, splits it into strips and, when compressing, has
 * codeStrips code groups of them, possibly on several threads, each group into its own MemoryFile.
 * The result holds byte blocks and the place of each strip in them. writeEncoded sets the tags
 * from the kept shape and options, writes the strips raw and ends the directory. libtiff's error
 * text is kept per thread by onError until takeLastError fetches it.
 */
#include "platform/imagebox/documents/TiffPageWriter.h"
#include "core/VbError.h"
#include "core/WorkPool.h"
#include <QByteArray>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {
// One per thread, since strips are coded side by side; fail() must therefore run on the thread
// where libtiff reported the error, as it does inside codeStrips.
thread_local QString g_lastError;

void onError(const char* module, const char* fmt, va_list ap)
{
    char buf[1024];
    vsnprintf(buf, sizeof buf, fmt, ap);
    // The newest message replaces the one before; vsnprintf has already cut text beyond 1023
    // bytes.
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

qint64 EncodedTiffPage::codedBytes() const
{
    qint64 n = 0;
    for (const Strip& s : strips)
        n += s.length;
    return n;
}

namespace tiffpage {

// libtiff's handlers are process-wide, and call_once lets several coding threads arrive here at
// the same time.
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
    // A strip holds at least one row, so the height bounds their number; 16 bytes cover an 8-byte
    // offset and an 8-byte length, and a palette entry takes three 16-bit values. A Group 4 page
    // of 2480 x 3508 without a palette gives 8699840 + 56128 + 8192 + 56128 = 8820288.
    return coded + 8192 + qint64(r.height) * 16 + qint64(r.palette.size()) * 6;
}

namespace {
// A libtiff handle writing into memory: what a coder produces for the strips of part of a page.
struct MemoryFile {
    QByteArray bytes;
    qint64 pos = 0;

    static tmsize_t read(thandle_t, void*, tmsize_t) { return 0; }
    // A seek can move pos back, so a write may overlay earlier bytes; the block grows just when
    // the write ends past its size. With 8 bytes stored and pos at 8, writing 100 makes it 108.
    static tmsize_t write(thandle_t h, void* data, tmsize_t n)
    {
        auto* m = static_cast<MemoryFile*>(h);
        if (m->pos + n > m->bytes.size())
            m->bytes.resize(qsizetype(m->pos + n));
        memcpy(m->bytes.data() + m->pos, data, size_t(n));
        m->pos += n;
        return n;
    }
    static toff_t seek(thandle_t h, toff_t off, int whence)
    {
        auto* m = static_cast<MemoryFile*>(h);
        const qint64 base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->bytes.size() : 0;
        m->pos = base + qint64(off);
        return toff_t(m->pos);
    }
    static int close(thandle_t) { return 0; }
    static toff_t size(thandle_t h) { return toff_t(static_cast<MemoryFile*>(h)->bytes.size()); }
};

uint16_t compressionTag(int compression)
{
    return compression == 1 ? COMPRESSION_PACKBITS : compression == 2 ? COMPRESSION_CCITTFAX4 : COMPRESSION_NONE;
}

uint16_t photometricOf(PageRaster::Kind kind)
{
    switch (kind) {
    case PageRaster::Rgb: return PHOTOMETRIC_RGB;
    case PageRaster::Gray: return PHOTOMETRIC_MINISBLACK;
    case PageRaster::Bilevel: return PHOTOMETRIC_MINISWHITE;
    case PageRaster::Palette: return PHOTOMETRIC_PALETTE;
    }
    return PHOTOMETRIC_RGB;
}

// The tags a coder needs to code rows of this page.
void setCodingTags(TIFF* tif, const PageRaster& r, uint32_t height, int compression, uint32_t rowsPerStrip)
{
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(r.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(r.bits));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(r.samples()));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compressionTag(compression));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometricOf(r.kind));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
}

// Codes strips [first, last) of the page in memory: one block, and each strip's place in it.
QByteArray codeStrips(const PageRaster& r, int compression, uint32_t rowsPerStrip, uint32_t first, uint32_t last,
                      std::vector<EncodedTiffPage::Strip>& out, uint32_t block)
{
    installHandlers();
    MemoryFile mem;
    const qint64 raw =
        qint64(std::min<qint64>(r.height, qint64(last) * rowsPerStrip) - qint64(first) * rowsPerStrip) * r.bytesPerRow;
    // A starting capacity, not a limit; MemoryFile::write grows the block when the coded strips
    // need more.
    mem.bytes.reserve(qsizetype(compression == 1 ? raw + raw / 64 + 4096 : raw / 8 + 4096));
    TIFF* tif = TIFFClientOpen("page", "w", &mem, MemoryFile::read, MemoryFile::write, MemoryFile::seek,
                               MemoryFile::close, MemoryFile::size, nullptr, nullptr);
    if (!tif)
        fail(QStringLiteral("A TIFF page could not be coded."));
    const int y0 = int(first * rowsPerStrip);
    const int y1 = std::min<int>(r.height, int(last * rowsPerStrip));
    setCodingTags(tif, r, uint32_t(y1 - y0), compression, rowsPerStrip);
    bool ok = true;
    // Strips count from 0 in this temporary TIFF but from first in the page, hence s - first.
    // Threads share out, but each fills its own range of a vector that encodePage has already
    // sized.
    for (uint32_t s = first; s < last && ok; ++s) {
        const int y = int(s * rowsPerStrip);
        const int rows = std::min<int>(int(rowsPerStrip), r.height - y);
        ok = TIFFWriteEncodedStrip(tif, s - first, const_cast<uchar*>(r.row(y)), tmsize_t(rows) * r.bytesPerRow) >= 0;
    }
    for (uint32_t s = first; s < last && ok; ++s)
        out[s] = {block, qint64(TIFFGetStrileOffset(tif, s - first)), qint64(TIFFGetStrileByteCount(tif, s - first))};
    // The offsets above must be read before this frees the handle. They count from the start of
    // mem.bytes, which outlives it.
    TIFFCleanup(tif);
    if (!ok)
        fail(QStringLiteral("A TIFF page could not be coded."));
    return mem.bytes;
}

void checkPage(const PageRaster& r, const TiffPageOptions& o)
{
    if (o.compression < 0 || o.compression > 2)
        vbRaise(vb::errInvalidPropertyValue);
    if (o.compression == 2 && r.kind != PageRaster::Bilevel)
        vbRaise(vb::errInvalidProcedureCall, QStringLiteral("CCITT Group 4 needs a bilevel page."));
    if (r.width <= 0 || r.height <= 0)
        vbRaise(vb::errUnexpected, QStringLiteral("The page has no pixels."));
}
}  // namespace

EncodedTiffPage encodePage(const PageRaster& r, const TiffPageOptions& o)
{
    checkPage(r, o);
    EncodedTiffPage e;
    e.shape = r;
    // Keeps the size, kind and palette without the pixels, which the blocks carry in raw or coded
    // form.
    e.shape.data = QByteArray();
    e.options = o;
    // Strips of about 64 KB of raw rows.
    e.rowsPerStrip = uint32_t(std::max(1, std::min(r.height, 65536 / std::max(1, r.bytesPerRow))));
    // Rounds up. With 310 bytes per row and 3508 rows, a strip has 65536 / 310 = 211 rows and the
    // page has 17 strips, the last with 132 rows. A row longer than 65536 bytes becomes a strip of
    // its own.
    const uint32_t strips = (uint32_t(r.height) + e.rowsPerStrip - 1) / e.rowsPerStrip;
    e.strips.resize(strips);
    if (o.compression == 0) {
        // Uncompressed strips are the raster's rows: shared, not copied.
        e.blocks.push_back(r.data);
        for (uint32_t s = 0; s < strips; ++s) {
            const qint64 y = qint64(s) * e.rowsPerStrip;
            const qint64 rows = std::min<qint64>(e.rowsPerStrip, r.height - y);
            e.strips[s] = {0, y * r.bytesPerRow, rows * r.bytesPerRow};
        }
        return e;
    }
    // Each strip is coded on its own, so parts of the page can be coded side by side with the same bytes
    // as one pass: parts of about 4 MB of rows for PackBits, 512 KB (4 M pixels) for Group 4.
    const qint64 raw = qint64(r.bytesPerRow) * r.height;
    const qint64 partBytes = o.compression == 2 ? (512 << 10) : (4 << 20);
    // There are never more parts than strips, so no part is empty. For 17 Group 4 strips with
    // 1087480 raw bytes, the division by 524288 gives 2 parts: strips 0 to 7 and 8 to 16.
    const uint32_t parts = uint32_t(std::clamp<qint64>(raw / partBytes, 1, std::min<qint64>(strips, 16)));
    // Sized before a task starts, because the tasks store their blocks by index.
    e.blocks.resize(parts);
    workpool::Group group;
    for (uint32_t p = 0; p < parts; ++p) {
        const uint32_t first = uint32_t(qint64(strips) * p / parts), last = uint32_t(qint64(strips) * (p + 1) / parts);
        const auto code = [&, p, first, last] {
            e.blocks[p] = codeStrips(r, o.compression, e.rowsPerStrip, first, last, e.strips, p);
        };
        if (p + 1 < parts)
            group.run(code);
        else
            code();
    }
    // The tasks hold references to r, o and e, so e must not be returned before they are done.
    group.wait();
    return e;
}

void writeEncoded(TIFF* tif, const EncodedTiffPage& e)
{
    installHandlers();
    const PageRaster& r = e.shape;
    const TiffPageOptions& o = e.options;
    setCodingTags(tif, r, uint32_t(r.height), o.compression, e.rowsPerStrip);
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    std::vector<uint16_t> map;
    // Entries the palette lacks become black. Multiplying by 257 spreads 8 bits over 16, so 255
    // gives 65535. For 4 bits the map has 48 values: red from 0, green from 16, blue from 32.
    // setCodingTags must have set the bits per sample already, as libtiff derives the array length
    // from them.
    if (r.kind == PageRaster::Palette) {
        const int n = 1 << r.bits;
        map.assign(size_t(3 * n), 0);
        for (int i = 0; i < n; ++i) {
            const QRgb c = r.palette.value(i);
            map[size_t(i)] = uint16_t(qRed(c) * 257);
            map[size_t(n + i)] = uint16_t(qGreen(c) * 257);
            map[size_t(2 * n + i)] = uint16_t(qBlue(c) * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + n, map.data() + 2 * n);
    }
    // Both values must be positive; otherwise the page carries no resolution tags.
    if (o.dpiX > 0 && o.dpiY > 0) {
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(o.dpiX));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(o.dpiY));
    }
    if (!o.software.isEmpty()) {
        const QByteArray sw = o.software.toUtf8();
        TIFFSetField(tif, TIFFTAG_SOFTWARE, sw.constData());
    }
    for (size_t s = 0; s < e.strips.size(); ++s) {
        const tmsize_t n = tmsize_t(e.strips[s].length);
        if (TIFFWriteRawStrip(tif, uint32_t(s), const_cast<char*>(e.stripData(s)), n) != n)
            fail(QStringLiteral("A TIFF page could not be written."));
    }
    // Ends this page and leaves the handle ready for another one.
    if (!TIFFWriteDirectory(tif))
        fail(QStringLiteral("A TIFF directory could not be written."));
}

// encodePage runs first, so a page it refuses leaves tif untouched.
void writePage(TIFF* tif, const PageRaster& r, const TiffPageOptions& o) { writeEncoded(tif, encodePage(r, o)); }

qint64 worstCaseBytes(const EncodedTiffPage& e)
{
    // The bound of the raster, not the coded size: a collection turns BigTIFF at the same page either way.
    return std::max(worstCaseBytes(e.shape, e.options.compression),
                    e.codedBytes() + 8192 + qint64(e.strips.size()) * 16 + qint64(e.shape.palette.size()) * 6);
}

}  // namespace tiffpage
