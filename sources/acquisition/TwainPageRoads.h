#pragma once
// What happens to every scanned page, by the road the user chose: into the basket as a temporary TIFF,
// as single-page files, or into one multipage TIFF or PDF that this acquisition creates with its first
// page and appends every later page to. One object per acquisition; the window's thread calls it once
// per page while the page is the scanning control's current image.
//
// The rules a user relies on:
//  - "Overwrite if file exists" unticked: an existing file is never replaced; the first free name with
//    "_1", "_2", ... before the extension is taken (for a multipage file chosen at page 1 and kept).
//    Ticked: the file is replaced once the new one is complete.
//  - Later pages go only into the document that this acquisition created; when page 1 could not be
//    written, later pages are not put into an older file of that name.
//  - With searchable text asked for, every PDF page (single-page or into the multipage PDF) carries the
//    words recognised on it; the recogniser starts with the first such page of the acquisition.
//  - CCITT Group 4 is used for bilevel pages of a multipage file only; every other page is written with
//    the compression the control had when the acquisition began, so a later grey or colour page keeps
//    its colours.
#include "foundation/settings/Settings.h"
#include "output/pagerun/PageText.h"
#include <QString>
#include <cstdint>
#include <optional>

class ImageCore;

struct TwainRoadChoice {
    enum Road { Basket, SinglePages, MultipageFile } road = Basket;
    QString folder;     // txtFolder
    QString stem;       // txtFileName
    QString extension;  // "bmp", "jpg", "tif", "pdf", "psd", "gif" (single) or "tif", "pdf" (multipage)
    bool overwrite = false;
    OcrSettingsRecord ocr;  // searchable text for PDF pages
};

class TwainPageRoads {
public:
    explicit TwainPageRoads(ImageCore& core);
    // The road the pages will take: from now on each page is encoded for it on the work pool while the
    // device reads the next (writePage makes the same choice from the page it is given).
    void expect(const TwainRoadChoice& choice);
    // Writes the current page (number pageNumber within the acquisition) along the chosen road and
    // returns the file written ("" when a later page was left out because page 1 failed). Raises what the
    // control raises (0x8000FFFF for a file that cannot be written), 5 for a refused stem.
    QString writePage(const TwainRoadChoice& choice, int pageNumber);
    // The multipage document of this acquisition ("" before page 1 was written).
    const QString& documentPath() const { return m_document; }

private:
    ImageCore& m_view;
    int32_t m_initialCompression;
    QString m_document;
    bool m_firstPageFailed = false;
    // The recogniser of this acquisition's PDF pages, made with the first of them, and its languages.
    std::optional<pagerun::RunText> m_text;
    QString m_textLanguages;
    // Recognises the current page for a PDF of the road, when asked for.
    void addText(const TwainRoadChoice& choice, const QString& pageName);
};
