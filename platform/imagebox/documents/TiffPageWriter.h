#pragma once
// Writes one page (a raster) as a new directory of an open libtiff file, with the control's compression
// codes: 0 none, 1 PackBits, 2 CCITT Group 4 (the raster must then be bilevel). Bilevel pages are written
// "min-is-white", palette pages with their colour map, grey pages "min-is-black". No PAGENUMBER tag is
// written: pages are counted by their directories, which stays right when pages are inserted later.
#include "platform/imagebox/documents/PageRaster.h"
#include <QString>
#include <tiffio.h>

struct TiffPageOptions {
    int compression = 0;
    double dpiX = 0;  // 0: no resolution tags
    double dpiY = 0;
    QString software;  // "" : no Software tag
};

namespace tiffpage {
// Installs (once) libtiff handlers that drop warnings and keep the last error text for our messages.
void installHandlers();
// The last libtiff error text of this thread ("" when none), cleared by each call.
QString takeLastError();
// Writes the page and its directory; throws VbError (0x8000FFFF with libtiff's text) on failure, 380 for a
// compression code outside 0..2, 5 for CCITT Group 4 on a page that is not bilevel.
void writePage(TIFF* tif, const PageRaster& raster, const TiffPageOptions& options);
// An upper bound of the bytes writePage adds to a file for this raster (strips plus directory).
qint64 worstCaseBytes(const PageRaster& raster, int compression);
}
