#pragma once
// The page files of a split multipage TIFF. Each page file is created exclusively in the program's private
// temporary folder (a name that is already taken draws a new number, so no other row's page is ever
// replaced) and gets the page's own compressed strips or tiles copied unchanged: no page loses quality.
#include <QString>

namespace pagefiles {
// Creates a new, empty page file named stem + page + "_" + n + ".tif" in the private temporary folder,
// n a pseudo-random whole number below 9999 drawn again while the name is taken, and returns its path
// (the file is open nowhere). Raises VbError 75 when no name could be created.
QString createPageFile(const QString& stem, int page);

// Writes page `page` (first page 1) of the TIFF file `source` into the existing file `target` as a
// single-page TIFF: the page's tags and its raw strips or tiles, in the source's byte order. Raises
// VbError 53 for a missing source, 0x8000FFFF when the source is not a TIFF or has no such page or its
// data cannot be copied.
void copyTiffPage(const QString& source, int page, const QString& target);

// Pages of a TIFF file (0 when it is not one).
int tiffPageCount(const QString& path);
}
