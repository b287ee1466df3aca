// One page inserted into a hostile existing PDF (byte 0 picks the position). Afterwards the document is
// either byte-identical (the insertion was refused) or qpdf reads it, by default also
// with one page more, the new page at the place asked for and the old pages in their order
// (the levels of checking: fuzz_insert_common.h).
#include "fuzz_insert_common.h"
#include "platform/imagebox/documents/PdfInserter.h"
#include "platform/imagebox/documents/PdfPageImage.h"
#include "core/VbError.h"
#include <QGuiApplication>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <exception>
#include <vector>

namespace {

PdfPageImage g_image;

// For each page in order, whether it shows our 3 x 2 image; false when qpdf cannot read the file.
bool pagesOf(const QString& path, std::vector<bool>& pages)
{
    pages.clear();
    try {
        QPDF q;
        q.setSuppressWarnings(true);
        q.processFile(QFile::encodeName(path).constData());
        for (auto& p : QPDFPageDocumentHelper(q).getAllPages()) {
            bool ours = false;
            for (auto& [name, image] : p.getImages()) {
                QPDFObjectHandle d = image.getDict();
                ours = ours
                       || (d.getKey("/Width").isInteger() && d.getKey("/Width").getIntValue() == 3
                           && d.getKey("/Height").isInteger() && d.getKey("/Height").getIntValue() == 2);
            }
            pages.push_back(ours);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzinsert::startQuietApplication(argc, argv);
    const QString spool = QDir::tempPath() + QStringLiteral("/vt-fuzz-pdfpage-%1.bin").arg(getpid());
    FILE* f = std::fopen(QFile::encodeName(spool).constData(), "wb");
    g_image = pdfimage::fromRaster(fuzzinsert::page(), 72, 72, f, spool);
    std::fclose(f);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QString path = fuzzinsert::writeDocument("pdf", data + 1, size - 1);
    if (path.isEmpty())
        return 0;
    const QByteArray before = fuzzinsert::bytesOf(path);
    const int position = data[0] % 4;  // 0: at the end; 1 to 3: that page
    std::vector<bool> oldPages, newPages;
    const bool oldReadable = fuzzinsert::strict() && pagesOf(path, oldPages);
    bool inserted = false;
    try {
        pdfinsert::insertPage(path, g_image, position);
        inserted = true;
    } catch (const VbError&) {
    } catch (const std::exception&) {
        // The callers catch everything, so another exception is a refusal too; the contract is VbError.
        if (fuzzinsert::vbErrorsOnly())
            fuzzinsert::fail("an exception other than VbError left the inserter");
    }
    if (!inserted) {
        if (fuzzinsert::bytesOf(path) != before)
            fuzzinsert::fail("a refused insertion changed the document");
    } else if (!pagesOf(path, newPages)) {
        fuzzinsert::fail("qpdf cannot read the document an insertion reported as done");
    } else if (fuzzinsert::strict() && oldReadable) {
        if (newPages.size() != oldPages.size() + 1) {
            std::fprintf(stderr, "pages before %zu, after %zu\n", oldPages.size(), newPages.size());
            fuzzinsert::fail("the page count is not the old count plus one");
        }
        const size_t at = position == 0 || size_t(position) > oldPages.size() ? oldPages.size() : size_t(position - 1);
        // The old pages may be renumbered when the document is rewritten: the new page is told by its image.
        std::vector<bool> without = newPages;
        without.erase(without.begin() + static_cast<long>(at));
        if (!newPages[at] || without != oldPages)
            fuzzinsert::fail("the new page is not at its place, or the old pages changed");
    }
    QFile::remove(path);
    return 0;
}
