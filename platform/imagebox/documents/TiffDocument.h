#pragma once
// A multipage TIFF being collected: every page is written at once to a spool file in the program's private
// temporary folder, so memory does not grow with the page count; saving moves the finished file over the
// target in one rename (or a copy beside it and a rename when the target is on another file system).
#include "TiffPageWriter.h"
#include <QString>

class TiffDocument {
public:
    TiffDocument() = default;
    TiffDocument(const TiffDocument&) = delete;
    TiffDocument& operator=(const TiffDocument&) = delete;
    ~TiffDocument();

    int pageCount() const { return m_pages; }
    // Appends the page; a failing page leaves the pages before it.
    void addPage(const PageRaster& raster, const TiffPageOptions& options);
    // Writes the collected pages to path, replacing a file of that name, and empties the collection.
    // With no page, raises VbError 0x8000FFFF and leaves path alone.
    void save(const QString& path);
    void clear();

private:
    TIFF* m_tif = nullptr;
    QString m_spool;
    int m_pages = 0;
};
