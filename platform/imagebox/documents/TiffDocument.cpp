/*
 * Collects pages in a spool TIFF kept open through libtiff and hands the finished file over to a
 * target path. addPage codes the raster and passes it to addEncoded, which opens the spool on the
 * first page, picks classic or BigTIFF from a worst-case size, writes the page and counts it.
 * m_tif, m_spool, m_pages and m_bigTiff describe one spool and must change together; between
 * calls, a null m_tif means that no collection is running. A successful save and clear both return
 * to that state, and the next page starts a new spool.
 */
#include "platform/imagebox/documents/TiffDocument.h"
#include "core/FileReplace.h"
#include "core/TempFolder.h"
#include "core/VbError.h"
#include <QFile>
#include <sys/stat.h>
#include <vector>

namespace {
constexpr qint64 kClassicMax = 0xFFFFFFFFLL;
qint64 g_classicLimit = kClassicMax;

[[noreturn]] void failCopy(const QString& what)
{
    const QString lib = tiffpage::takeLastError();
    vbRaise(vb::errUnexpected, QStringLiteral("The TIFF document could not be changed to BigTIFF: ") + what
                                   + (lib.isEmpty() ? QString() : QStringLiteral(" (") + lib + QStringLiteral(")")));
}

// T must be the exact type libtiff uses for the tag, because both calls are variadic and the
// compiler checks nothing: a 16-bit tag read as uint32_t would fill half of v. A tag absent from
// the input is left unset in the output.
template <class T> void copyField(TIFF* in, TIFF* out, uint32_t tag)
{
    T v{};
    if (TIFFGetField(in, tag, &v))
        TIFFSetField(out, tag, v);
}

// Copies the current directory of in as a new page of out: the tags our page writer writes and the
// strips' bytes as stored.
void copyPage(TIFF* in, TIFF* out, std::vector<uchar>& buf)
{
    // The compression first: the codec's own tags (e.g. the G4 options) exist only once it is set.
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetField(in, TIFFTAG_COMPRESSION, &compression);
    TIFFSetField(out, TIFFTAG_COMPRESSION, compression);
    if (compression == COMPRESSION_CCITTFAX4)
        copyField<uint32_t>(in, out, TIFFTAG_GROUP4OPTIONS);
    for (uint32_t tag : {TIFFTAG_SUBFILETYPE, TIFFTAG_IMAGEWIDTH, TIFFTAG_IMAGELENGTH, TIFFTAG_ROWSPERSTRIP})
        copyField<uint32_t>(in, out, tag);
    for (uint32_t tag : {TIFFTAG_BITSPERSAMPLE, TIFFTAG_SAMPLESPERPIXEL, TIFFTAG_PLANARCONFIG, TIFFTAG_ORIENTATION,
                         TIFFTAG_PHOTOMETRIC, TIFFTAG_FILLORDER, TIFFTAG_RESOLUTIONUNIT})
        copyField<uint16_t>(in, out, tag);
    for (uint32_t tag : {TIFFTAG_XRESOLUTION, TIFFTAG_YRESOLUTION})
        copyField<float>(in, out, tag);
    copyField<const char*>(in, out, TIFFTAG_SOFTWARE);
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    // Comes after BITSPERSAMPLE is set, since libtiff takes the length of the three arrays from
    // it: 8 bits mean 256 entries per colour.
    if (TIFFGetField(in, TIFFTAG_COLORMAP, &r, &g, &b))
        TIFFSetField(out, TIFFTAG_COLORMAP, r, g, b);
    const uint32_t strips = TIFFNumberOfStrips(in);
    for (uint32_t s = 0; s < strips; ++s) {
        const uint64_t size = TIFFGetStrileByteCount(in, s);
        if (size > (64u << 20))
            failCopy(QStringLiteral("a strip is too large"));
        buf.resize(size_t(std::max<uint64_t>(size, 1)));
        if (TIFFReadRawStrip(in, s, buf.data(), tmsize_t(size)) != tmsize_t(size))
            failCopy(QStringLiteral("a strip could not be read"));
        if (TIFFWriteRawStrip(out, s, buf.data(), tmsize_t(size)) != tmsize_t(size))
            failCopy(QStringLiteral("a strip could not be written"));
    }
    if (!TIFFWriteDirectory(out))
        failCopy(QStringLiteral("a directory could not be written"));
}
}  // namespace

namespace tiffdocument {
qint64 classicLimit() { return g_classicLimit; }
void setClassicLimitForTesting(qint64 bytes)
{
    g_classicLimit = bytes > 0 ? std::min(bytes, kClassicMax) : kClassicMax;
}
}

