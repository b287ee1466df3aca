#pragma once
// A multipage TIFF being collected: every page is written at once to a spool file in the program's private
// temporary folder, so memory does not grow with the page count; saving moves the finished file over the
// target in one rename (or a copy beside it and a rename when the target is on another file system). The
// disk is asked to write the spool every few MB while pages are added, so the one flush of the save waits
// only for the last part.
//
// A collection is a classic TIFF, which every reader knows, as long as it fits one (4 GB). When the next
// page could take it past that, the pages so far are copied once into a BigTIFF spool (their strips as
// they are, never decoded or re-encoded) and the collection goes on, and is saved, as BigTIFF; so a big run
// (e.g. hundreds of uncompressed camera-size pages) completes, and only such files need a BigTIFF reader.
#include "core/WriteBehind.h"
#include "platform/imagebox/documents/TiffPageWriter.h"
#include <QString>

class TiffDocument {
public:
    TiffDocument() = default;
    TiffDocument(const TiffDocument&) = delete;
    TiffDocument& operator=(const TiffDocument&) = delete;
    ~TiffDocument();

    int pageCount() const { return m_pages; }
    bool isBigTiff() const { return m_bigTiff; }
    // Appends the page; a failing page leaves the pages before it.
    void addPage(const PageRaster& raster, const TiffPageOptions& options);
    // Appends a page whose strips were coded ahead (tiffpage::encodePage, on any thread).
    void addEncoded(const EncodedTiffPage& page);
    // Writes the collected pages to path, replacing a file of that name, and empties the collection.
    // With no page, raises VbError 0x8000FFFF and leaves path alone.
    void save(const QString& path);
    void clear();

private:
    void open(bool bigTiff);
    void switchToBigTiff();
    qint64 spoolSize() const;

    TIFF* m_tif = nullptr;
    QString m_spool;
    int m_pages = 0;
    bool m_bigTiff = false;
    WriteBehind m_writeBehind;  // the spool handed to the disk as it grows
};

namespace tiffdocument {
// The largest classic TIFF a collection writes (4 GB less one byte). Test seam: a small limit makes the
// switch to BigTIFF testable without writing gigabytes; 0 restores the default.
qint64 classicLimit();
void setClassicLimitForTesting(qint64 bytes);
}
