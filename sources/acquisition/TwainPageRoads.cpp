/*
 * Writes each scanned page to the file its road calls for and tells the control what to encode
 * ahead. writePage is the centre: it sets the preparation and compression, chooses the name, adds
 * recognised text for a PDF and saves or appends. Between pages the object remembers the multipage
 * document, whether its start failed, and the text recogniser.
 */
#include "sources/acquisition/TwainPageRoads.h"
#include "core/VbError.h"
#include "foundation/files/FileHelpers.h"
#include "platform/imagebox/control/ImageCore.h"
#include "sources/acquisition/AcquiredFiles.h"
#include <QFile>

TwainPageRoads::TwainPageRoads(ImageCore& core) : m_view(core), m_initialCompression(core.ImgTiffCompression)
{
    // Until the first page shows where pages go, nothing is made ahead.
    m_view.setTwainPreparation({});
}

namespace {
// What the writer of the road will need of a page, made on the work pool while the device reads on.
TwainPreparation preparationFor(const TwainRoadChoice& choice, int32_t compression)
{
    // These choices must agree with what writePage does. A multipage PDF gives pdf and
    // bilevelGroup4 without tiff; the basket gives tiff alone, whatever extension the choice
    // holds.
    TwainPreparation p;
    const bool multipage = choice.road == TwainRoadChoice::MultipageFile;
    p.pdf = choice.road != TwainRoadChoice::Basket && choice.extension == u"pdf";
    p.tiff = choice.road == TwainRoadChoice::Basket || choice.extension == u"tif";
    p.tiffCompression = compression;
    p.bilevelGroup4 = multipage;
    return p;
}
}  // namespace

// Writes into a claimed name; a failed write leaves no empty file behind.
static void saveClaimed(ImgView& view, const QString& path)
{
    try {
        view.ImgSaveFile(path);
    } catch (...) {
        acquiredfiles::subRemoveEmptyPlaceholder(path);
        throw;
    }
}

// Must run before the page is saved, so that the words can go into the PDF. The recogniser is kept
// from page to page and built again only when the languages change.
void TwainPageRoads::addText(const TwainRoadChoice& choice, const QString& pageName)
{
    if (choice.extension != u"pdf" || choice.ocr.AddText == 0)
        return;
    if (!m_text || m_textLanguages != choice.ocr.Languages) {
        m_text.emplace(choice.ocr, true);
        m_textLanguages = choice.ocr.Languages;
    }
    m_text->recogniseHere(m_view, pageName);
}

void TwainPageRoads::expect(const TwainRoadChoice& choice)
{
    const TwainPreparation ahead = preparationFor(choice, m_initialCompression);
    // An unchanged choice leaves the current preparation in place, so calling this for each page
    // is harmless.
    if (!(m_view.twainPreparation() == ahead))
        m_view.setTwainPreparation(ahead);
}

QString TwainPageRoads::writePage(const TwainRoadChoice& choice, int pageNumber)
{
    expect(choice);
    const bool bilevel = m_view.ImgColorFormat == 6;
    // Set again at the start because a multipage save that raised leaves Group 4 behind.
    m_view.ImgTiffCompression = m_initialCompression;
    if (choice.road == TwainRoadChoice::Basket) {
        const QString path = acquiredfiles::fncCreateScannedPageFile(pageNumber);
        m_view.ImgSaveFile(path);
        return path;
    }
    const QString refused = acquiredfiles::fncCheckFileStem(choice.stem);
    if (!refused.isEmpty())
        vbRaise(vb::errInvalidProcedureCall, refused);
    QString folder = choice.folder;
    fncAddBackslash(folder);
    if (choice.road == TwainRoadChoice::SinglePages) {
        // Page 3 with stem "scan" and "jpg" becomes "scan3.jpg"; without overwrite, and with that
        // name taken, it becomes "scan3_1.jpg".
        const QString path = folder + choice.stem + QString::number(pageNumber) + u'.' + choice.extension;
        addText(choice, fncGetFileName(path));
        if (choice.overwrite) {
            m_view.ImgSaveFile(path);
            return path;
        }
        const QString claimed = acquiredfiles::fncClaimFreeName(path);
        saveClaimed(m_view, claimed);
        return claimed;
    }
    if (bilevel)
        m_view.ImgTiffCompression = 2;  // "CCITT Group 4"
    const QString path = folder + choice.stem + u'.' + choice.extension;
    // A document can also start after page 1, for instance when the road changes to multipage at
    // page 4. Once a start has failed, only a new page 1 tries again.
    const bool startsDocument = pageNumber == 1 || (m_document.isEmpty() && !m_firstPageFailed);
    // Only a page that goes into the document is recognised.
    if (startsDocument || !m_document.isEmpty())
        addText(choice, QStringLiteral("%1 (page %2)").arg(fncGetFileName(path)).arg(pageNumber));
    if (startsDocument) {
        m_document.clear();
        // Set before the claim and the save, since either can raise; the exception then leaves the
        // flag standing and later pages are left out.
        m_firstPageFailed = true;  // until the page is written
        const QString target = choice.overwrite ? path : acquiredfiles::fncClaimFreeName(path);
        if (choice.overwrite)
            m_view.ImgSaveFile(target);
        else
            saveClaimed(m_view, target);
        // Recorded only after the save succeeded, so appending never aims at a file that was not
        // written. The claimed name is kept, which may be the one with "_1".
        m_document = target;
        m_firstPageFailed = false;
        m_view.ImgTiffCompression = m_initialCompression;
        return target;
    }
    if (m_document.isEmpty())
        return {};
    if (choice.extension == u"pdf")
        m_view.ImgPdfAppendToFile(m_document, QString(), 0);
    else
        m_view.ImgTiffAppendToFile(m_document, QString(), 0);
    m_view.ImgTiffCompression = m_initialCompression;
    return m_document;
}