TiffDocument::~TiffDocument() { clear(); }

void TiffDocument::open(bool bigTiff)
{
    m_spool = tempfolder::createUnique(QStringLiteral("doc"), QStringLiteral(".tif"));
    m_tif = TIFFOpen(QFile::encodeName(m_spool).constData(), bigTiff ? "w8" : "w");
    if (!m_tif) {
        filereplace::removeQuietly(m_spool);
        m_spool.clear();
        vbRaise(vb::errUnexpected,
                QStringLiteral("The TIFF document could not be started. ") + tiffpage::takeLastError());
    }
    m_bigTiff = bigTiff;
    m_writeBehind.restart();
}

qint64 TiffDocument::spoolSize() const
{
    struct stat st {};
    return ::fstat(TIFFFileno(m_tif), &st) == 0 ? qint64(st.st_size) : 0;
}

void TiffDocument::switchToBigTiff()
{
    // An open spool with zero pages is what remains when the first page failed while being
    // written; there is nothing to copy then.
    if (m_pages == 0) {
        clear();
        open(true);
        return;
    }
    // The classic spool is complete after each page: read it back and copy its pages into a new one.
    TIFFClose(m_tif);
    m_tif = nullptr;
    // The old name moves to a local because open(true) puts the new spool's name into m_spool; the
    // catch block deletes the one and goes back to the other.
    const QString classic = m_spool;
    m_spool.clear();
    TIFF* in = nullptr;
    try {
        open(true);
        // "m": read, not mapped, so the copy does not map gigabytes into the process.
        in = TIFFOpen(QFile::encodeName(classic).constData(), "rm");
        if (!in)
            failCopy(QStringLiteral("the pages so far could not be read"));
        std::vector<uchar> buf;
        int copied = 0;
        do {
            copyPage(in, m_tif, buf);
            ++copied;
        } while (TIFFReadDirectory(in));
        // TIFFReadDirectory also ends the loop on a damaged directory, so the count is what
        // reveals a short copy.
        if (copied != m_pages)
            failCopy(QStringLiteral("pages are missing"));
        TIFFClose(in);
        filereplace::removeQuietly(classic);
    } catch (...) {
        // Go on with the classic spool as it was; the page that needed the switch is not added.
        if (in)
            TIFFClose(in);
        if (m_tif)
            TIFFClose(m_tif);
        filereplace::removeQuietly(m_spool);
        m_spool = classic;
        m_bigTiff = false;
        // Append mode lets later pages follow the ones already there. If this open fails too,
        // clear() empties the collection, and the caller still gets the error of the switch.
        m_tif = TIFFOpen(QFile::encodeName(classic).constData(), "a");
        if (!m_tif)
            clear();
        throw;
    }
}

void TiffDocument::addPage(const PageRaster& raster, const TiffPageOptions& options)
{
    addEncoded(tiffpage::encodePage(raster, options));
}

void TiffDocument::addEncoded(const EncodedTiffPage& page)
{
    tiffpage::installHandlers();
    const qint64 worst = tiffpage::worstCaseBytes(page);
    // The extra 16 bytes cover the file header (8 in classic, 16 in BigTIFF). With the default
    // limit of 4294967295, a spool of 4294000000 bytes and a worst case of 1000000 give
    // 4295000000, so the switch runs before the page is written.
    if (!m_tif)
        open(worst + 16 > tiffdocument::classicLimit());
    else if (!m_bigTiff && spoolSize() + worst > tiffdocument::classicLimit())
        switchToBigTiff();
    tiffpage::writeEncoded(m_tif, page);
    // Counted after the directory is written: when writeEncoded throws, m_pages still matches the
    // finished pages, which switchToBigTiff compares with its copy.
    ++m_pages;
    m_writeBehind.grownTo(TIFFFileno(m_tif), spoolSize());
}

void TiffDocument::save(const QString& path)
{
    if (m_pages == 0)
        vbRaise(vb::errUnexpected, QStringLiteral("The document has no page."));
    // libtiff must be done with the file before it moves, and the null m_tif keeps clear() from
    // closing it twice. If the move fails, clear() drops the spool with its pages.
    TIFFClose(m_tif);
    m_tif = nullptr;
    try {
        filereplace::moveInto(m_spool, path);
    } catch (...) {
        clear();
        throw;
    }
    m_spool.clear();
    m_pages = 0;
    m_bigTiff = false;
}

void TiffDocument::clear()
{
    if (m_tif)
        TIFFClose(m_tif);
    m_tif = nullptr;
    filereplace::removeQuietly(m_spool);
    m_spool.clear();
    m_pages = 0;
    m_bigTiff = false;
}
