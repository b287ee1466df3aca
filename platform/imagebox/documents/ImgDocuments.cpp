/*
 * Turns the control's current image into TIFF and PDF pages, which are collected in m_tiff and
 * m_pdf, saved alone or inserted into existing files. A PDF page takes the first source that fits:
 * a page prepared earlier, a JPEG turned without loss, the untouched JPEG file, and last the
 * encoded pixels. A TIFF page is either the prepared one or encoded anew. Prepared pages,
 * recognised text and a deflated JPEG serve one page only, being cleared as they are taken.
 * Adding, saving and inserting run inside guarded(), so that callers meet VbError rather than
 * library exceptions.
 */
#include "platform/imagebox/documents/ImgDocuments.h"
#include "platform/imagebox/documents/ColorFormat.h"
#include "platform/imagebox/documents/JpegLosslessTurn.h"
#include "core/FileReplace.h"
#include "core/RollbackJournal.h"
#include "platform/imagebox/documents/PdfInserter.h"
#include "core/TempFolder.h"
#include "platform/imagebox/documents/TiffInserter.h"
#include "core/VbError.h"
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <utility>

namespace {
// Runs a document operation; library exceptions become the control's unexpected-failure error.
template <class F> void guarded(F&& f)
{
    // The order of the handlers matters: a VbError passes with its own number, and bad_alloc must
    // be caught before its base class std::exception.
    try {
        f();
    } catch (const VbError&) {
        throw;
    } catch (const std::bad_alloc&) {
        vbRaise(vb::errOutOfMemory);
    } catch (const std::exception& e) {
        vbRaise(vb::errUnexpected, QString::fromLocal8Bit(e.what()));
    }
}

// QImage keeps resolution in whole dots per metre: 150 dpi comes back as 150.0124. Snap such values.
double cleanDpi(double dpi)
{
    // 150.0124 lies within 0.05 of a whole number and becomes 150, while 72.5 stays as it is.
    const double whole = std::round(dpi);
    return std::abs(dpi - whole) < 0.05 ? whole : dpi;
}

void requireOrdinal(int n)
{
    if (n < 1)
        vbRaise(vb::errInvalidProcedureCall, QStringLiteral("Page numbers start at 1."));
}

bool sameFile(const QString& a, const QString& b)
{
    // An empty output means inserting in place. Otherwise canonical paths are compared, so a
    // relative path or a symbolic link to the same file is recognised; an output that does not
    // exist yet cannot be the same file.
    if (b.isEmpty() || a == b)
        return true;
    const QFileInfo fa(a), fb(b);
    return fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

// Inserts in place, or into a copy of file at output (written beside output, then renamed).
template <class Insert> void insertInto(const QString& file, const QString& output, Insert&& insert)
{
    if (sameFile(file, output)) {
        insert(file);
        return;
    }
    if (!QFileInfo::exists(file))
        vbRaise(vb::errFileNotFound, file);
    // An interrupted insertion must be undone before the copy, or the copy would carry its
    // half-written state.
    rollbackjournal::requireRecovered(file);
    const QString tmp = filereplace::createBeside(output);
    // The insertion works on the temporary copy, and output changes only at the commit. On a
    // failure before that, the copy is removed and output keeps its old content.
    try {
        filereplace::copyContent(file, tmp, output);
        insert(tmp);
        filereplace::commit(tmp, output);
    } catch (...) {
        filereplace::removeQuietly(tmp);
        throw;
    }
}
}  // namespace

ImgDocuments::ImgDocuments() : m_tiff(std::make_unique<TiffDocument>()), m_pdf(std::make_unique<PdfDocument>()) {}

ImgDocuments::~ImgDocuments() = default;

TiffPageOptions ImgDocuments::tiffOptions() const
{
    if (ImgTiffCompression < 0 || ImgTiffCompression > 2)
        vbRaise(vb::errInvalidPropertyValue);
    TiffPageOptions o;
    o.compression = ImgTiffCompression;
    o.dpiX = cleanDpi(dpiX());
    o.dpiY = cleanDpi(dpiY());
    // A document we write names us, never the program a page came from.
    o.software = producerText;
    return o;
}

PageRaster ImgDocuments::currentRaster(bool forTiff) const
{
    if (!hasImage())
        vbRaise(vb::errUnexpected, QStringLiteral("The control holds no image."));
    if (ImgColorFormat < 0 || ImgColorFormat >= colorformat::kFormatCount)
        vbRaise(vb::errInvalidPropertyValue);
    // Compression 2 needs a 1-bit page, so the conversion below is told to force one whatever the
    // colour format.
    if (forTiff && (ImgTiffCompression < 0 || ImgTiffCompression > 2))
        vbRaise(vb::errInvalidPropertyValue);
    return colorformat::toRaster(pixels(), ImgColorFormat, forTiff && ImgTiffCompression == 2);
}

bool ImgDocuments::preparedPdfFits(const PreparedPdfPage& p) const
{
    // The resolution is not compared for a JPEG file, because addCurrentToPdf() takes it from the
    // control when the page is added. The file itself must still be the untouched source and
    // unchanged on disk.
    if (!p.jpegFile.isEmpty())
        return ImgColorFormat == 0 && p.jpegFile == untouchedJpegSource() && jpeginfo::unchanged(p.jpegFile, p.jpeg);
    if (p.colorFormat != ImgColorFormat || p.dpiX != cleanDpi(dpiX()) || p.dpiY != cleanDpi(dpiY()))
        return false;
    // A JPEG turned without decoding is matched by its file and steps, so that nothing decodes it.
    if (!p.jpegKey.isEmpty())
        return p.jpegKey == jpegBytesKey();
    // The pending test comes first, so that pixels() is not asked while a JPEG is still undecoded.
    // The cache key differs once the image has been changed or replaced.
    return !isPendingJpeg() && p.imageKey == pixels().cacheKey();
}

void ImgDocuments::addCurrentToPdf(PdfDocument& doc)
{
    // Both are taken before anything can fail, so a prepared page or text that is not used here
    // cannot end up on a later page.
    const std::shared_ptr<const PreparedPdfPage> prepared = std::exchange(m_preparedPdf, nullptr);
    const PageExtras extras = takePageExtras();
    const RecognisedText* text = extras.text.get();
    if (!hasImage())
        vbRaise(vb::errUnexpected, QStringLiteral("The control holds no image."));
    const QString jpeg = untouchedJpegSource();
    // The control's resolution follows the upright picture; the page wants the stored axes.
    const auto addJpeg = [&](const JpegInfo& info) {
        // Orientations 5 to 8 include a quarter turn, so the axes swap: an upright 300 x 200 dpi
        // becomes 200 x 300 for the stored picture.
        const bool quarter = info.orientation >= 5;
        const double x = cleanDpi(quarter ? dpiY() : dpiX()), y = cleanDpi(quarter ? dpiX() : dpiY());
        const DeflatedJpegPage* deflated = extras.deflated.get();
        // The deflated copy counts only for the same path, file size, modification time and
        // resolution; otherwise the JPEG file itself is added.
        if (deflated && deflated->path == jpeg && deflated->info.fileSize == info.fileSize
            && deflated->info.modified == info.modified && deflated->encoded.page.dpiX == x
            && deflated->encoded.page.dpiY == y) {
            doc.addEncoded(deflated->encoded, text);
            return;
        }
        doc.addJpeg(jpeg, info, x, y, text);
    };
    if (prepared && preparedPdfFits(*prepared)) {
        if (!prepared->jpegFile.isEmpty())
            addJpeg(prepared->jpeg);
        else
            doc.addEncoded(prepared->encoded, text);
        return;
    }
    if (ImgColorFormat == 0) {
        // An empty result means that the picture cannot be turned this way, and the next source is
        // tried.
        if (std::optional<EncodedPdfPage> turned =
                jpegturn::losslessPdfPage(*this, cleanDpi(dpiX()), cleanDpi(dpiY()))) {
            doc.addEncoded(*turned, text);
            return;
        }
    }
    JpegInfo info;
    // The order matters: read() fills info before embeddable() looks at it, and the file is
    // checked for completeness only when the rest fits.
    if (ImgColorFormat == 0 && !jpeg.isEmpty() && jpeginfo::read(jpeg, info) && info.embeddable()
        && jpeginfo::isComplete(jpeg)) {
        addJpeg(info);
        return;
    }
    // The raster may point into keep, which therefore has to outlive the addRaster() call.
    QImage keep;
    doc.addRaster(currentRasterView(keep), cleanDpi(dpiX()), cleanDpi(dpiY()), text);
}

PageRaster ImgDocuments::currentRasterView(QImage& keep) const
{
    if (!hasImage())
        vbRaise(vb::errUnexpected, QStringLiteral("The control holds no image."));
    if (ImgColorFormat < 0 || ImgColorFormat >= colorformat::kFormatCount)
        vbRaise(vb::errInvalidPropertyValue);
    return colorformat::rasterView(pixels(), ImgColorFormat, keep);
}

// Uses the prepared page if image, colour format and compression are still the same, and otherwise
// encodes now. Either way the prepared page is gone afterwards.
EncodedTiffPage ImgDocuments::takeTiffPage()
{
    const std::shared_ptr<const PreparedTiffPage> prepared = std::exchange(m_preparedTiff, nullptr);
    const TiffPageOptions options = tiffOptions();
    if (prepared && hasImage() && !isPendingJpeg() && prepared->imageKey == pixels().cacheKey()
        && prepared->colorFormat == ImgColorFormat && prepared->compression == ImgTiffCompression) {
        EncodedTiffPage page = prepared->encoded;
        // Resolution is not part of the match, so the options are replaced with the current ones;
        // a change of dpi does not cost a new encoding.
        page.options = options;
        return page;
    }
    return tiffpage::encodePage(currentRaster(true), options);
}

std::shared_ptr<const PreparedTiffPage> ImgDocuments::ImgTiffPreparePage() const
{
    if (!hasImage())
        return nullptr;
    // The image key, colour format and compression are stored with the page because takeTiffPage()
    // compares exactly these.
    auto p = std::make_shared<PreparedTiffPage>();
    const TiffPageOptions options = tiffOptions();
    p->encoded = tiffpage::encodePage(currentRaster(true), options);
    p->imageKey = pixels().cacheKey();
    p->colorFormat = ImgColorFormat;
    p->compression = ImgTiffCompression;
    return p;
}

void ImgDocuments::ImgTiffAddPage(int ordinal)
{
    // The number is only checked for being at least 1; it does not choose a place, and the page
    // goes to the collection as the next one added.
    requireOrdinal(ordinal);
    guarded([&] { m_tiff->addEncoded(takeTiffPage()); });
}

bool ImgDocuments::pdfPageKeepsJpeg() const
{
    return !untouchedJpegSource().isEmpty() || jpegturn::turnsLosslessly(*this);
}

std::shared_ptr<const PreparedPdfPage> ImgDocuments::ImgPdfPreparePage() const
{
    if (!hasImage())
        return nullptr;
    // The same choices, in the same order, as addCurrentToPdf.
    auto p = std::make_shared<PreparedPdfPage>();
    p->colorFormat = ImgColorFormat;
    p->dpiX = cleanDpi(dpiX());
    p->dpiY = cleanDpi(dpiY());
    if (ImgColorFormat == 0) {
        if (std::optional<EncodedPdfPage> turned = jpegturn::losslessPdfPage(*this, p->dpiX, p->dpiY)) {
            // The key names the file and its turning steps, so preparedPdfFits() can match the
            // page later without decoding. In this case imageKey is left unset.
            p->jpegKey = jpegBytesKey();
            p->encoded = std::move(*turned);
            return p;
        }
    }
    const QString jpeg = untouchedJpegSource();
    if (ImgColorFormat == 0 && !jpeg.isEmpty() && jpeginfo::read(jpeg, p->jpeg) && p->jpeg.embeddable()
        && jpeginfo::isComplete(jpeg)) {
        // The file as it stands, read and checked here so that the writer need not.
        p->jpegFile = jpeg;
        return p;
    }
    // Only a page made from pixels gets an image key; the two JPEG cases above return before
    // pixels() is called.
    p->imageKey = pixels().cacheKey();
    QImage keep;
    p->encoded = pdfimage::encodeRaster(currentRasterView(keep), p->dpiX, p->dpiY);
    return p;
}

void ImgDocuments::ImgPdfAddPage(int ordinal)
{
    requireOrdinal(ordinal);
    guarded([&] { addCurrentToPdf(*m_pdf); });
}

// Hands over the text and the deflated JPEG and clears both members, so that the next page starts
// without them.
ImgDocuments::PageExtras ImgDocuments::takePageExtras()
{
    return {std::exchange(m_pageText, nullptr), std::exchange(m_deflatedJpeg, nullptr)};
}

std::shared_ptr<const DeflatedJpegPage> ImgDocuments::deflateJpegFile(const QString& jpeg, double dpiX, double dpiY)
{
    JpegInfo info;
    // Null means that there is nothing to use: no path, or a JPEG that is unreadable, not
    // embeddable or incomplete.
    if (jpeg.isEmpty() || !jpeginfo::read(jpeg, info) || !info.embeddable() || !jpeginfo::isComplete(jpeg))
        return nullptr;
    const bool quarter = info.orientation >= 5;
    auto p = std::make_shared<DeflatedJpegPage>();
    p->path = jpeg;
    p->info = info;
    // The axes are swapped and cleaned just as addCurrentToPdf() does it, because that method
    // compares both resolutions for equality before using the result.
    p->encoded = pdfimage::deflatedJpeg(jpeg, info, cleanDpi(quarter ? dpiY : dpiX), cleanDpi(quarter ? dpiX : dpiY));
    if (p->encoded.bytes.isEmpty())
        return nullptr;
    return p;
}

void ImgDocuments::ImgTiffSaveDocument(const QString& path)
{
    guarded([&] { m_tiff->save(path); });
}

void ImgDocuments::ImgPdfSaveDocument(const QString& path)
{
    guarded([&] { m_pdf->save(path, producerText, producerText); });
}

void ImgDocuments::ImgPdfStartDocument(const QString& path)
{
    guarded([&] { m_pdf->writeAsAdded(path); });
}

void ImgDocuments::ImgClearDocument()
{
    // What was prepared for a coming page goes too, or it could be taken for the first page of the
    // next document.
    m_preparedPdf.reset();
    m_pageText.reset();
    m_deflatedJpeg.reset();
    m_preparedTiff.reset();
    m_tiff->clear();
    m_pdf->clear();
}

void ImgDocuments::ImgTiffAppendToFile(const QString& file, const QString& output, int position)
{
    guarded([&] {
        // The page is encoded before the file is copied or opened, so a failure in encoding leaves
        // both files alone.
        const EncodedTiffPage page = takeTiffPage();
        insertInto(file, output, [&](const QString& target) { tiffinsert::insertPage(target, page, position); });
    });
}

void ImgDocuments::ImgPdfAppendToFile(const QString& file, const QString& output, int position)
{
    guarded([&] {
        // The page's bytes go through a private one-page collection (a spool for a decoded page).
        PdfDocument one;
        addCurrentToPdf(one);
        // front() exists because addCurrentToPdf() either adds a page or raises. image refers into
        // one, which must live until the insertion is done.
        const PdfPageImage& image = one.pages().front();
        insertInto(file, output, [&](const QString& target) { pdfinsert::insertPage(target, image, position); });
    });
}

void ImgDocuments::writeSinglePageTiff(const QString& path)
{
    guarded([&] {
        // A local document keeps the pages collected in m_tiff out of this file and leaves them in
        // place.
        TiffDocument doc;
        doc.addEncoded(takeTiffPage());
        doc.save(path);
    });
}

void ImgDocuments::writeSinglePagePdf(const QString& path)
{
    guarded([&] {
        PdfDocument doc;
        addCurrentToPdf(doc);
        doc.save(path, producerText, producerText);
    });
}

bool ImgDocuments::saveAsDocument(const QString& path)
{
    writeSinglePagePdf(path);
    return true;
}

// Measures by really writing the page to a temporary file, as TIFF for code 2 and as PDF for code
// 8. Like a save, this takes the page prepared for that format, so a save that follows has to
// encode again.
qint64 ImgDocuments::ImgEncodedSize(int code)
{
    if (code != 2 && code != 8)
        vbRaise(vb::errInvalidPropertyValue);
    const QString tmp =
        tempfolder::createUnique(QStringLiteral("size"), code == 2 ? QStringLiteral(".tif") : QStringLiteral(".pdf"));
    qint64 size = 0;
    try {
        if (code == 2)
            writeSinglePageTiff(tmp);
        else
            writeSinglePagePdf(tmp);
        size = QFileInfo(tmp).size();
    } catch (...) {
        // The temporary file is removed on this path as well as on the normal one below, and the
        // error goes on to the caller.
        filereplace::removeQuietly(tmp);
        throw;
    }
    filereplace::removeQuietly(tmp);
    return size;
}
