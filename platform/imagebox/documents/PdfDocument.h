#pragma once
// A multipage PDF being collected. A page is a small description (PdfPageImage): a JPEG stays in its file,
// every other page is encoded once into a spool file in the private temporary folder, so memory does not
// grow with the page count. Saving reads each page's bytes only while the file is written, straight into a
// temporary file beside the target, which is then renamed over it.
#include "platform/imagebox/documents/PdfPageImage.h"
#include "platform/imagebox/documents/PdfTextLayer.h"
#include <QString>
#include <vector>

class PdfDocument {
public:
    PdfDocument() = default;
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;
    ~PdfDocument();

    int pageCount() const { return int(m_pages.size()); }
    const std::vector<PdfPageImage>& pages() const { return m_pages; }
    void addJpeg(const QString& path, const JpegInfo& info, double dpiX, double dpiY);
    void addRaster(const PageRaster& raster, double dpiX, double dpiY);
    void addEncoded(const EncodedPdfPage& page);
    // Lays the words over the last page added (nothing when there is no page or no word).
    void addTextToLastPage(const RecognisedText& text);
    // Writes the pages to path (replacing it) with the given document information ("" leaves a key out)
    // and empties the collection. With no page, raises VbError 0x8000FFFF and leaves path alone.
    void save(const QString& path, const QString& producer, const QString& creator);
    void clear();

private:
    std::vector<PdfPageImage> m_pages;
    FILE* m_spool = nullptr;
    QString m_spoolPath;
};

namespace pdfdocument {
// Writes pages as a new PDF file at path (written beside it, then renamed).
void write(const std::vector<PdfPageImage>& pages, const QString& path, const QString& producer,
           const QString& creator);
}
