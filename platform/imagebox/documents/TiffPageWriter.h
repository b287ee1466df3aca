#pragma once
// Writes one page (a raster) as a new directory of an open libtiff file, with the control's compression
// codes: 0 none, 1 PackBits, 2 CCITT Group 4 (the raster must then be bilevel). Bilevel pages are written
// "min-is-white", palette pages with their colour map, grey pages "min-is-black". No PAGENUMBER tag is
// written: pages are counted by their directories, which stays right when pages are inserted later.
#include "platform/imagebox/documents/PageRaster.h"
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <tiffio.h>
#include <vector>

struct TiffPageOptions {
    int compression = 0;
    double dpiX = 0;  // 0: no resolution tags
    double dpiY = 0;
    QString software;  // "" : no Software tag
};

// A page's strips coded ahead (on any thread), written later as they are (TIFFWriteRawStrip).
struct EncodedTiffPage {
    PageRaster shape;  // kind, size, bits and palette of the page; no pixels
    TiffPageOptions options;
    uint32_t rowsPerStrip = 0;
    // The coded bytes: blocks shared with whoever made them (an uncompressed page's strips are its
    // raster's rows as they are), and each strip's place in them.
    struct Strip {
        uint32_t block = 0;
        qint64 offset = 0;
        qint64 length = 0;
    };
    std::vector<QByteArray> blocks;
    std::vector<Strip> strips;
    const char* stripData(size_t s) const { return blocks[strips[s].block].constData() + strips[s].offset; }
    qint64 codedBytes() const;
};

namespace tiffpage {
// Installs (once) libtiff handlers that drop warnings and keep the last error text for our messages.
void installHandlers();
// The last libtiff error text of this thread ("" when none), cleared by each call.
QString takeLastError();
// Writes the page and its directory; throws VbError (0x8000FFFF with libtiff's text) on failure, 380 for a
// compression code outside 0..2, 5 for CCITT Group 4 on a page that is not bilevel.
void writePage(TIFF* tif, const PageRaster& raster, const TiffPageOptions& options);
// The page's strips coded with the options' compression, with the errors writePage raises for a bad
// page; large pages are coded in parts on the work pool. Any thread may call it.
EncodedTiffPage encodePage(const PageRaster& raster, const TiffPageOptions& options);
// Writes a coded page and its directory: the same bytes writePage writes for its raster.
void writeEncoded(TIFF* tif, const EncodedTiffPage& page);
// An upper bound of the bytes writePage adds to a file for this raster (strips plus directory).
qint64 worstCaseBytes(const PageRaster& raster, int compression);
// The same for a coded page: the bound of its raster (so the choices made on it do not depend on where
// the page was coded).
qint64 worstCaseBytes(const EncodedTiffPage& page);
}
