/*
 * Copies one page of a TIFF into a file of its own without decoding it: first the tags, then the
 * strips or tiles as raw compressed bytes. A caller gets an empty, uniquely named file from
 * createPageFile and passes it to copyTiffPage, which opens an existing target and does not create
 * one. Failures are raised as errors, and the target file then stays on disk for the caller to
 * deal with.
 */
#include "output/basket/TiffPageSplit.h"
#include "core/RollbackJournal.h"
#include "foundation/files/FileHelpers.h"
#include "core/VbError.h"
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <tiffio.h>
#include <unistd.h>
#include <vector>

namespace pagefiles {

namespace {
struct TiffCloser {
    void operator()(TIFF* t) const
    {
        if (t)
            TIFFClose(t);
    }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// The result 1 tells libtiff the message has been dealt with, so its global handlers are not
// called as well.
int quietHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// libtiff reports every unknown tag on stderr; the copy needs none of that noise. The handlers belong to
// the handle alone, so a copy on one thread never silences (or races with) libtiff on another.
struct QuietOptions {
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    QuietOptions()
    {
        TIFFOpenOptionsSetErrorHandlerExtR(opts, quietHandler, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(opts, quietHandler, nullptr);
    }
    ~QuietOptions() { TIFFOpenOptionsFree(opts); }
    QuietOptions(const QuietOptions&) = delete;
    QuietOptions& operator=(const QuietOptions&) = delete;
};

TIFF* openQuiet(const QString& path, const char* mode)
{
    // A document that an interrupted insertion left is put back before its pages are listed.
    rollbackjournal::recoverDocument(path);
    // The options are needed only during the open call; the handle keeps the handlers after they
    // are freed.
    const QuietOptions quiet;
    return TIFFOpenExt(QFile::encodeName(path).constData(), mode, quiet.opts);
}

[[noreturn]] void fail(const char* what)
{
    vbRaise(vb::errUnexpected, QStringLiteral("Cannot copy the TIFF page: %1").arg(QLatin1String(what)));
}

template <class T> void copyScalar(TIFF* in, TIFF* out, ttag_t tag)
{
    // T must be exactly the type libtiff uses for the tag: the value passes through variable
    // arguments, which the compiler cannot check. A tag missing in the source is not set, so the
    // copy keeps libtiff's default.
    T v;
    if (TIFFGetField(in, tag, &v))
        TIFFSetField(out, tag, v);
}

void copyString(TIFF* in, TIFF* out, ttag_t tag)
{
    // The string belongs to the source handle and must not be freed here; libtiff stores its own
    // copy in the output.
    char* s = nullptr;
    if (TIFFGetField(in, tag, &s) && s)
        TIFFSetField(out, tag, s);
}

void copyBlob(TIFF* in, TIFF* out, ttag_t tag)
{
    uint32_t n = 0;
    void* data = nullptr;
    if (TIFFGetField(in, tag, &n, &data) && data && n)
        TIFFSetField(out, tag, n, data);
}

void copyTags(TIFF* in, TIFF* out)
{
    // The compression first: the codec's own tags (fax options, predictor, JPEG tables) exist only then.
    copyScalar<uint16_t>(in, out, TIFFTAG_COMPRESSION);
    for (ttag_t t : {TIFFTAG_IMAGEWIDTH, TIFFTAG_IMAGELENGTH})
        copyScalar<uint32_t>(in, out, t);
    uint16_t compression = 0;
    TIFFGetField(in, TIFFTAG_COMPRESSION, &compression);
    if (compression == COMPRESSION_CCITTFAX3)
        copyScalar<uint32_t>(in, out, TIFFTAG_GROUP3OPTIONS);
    if (compression == COMPRESSION_CCITTFAX4)
        copyScalar<uint32_t>(in, out, TIFFTAG_GROUP4OPTIONS);
    for (ttag_t t :
         {TIFFTAG_BITSPERSAMPLE, TIFFTAG_SAMPLESPERPIXEL, TIFFTAG_PHOTOMETRIC, TIFFTAG_PLANARCONFIG, TIFFTAG_FILLORDER,
          TIFFTAG_ORIENTATION, TIFFTAG_RESOLUTIONUNIT, TIFFTAG_SAMPLEFORMAT, TIFFTAG_THRESHHOLDING, TIFFTAG_INKSET,
          TIFFTAG_MINSAMPLEVALUE, TIFFTAG_MAXSAMPLEVALUE, TIFFTAG_YCBCRPOSITIONING})
        copyScalar<uint16_t>(in, out, t);
    for (ttag_t t : {TIFFTAG_XRESOLUTION, TIFFTAG_YRESOLUTION, TIFFTAG_XPOSITION, TIFFTAG_YPOSITION})
        copyScalar<float>(in, out, t);
    for (ttag_t t : {TIFFTAG_SOFTWARE, TIFFTAG_DATETIME, TIFFTAG_ARTIST, TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_MAKE,
                     TIFFTAG_MODEL, TIFFTAG_DOCUMENTNAME, TIFFTAG_PAGENAME, TIFFTAG_HOSTCOMPUTER, TIFFTAG_COPYRIGHT})
        copyString(in, out, t);
    for (ttag_t t : {TIFFTAG_ICCPROFILE, TIFFTAG_PHOTOSHOP, TIFFTAG_XMLPACKET})
        copyBlob(in, out, t);

    // The block layout must equal the source's, as copyData moves block i of one file to block i
    // of the other.
    if (TIFFIsTiled(in)) {
        copyScalar<uint32_t>(in, out, TIFFTAG_TILEWIDTH);
        copyScalar<uint32_t>(in, out, TIFFTAG_TILELENGTH);
    } else {
        copyScalar<uint32_t>(in, out, TIFFTAG_ROWSPERSTRIP);
    }

    uint16_t bps = 0, photometric = 0;
    TIFFGetField(in, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetField(in, TIFFTAG_PHOTOMETRIC, &photometric);
    // Each channel has 2^bps entries, so 256 at 8 bits. libtiff works out that length from the
    // output's bits per sample, which therefore has to be set earlier.
    if (photometric == PHOTOMETRIC_PALETTE && bps > 0 && bps <= 16) {
        uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        if (TIFFGetField(in, TIFFTAG_COLORMAP, &r, &g, &b))
            TIFFSetField(out, TIFFTAG_COLORMAP, r, g, b);
    }
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    // libtiff checks this count against the samples per pixel, so it can only follow that tag.
    if (TIFFGetField(in, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount)
        TIFFSetField(out, TIFFTAG_EXTRASAMPLES, extraCount, extra);
    uint16_t sub1 = 0, sub2 = 0;
    if (photometric == PHOTOMETRIC_YCBCR && TIFFGetField(in, TIFFTAG_YCBCRSUBSAMPLING, &sub1, &sub2))
        TIFFSetField(out, TIFFTAG_YCBCRSUBSAMPLING, sub1, sub2);
    float* ref = nullptr;
    if (TIFFGetField(in, TIFFTAG_REFERENCEBLACKWHITE, &ref) && ref)
        TIFFSetField(out, TIFFTAG_REFERENCEBLACKWHITE, ref);
    // The data stays encoded as it was, so without its predictor the page would decode to wrong
    // pixels.
    if (compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE
        || compression == COMPRESSION_DEFLATE)
        copyScalar<uint16_t>(in, out, TIFFTAG_PREDICTOR);
    // Strips or tiles may rely on these shared tables and could not be decoded without them.
    if (compression == COMPRESSION_JPEG)
        copyBlob(in, out, TIFFTAG_JPEGTABLES);
}

void copyData(TIFF* in, TIFF* out)
{
    const bool tiled = TIFFIsTiled(in);
    const uint32_t count = tiled ? TIFFNumberOfTiles(in) : TIFFNumberOfStrips(in);
    // Points into the source handle's own data, so it is valid only while that handle stays on
    // this page.
    uint64_t* sizes = nullptr;
    if (!TIFFGetField(in, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &sizes) || !sizes)
        fail("no byte counts");
    std::vector<unsigned char> buf;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t n = sizes[i];
        // A block of exactly 2147483648 bytes still passes; one byte more is refused before memory
        // is reserved for it.
        if (n > uint64_t(1) << 31)
            fail("strip too large");
        // At least one byte, so the buffer has a real address even for an empty block.
        buf.resize(size_t(n ? n : 1));
        const tmsize_t got =
            tiled ? TIFFReadRawTile(in, i, buf.data(), tmsize_t(n)) : TIFFReadRawStrip(in, i, buf.data(), tmsize_t(n));
        if (got < 0)
            fail("unreadable strip");
        const tmsize_t put =
            tiled ? TIFFWriteRawTile(out, i, buf.data(), got) : TIFFWriteRawStrip(out, i, buf.data(), got);
        if (put != got)
            fail("strip not written");
    }
}
}

QString createPageFile(const QString& stem, int page)
{
    const QString folder = fncSystemTempPath();
    // 9999 names per stem and page: a few random draws, then every number in turn from a random start,
    // so a free name is always found while one exists.
    const int start = int(QRandomGenerator::global()->bounded(9999));
    for (int attempt = 0; attempt < 64 + 9999; ++attempt) {
        // The draws give 0 to 9998. From attempt 64 on the numbers run in turn and wrap: a start
        // of 9998 tries 9998, then 0, then 1.
        const int n = attempt < 64 ? int(QRandomGenerator::global()->bounded(9999)) : (start + attempt - 64) % 9999;
        const QString path = folder + stem + QString::number(page) + u'_' + QString::number(n) + QStringLiteral(".tif");
        const QByteArray native = QFile::encodeName(path);
        // O_EXCL makes the test for a free name and the creation one step, so two callers cannot
        // get the same file. It is left empty and open to its owner alone.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a taken name is worth another number; any other failure, such as a missing folder,
        // ends the search.
        if (errno != EEXIST)
            break;
    }
    vbRaise(vb::errPathFileAccess, QStringLiteral("Cannot create a page file in the temporary folder"));
}

int tiffPageCount(const QString& path)
{
    TiffPtr in(openQuiet(path, "r"));
    // A file that cannot be opened as a TIFF counts as 0 pages, without an error.
    if (!in)
        return 0;
    return int(TIFFNumberOfDirectories(in.get()));
}

void copyTiffPage(const QString& source, int page, const QString& target)
{
    if (!QFileInfo(source).isFile())
        vbRaise(vb::errFileNotFound);
    TiffPtr in(openQuiet(source, "r"));
    if (!in)
        fail("not a TIFF");
    // Pages count from 1 and directories from 0, so page 3 is directory 2.
    if (page < 1 || !TIFFSetDirectory(in.get(), tdir_t(page - 1)))
        fail("no such page");
    uint16_t compression = 0;
    TIFFGetField(in.get(), TIFFTAG_COMPRESSION, &compression);
    if (compression == COMPRESSION_OJPEG)
        fail("old-style JPEG");  // its tables cannot be carried over raw

    // Same byte order (raw 16-bit samples are in it) and the same classic or BigTIFF form.
    QByteArray mode = "w";
    // A big-endian BigTIFF gives the mode "wb8", a classic little-endian file "wl".
    mode += TIFFIsBigEndian(in.get()) ? 'b' : 'l';
    if (TIFFIsBigTIFF(in.get()))
        mode += '8';
    const QByteArray native = QFile::encodeName(target);
    // Without O_CREAT the target must already exist; its content is cut to nothing, and a symbolic
    // link in its place is refused.
    const int fd = ::open(native.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        vbRaise(vb::errPathFileAccess);
    TIFF* raw = nullptr;
    {
        const QuietOptions quiet;
        // On success the handle takes over the descriptor and TIFFClose closes it; on failure it
        // is still ours, hence the close by hand below.
        raw = TIFFFdOpenExt(fd, native.constData(), mode.constData(), quiet.opts);
    }
    if (!raw) {
        ::close(fd);
        fail("cannot write");
    }
    TiffPtr out(raw);
    // The tags go first because libtiff needs dimensions and layout before it accepts raw blocks.
    copyTags(in.get(), out.get());
    copyData(in.get(), out.get());
    if (!TIFFWriteDirectory(out.get()))
        fail("directory not written");
    out.reset();
}

}
