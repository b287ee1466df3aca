#pragma once
// A multipage PDF being collected. A page is a small description (PdfPageImage): a JPEG stays in its file,
// every other page is encoded once into a spool file in the private temporary folder, so memory does not
// grow with the page count. Saving reads each page's bytes only while the file is written, straight into a
// temporary file beside the target, which is then renamed over it. A collection told its target first
// (writeAsAdded) writes each page into that temporary file as it is added, so that saving only ends the
// file; it is written the same byte for byte either way.
#include "platform/imagebox/documents/PdfPageImage.h"
#include "platform/imagebox/documents/PdfTextLayer.h"
#include <QString>
#include <memory>
#include <vector>

class PdfWriter;

class PdfDocument {
public:
    PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;
    ~PdfDocument();

    int pageCount() const { return int(m_pages.size()); }
    const std::vector<PdfPageImage>& pages() const { return m_pages; }
    // Empties the collection and writes the pages added from now on beside target as they come; save(target)
    // finishes that file, clear() (or a failure) removes it.
    void writeAsAdded(const QString& target);
    // Each add lays text's words (when given) over the page as its invisible text layer.
    void addJpeg(const QString& path, const JpegInfo& info, double dpiX, double dpiY,
                 const RecognisedText* text = nullptr);
    void addRaster(const PageRaster& raster, double dpiX, double dpiY, const RecognisedText* text = nullptr);
    void addEncoded(const EncodedPdfPage& page, const RecognisedText* text = nullptr);
    // Writes the pages to path (replacing it) with the given document information ("" leaves a key out)
    // and empties the collection. With no page, raises VbError 0x8000FFFF and leaves path alone.
    void save(const QString& path, const QString& producer, const QString& creator);
    void clear();

private:
    std::vector<PdfPageImage> m_pages;
    std::unique_ptr<PdfWriter> m_writer;  // set while the pages go straight into their file
    FILE* m_spool = nullptr;
    QString m_spoolPath;
};

namespace pdfdocument {
// Writes pages as a new PDF file at path (written beside it, then renamed).
void write(const std::vector<PdfPageImage>& pages, const QString& path, const QString& producer,
           const QString& creator);
}
