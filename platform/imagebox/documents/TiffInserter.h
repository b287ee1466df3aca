#pragma once
// Inserts one page into an existing TIFF file without rewriting it. The existing pages' directories and
// strips are never read or re-encoded: the new page and its directory are appended after the file's last
// byte (in the file's byte order and its classic or BigTIFF form), and one pointer write then links it in
// at its place. Until that write the file reads as it was; a failure before or during it truncates the
// file back, so the original is byte-identical afterwards. A classic TIFF that would grow past 4 GB is
// refused before anything is written.
#include "platform/imagebox/documents/TiffPageWriter.h"
#include <QString>
#include <functional>

struct TiffFileLayout {
    bool bigEndian = false;
    bool bigTiff = false;
    qint64 size = 0;
    QList<qint64> directories;  // offsets of the page directories, in chain order
};

namespace tiffinsert {
// Reads the header and the chain of directories. Throws VbError 53 for a missing file, 0x8000FFFF for a
// file that is not a TIFF or whose chain is broken.
TiffFileLayout readLayout(const QString& path);
// position 0, or beyond the page count: after the last page; n >= 1: the page becomes page n.
// Negative positions raise VbError 5.
void insertPage(const QString& path, const PageRaster& raster, const TiffPageOptions& options, int position);
// The same for a page whose strips were coded ahead (tiffpage::encodePage).
void insertPage(const QString& path, const EncodedTiffPage& page, int position);
// Test seam: called at each stage of an insertion (1 before anything is written, 2 after the page is
// appended, 3 just before the linking write, 4 after it, before the result is checked); it may throw or
// end the process.
void setStageHookForTesting(std::function<void(int)> hook);
}
