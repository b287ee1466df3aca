#pragma once
// One PDF page's image: its stream dictionary entries, where its (already encoded) bytes are, and how the
// page shows it. JPEG files are referred to as they stand (/DCTDecode) and read only when the document is
// written; other pages are encoded once (Flate, or CCITT Group 4 for bilevel pages) into a spool file.
#include "platform/imagebox/documents/JpegInfo.h"
#include "platform/imagebox/documents/PageRaster.h"
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdio>
#include <functional>
#include <string>

struct PdfPageImage {
    int width = 0;
    int height = 0;
    int bitsPerComponent = 8;
    QByteArray colorSpace;   // PDF text: /DeviceRGB, /DeviceGray, [/Indexed ...]
    QByteArray filter;       // /DCTDecode, /FlateDecode, /CCITTFaxDecode
    QByteArray decodeParms;  // "" or a dictionary's text
    QByteArray decode;       // "" or an array's text
    QString dataFile;        // the bytes of the stream
    qint64 offset = 0;
    qint64 length = 0;
    QDateTime dataModified;  // for a JPEG source: the file must be unchanged when the document is written
    int orientation = 1;     // EXIF orientation shown through the page's content matrix
    double dpiX = 72;
    double dpiY = 72;
    QByteArray textContent;  // the invisible text layer's operators (pdftext::encodeOperators), "" for none

    // The page size in points (upright).
    double pageWidth() const;
    double pageHeight() const;
    // The page content: draws /Im0 upright over the whole page.
    QByteArray content() const;
    // The /ProcSet of the page's resources (with /Text when it has a text layer).
    std::string procSet() const;
    // The image stream's dictionary (with /Length) for writing it ourselves.
    QByteArray dictionaryText() const;
    // Hands the stream bytes to sink in chunks; throws VbError when the source is gone or changed.
    void readData(const std::function<void(const char*, size_t)>& sink) const;
};

// A page encoded in memory, not yet in any spool: the description (without its place) and its bytes.
struct EncodedPdfPage {
    PdfPageImage page;
    QByteArray bytes;
};

namespace pdfimage {
// The page for an untouched JPEG file; dpi <= 0 falls back to the file's JFIF density, then 72.
PdfPageImage fromJpeg(const QString& path, const JpegInfo& info, double dpiX, double dpiY);
// An untouched JPEG's page with the file's bytes in a Flate stream over the JPEG data (/Filter
// [/FlateDecode /DCTDecode], as OCRmyPDF stores them): readers decode the very same JPEG, and a scanned
// text page takes some 15% less room. Empty bytes when Flate saves less than 2%. Any thread.
EncodedPdfPage deflatedJpeg(const QString& path, const JpegInfo& info, double dpiX, double dpiY);
// Encodes a raster (Flate, or CCITT Group 4 for bilevel pages); any thread may do this.
EncodedPdfPage encodeRaster(const PageRaster& raster, double dpiX, double dpiY);
// Writes an encoded page to the end of spool (open for writing) and describes it there.
PdfPageImage appendEncoded(const EncodedPdfPage& page, FILE* spool, const QString& spoolPath);
// Encodes a raster to the end of spool (open for writing) and describes it.
PdfPageImage fromRaster(const PageRaster& raster, double dpiX, double dpiY, FILE* spool, const QString& spoolPath);
// A zlib stream of the bytes (what /FlateDecode reads), made with libdeflate (level 4, chosen by measuring
// against zlib on camera pages and scans: faster at the same size). A large page is compressed in bands
// side by side on the work pool and joined into one stream; any thread may call this.
QByteArray flate(const uchar* data, size_t size);
// CCITT Group 4 coding of a bilevel raster (1 = black), as a PDF reader decodes it with /K -1.
QByteArray encodeG4(const PageRaster& raster);
}
