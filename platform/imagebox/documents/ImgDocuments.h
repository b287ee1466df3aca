#pragma once
// Multipage TIFF and PDF documents of the imaging control: the colour format and TIFF compression of new
// pages, the document collected in memory, and pages inserted into TIFF and PDF files on disk.
//
// What the members do with odd input (every failure raises VbError; 0x8000FFFF unless said otherwise):
//  - no image in the control: adding, appending or sizing a page raises 0x8000FFFF;
//  - ImgColorFormat outside 0..6 or ImgTiffCompression outside 0..2: 380 when a page is made;
//  - ordinals of ImgTiffAddPage/ImgPdfAddPage only need to be 1 or more (else 5): pages stay in the order
//    they were added, so skipped or repeated numbers change nothing;
//  - saving a collection with no page raises 0x8000FFFF and leaves the target alone; a save empties the
//    collection, also when it fails;
//  - append position 0, or beyond the page count: after the last page; negative: 5; a missing file: 53;
//    a file that is not a TIFF / PDF (or an encrypted or damaged PDF): 0x8000FFFF, file untouched;
//  - ImgEncodedSize codes other than 2 (TIFF) and 8 (PDF): 380.
//
// Pages: "CCITT Group 4" needs a 1-bit page, so with it a page of colour format 0..4 is written as
// "Mono BW" (threshold) and one of format 5 as "Mono" (dithered); see ColorFormat.h. The TIFF compression
// applies to TIFF pages only. A PDF page is sized from the image's resolution (72 dpi when it has none); an
// untouched JPEG (colour format 0, nothing changed its pixels) goes in as its own bytes, read only when the
// document is written, upright through the page's content matrix when its EXIF Orientation says so; other
// PDF pages go in losslessly: CCITT Group 4 for 1-bit pages, Flate otherwise. A JPEG whose EXIF Orientation
// and waiting mirrors, quarter turns and crops turn without loss (JpegLosslessTurn.h) goes in turned
// upright without decoding, its page without a turn of its own.
// A collected TIFF (ImgTiffAddPage ... ImgTiffSaveDocument) is a classic TIFF while it fits one (4 GB); when
// the next page could take it past that, the collection turns into a BigTIFF (the pages so far copied as
// they are) and is saved as one, so a big run completes. ImgTiffAppendToFile keeps a file's classic or
// BigTIFF form, and refuses (0x8000FFFF, file untouched) a page that would take a classic file past 4 GB.
// producerText (this program's name) is a TIFF page's Software tag and a new PDF's /Creator and
// /Producer; a page's own EXIF "Software" never names the document's maker.
#include "platform/imagebox/state/ImageState.h"
#include "platform/imagebox/documents/PdfDocument.h"
#include "platform/imagebox/documents/TiffDocument.h"
#include <memory>

// The PDF page of an image made ahead, on any thread, for the image it was made from: either its pixels
// encoded, or (an untouched JPEG) the file read and checked to stand in the PDF as its own bytes.
struct PreparedPdfPage {
    qint64 imageKey = 0;
    QString jpegKey;  // a JPEG turned without decoding: the image's jpegBytesKey (imageKey is not used)
    int32_t colorFormat = 0;
    double dpiX = 0;
    double dpiY = 0;
    EncodedPdfPage encoded;
    QString jpegFile;  // set for a JPEG file checked complete; its header is jpeg
    JpegInfo jpeg;
};

// The TIFF page of an image with its strips coded ahead, on any thread, for the image it was made from
// with that colour format and compression (the tags are set when it is written).
struct PreparedTiffPage {
    qint64 imageKey = 0;
    int32_t colorFormat = 0;
    int32_t compression = 0;
    EncodedTiffPage encoded;
};

// An untouched JPEG's page in a Flate stream (pdfimage::deflatedJpeg), made ahead on any thread for the
// file as it was then.
struct DeflatedJpegPage {
    QString path;
    JpegInfo info;
    EncodedPdfPage encoded;
};

class ImgDocuments : public virtual ImageState {
public:
    ImgDocuments();
    ~ImgDocuments() override;

    // ImgColorFormat and ImgTiffCompression live in ImageState (single-page saves use them too).
    QString producerText = QStringLiteral("Velmora Tessivo");

    void ImgTiffAddPage(int ordinal);
    void ImgPdfAddPage(int ordinal);
    void ImgTiffSaveDocument(const QString& path);
    void ImgPdfSaveDocument(const QString& path);
    void ImgClearDocument();
    // Starts a new PDF collection that is written beside path while its pages are added, so that
    // ImgPdfSaveDocument(path) only ends it (the same bytes as collecting first); ImgClearDocument or a
    // failure removes what was written, and path stays as it was until the save.
    void ImgPdfStartDocument(const QString& path);
    // Inserts the current image into file; output "" (or file itself) changes file in place, any other
    // output gets a copy of file with the page inserted and file stays as it is.
    void ImgTiffAppendToFile(const QString& file, const QString& output, int position);
    void ImgPdfAppendToFile(const QString& file, const QString& output, int position);
    // Bytes the current image takes as a single-page TIFF (2) or PDF (8) with the current settings.
    qint64 ImgEncodedSize(int code);

