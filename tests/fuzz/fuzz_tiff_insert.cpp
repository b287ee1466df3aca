// One page inserted into a hostile existing TIFF (byte 0 picks the position). Afterwards the document is
// either byte-identical (the insertion was refused) or libtiff reads it, and by default the page count is
// the old count plus one and a document libtiff could not read every page of before was refused (the
// levels of checking: fuzz_insert_common.h).
#include "fuzz_insert_common.h"
#include "platform/imagebox/documents/TiffInserter.h"
#include "core/VbError.h"
#include <QGuiApplication>
#include <tiffio.h>
#include <exception>

namespace {

int quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The number of directories libtiff reads without an error; -1 when it cannot open the file or a
// directory fails.
int directoriesOf(const QString& path)
{
    TIFFOpenOptions* o = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(o, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(o, quiet, nullptr);
    TIFF* t = TIFFOpenExt(QFile::encodeName(path).constData(), "r", o);
    TIFFOpenOptionsFree(o);
    if (!t)
        return -1;
    int n = 1;
    for (; n < 100000; ++n) {
        if (!TIFFReadDirectory(t))
            break;
    }
    // TIFFReadDirectory answers 0 both at the end of the chain and for a broken directory, and after a
    // broken last one TIFFLastDirectory is true as well: the chain's length tells them apart.
    const bool clean = TIFFLastDirectory(t) && n == int(TIFFNumberOfDirectories(t));
    TIFFClose(t);
    return clean ? n : -1;
}

}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzinsert::startQuietApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QString path = fuzzinsert::writeDocument("tif", data + 1, size - 1);
    if (path.isEmpty())
        return 0;
    const QByteArray before = fuzzinsert::bytesOf(path);
    const int position = data[0] % 4;
    const int oldCount = directoriesOf(path);
    TIFFOpenOptions* oo = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(oo, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(oo, quiet, nullptr);
    TIFF* original = TIFFOpenExt(QFile::encodeName(path).constData(), "r", oo);
    TIFFOpenOptionsFree(oo);
    // Without the check after the link write, a document libtiff could not open before cannot be asked
    // to open after (level 0); with it, such a document must be refused.
    const bool originalOpens = original != nullptr;
    if (original)
        TIFFClose(original);
    bool inserted = false;
    try {
        tiffinsert::insertPage(path, fuzzinsert::page(), TiffPageOptions{}, position);
        inserted = true;
    } catch (const VbError&) {
    } catch (const std::exception&) {
        if (fuzzinsert::vbErrorsOnly())
            fuzzinsert::fail("an exception other than VbError left the inserter");
    }
    if (!inserted) {
        if (fuzzinsert::bytesOf(path) != before)
            fuzzinsert::fail("a refused insertion changed the document");
    } else {
        TIFFOpenOptions* o = TIFFOpenOptionsAlloc();
        TIFFOpenOptionsSetErrorHandlerExtR(o, quiet, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(o, quiet, nullptr);
        TIFF* t = TIFFOpenExt(QFile::encodeName(path).constData(), "r", o);
        TIFFOpenOptionsFree(o);
        if (!t && (originalOpens || fuzzinsert::strict()))
            fuzzinsert::fail("libtiff cannot open the document an insertion reported as done");
        if (t)
            TIFFClose(t);
        // A page libtiff cannot read could read the new page's bytes as its own: such a document is refused.
        if (fuzzinsert::strict() && oldCount < 0)
            fuzzinsert::fail("a document whose pages libtiff could not all read was changed");
        const int newCount = directoriesOf(path);
        if (fuzzinsert::strict() && oldCount > 0 && newCount != oldCount + 1) {
            std::fprintf(stderr, "pages before %d, after %d\n", oldCount, newCount);
            fuzzinsert::fail("libtiff does not read the old page count plus one");
        }
    }
    QFile::remove(path);
    return 0;
}
