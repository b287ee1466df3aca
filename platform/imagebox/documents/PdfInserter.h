#pragma once
// Inserts one page into an existing PDF file, as an incremental update where it can: the new objects, new
// revisions of the page's parent (with the page in /Kids) and of every ancestor (/Count + 1), and a cross-reference
// section of the same kind as the file's last one are appended after the file's last byte. The existing
// objects are never rewritten, so old pages (and their text) stay exactly as they were; a failure
// truncates the file back to its old length, which restores the original byte for byte.
// An insertion counts only after qpdf has read the result back: one page more, the new page at the place
// asked for, every old page the same object as before; otherwise the update is taken back. A file the
// update cannot build on (bytes before "%PDF", a damaged cross-reference, a page tree whose /Parent links
// or /Count entries are missing or wrong, a catalog that is its own page tree) is written by qpdf as a new
// document beside it, checked the same way, and renamed over it (mode kept). Only what qpdf cannot read
// (encrypted, damaged beyond repair) is refused, and that file stays byte-identical.
// Consecutive insertions into one file are cheap: what an insertion learnt of the file (page tree, object
// count, cross-reference kind, trailer) is kept and used by the next one only while the file is exactly as
// that insertion left it (same inode, size, modification and change times, last bytes); else it is read anew.
#include "platform/imagebox/documents/PdfPageImage.h"
#include <QString>
#include <functional>

namespace pdfinsert {
// position 0, or beyond the page count: after the last page; n >= 1: the page becomes page n. Negative
// positions raise VbError 5; a missing file 53; a file qpdf cannot read or that is encrypted 0x8000FFFF.
void insertPage(const QString& path, const PdfPageImage& image, int position);
// Test seam: called at 0 (the file is read anew, nothing kept of it is used), 1 (nothing written yet),
// 2 (objects written), 3 (before the cross-reference section is written), 4 (the update is complete, before
// it is checked); it may throw or end the process.
void setStageHookForTesting(std::function<void(int)> hook);
}