    // Single-page files for ImgSaveFile (".tif"/".pdf"), with the same rules as document pages; written
    // beside path and renamed over it.
    void writeSinglePageTiff(const QString& path);
    void writeSinglePagePdf(const QString& path);
    // ImgSaveFile of a ".pdf" path lands here.
    bool saveAsDocument(const QString& path) override;
    // True when the current image's PDF page (colour format 0) needs no decoding: an untouched JPEG, or
    // one whose EXIF Orientation and waiting turns and crops go in turned without loss.
    bool pdfPageKeepsJpeg() const;
    // The current image's PDF page made now: its pixels encoded, turned without loss, or its untouched
    // JPEG file read and checked (null when there is no image).
    std::shared_ptr<const PreparedPdfPage> ImgPdfPreparePage() const;
    // The next PDF page made of the current image (ImgPdfAddPage, ImgPdfAppendToFile, a single-page PDF)
    // takes this one when it was made from the current image with the current colour format and
    // resolution, or from the same unchanged JPEG file (else it is made as usual); the same bytes either way.
    void usePreparedPdfPage(std::shared_ptr<const PreparedPdfPage> page) { m_preparedPdf = std::move(page); }
    // The words recognised on the current image: the next PDF page made of it (ImgPdfAddPage,
    // ImgPdfAppendToFile, a single-page PDF) carries them as its invisible text layer. Null for none.
    void usePageText(std::shared_ptr<const RecognisedText> text) { m_pageText = std::move(text); }
    // A JPEG file shown upright at that resolution (what untouchedJpegSource() and the control's resolution
    // give) in a Flate stream, for a searchable PDF (null when it is no JPEG that goes in as its bytes, or
    // Flate saves too little). Any thread; the control is not needed.
    static std::shared_ptr<const DeflatedJpegPage> deflateJpegFile(const QString& jpeg, double dpiX, double dpiY);
    // The next PDF page made of the current image takes this form of its JPEG file when the page goes in
    // as that file's bytes and the file is as it was; null: the file's bytes as they stand.
    void useDeflatedJpeg(std::shared_ptr<const DeflatedJpegPage> page) { m_deflatedJpeg = std::move(page); }
    // The current image's TIFF page with its strips coded now, with the current colour format and
    // compression (null when there is no image).
    std::shared_ptr<const PreparedTiffPage> ImgTiffPreparePage() const;
    // The same rule for the next TIFF page (ImgTiffAddPage, ImgTiffAppendToFile, a single-page TIFF).
    void usePreparedTiffPage(std::shared_ptr<const PreparedTiffPage> page) { m_preparedTiff = std::move(page); }
    // Pages collected so far (TIFF and PDF collections are separate).
    int tiffDocumentPageCount() const { return m_tiff->pageCount(); }
    int pdfDocumentPageCount() const { return m_pdf->pageCount(); }

private:
    PageRaster currentRaster(bool forTiff) const;
    // The PDF page's raster, referring to the image's rows where it can (valid while keep lives).
    PageRaster currentRasterView(QImage& keep) const;
    TiffPageOptions tiffOptions() const;
    // Adds the current image to a PDF collection: the JPEG file as it stands when that is allowed (in a
    // Flate stream when useDeflatedJpeg gave one that fits); a prepared page that fits is taken; the words
    // of usePageText go over it. What the use* calls gave is dropped either way.
    void addCurrentToPdf(PdfDocument& doc);
    bool preparedPdfFits(const PreparedPdfPage& page) const;
    // The current image's TIFF page: the prepared one when it fits (dropped either way), else coded now.
    EncodedTiffPage takeTiffPage();

    std::unique_ptr<TiffDocument> m_tiff;
    std::unique_ptr<PdfDocument> m_pdf;
    std::shared_ptr<const PreparedPdfPage> m_preparedPdf;
    std::shared_ptr<const RecognisedText> m_pageText;
    std::shared_ptr<const DeflatedJpegPage> m_deflatedJpeg;
    // What usePageText and useDeflatedJpeg gave, forgotten here: it belongs to one page only.
    struct PageExtras {
        std::shared_ptr<const RecognisedText> text;
        std::shared_ptr<const DeflatedJpegPage> deflated;
    };
    PageExtras takePageExtras();
    std::shared_ptr<const PreparedTiffPage> m_preparedTiff;
};
