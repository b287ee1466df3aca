#pragma once
// A basket row's page as every basket run handles it: which files the imaging control loads itself, how
// the page is loaded (and loaded again through LoadPic when the control fails on it), the format it is
// written in, its document page made ahead on a worker, and the copy name a run writes under instead of
// a file it must keep.
#include "core/ErrorTrap.h"
#include <QString>
#include <cstdint>

class ImageCore;

namespace pagerun {
struct PreparedPage;
// The extensions (lower case) that the imaging control loads itself.
bool isDirectLoadExtension(const QString& lowerExt);
// Loads the page into the box: the control itself for its own formats (unless viaLoadPic), else
// LoadPic at actual size on white. False when the row is to be skipped.
bool loadPage(ImageCore& box, const QString& loadPath, bool viaLoadPic);
// The copy of "New File": stem + "_new." + ext (ext lower-cased), or while that exists stem + "_" + n +
// "." + ext with n drawn from 0..9998 until the name is free. Raises VbError 5 for a name without ".".
QString fncNewFileCopyName(const QString& path);

// The value stamped into "Software" of the pages the runs stamp (every single-page file, every page
// appended to a TIFF): the program's title.
QString softwareStamp();

// The format a run's options choose for its pages: what the imaging core's TIFF and PDF writing reads.
struct PageFormat {
    int16_t colorFormat = 0;
    int16_t compression = 0;
};
// The format of an options record (the multipage and single-page records both name them so).
template <class Options> PageFormat pageFormatOf(const Options& options)
{
    return {options.colorFormat, options.compression};
}
// The one place where a run sets the core's colour format and TIFF compression.
void applyPageFormat(ImageCore& box, const PageFormat& format);

// On a worker: the row's page made in the document's form with the run's format (a PDF page, encoded or
// its JPEG file checked, or the coded TIFF strips; uncompressed strips are left to the writer, as holding
// them beside the pixels would only double what the row holds), the box's own format kept. A failure
// leaves it to the writer, which then meets the same error at the same place as the one-thread road.
void prepareDocumentPage(ImageCore& box, bool pdf, const PageFormat& format, PreparedPage& out);

// On the window's thread: the prepared page a row hands the writer's add (or save), dropped again when
// that is done or fails.
class PreparedInUse {
public:
    PreparedInUse(ImageCore& box, const PreparedPage& page);
    ~PreparedInUse();
    PreparedInUse(const PreparedInUse&) = delete;
    PreparedInUse& operator=(const PreparedInUse&) = delete;

private:
    ImageCore& m_box;
};

// The one LoadPic try of a row the control fails on (0x8000FFFF): runs body; true when it raised that
// error while used was still false (used is set then, and the caller loads the row through LoadPic).
// Any other error, and that one once the try is used, goes on up.
template <class F> bool failedForLoadPic(bool& used, F&& body)
{
    if (used) {
        body();
        return false;
    }
    used = passOverErrors({vb::errUnexpected}, body);
    return used;
}
}  // namespace pagerun
