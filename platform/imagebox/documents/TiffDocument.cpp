#include "TiffDocument.h"
#include "FileReplace.h"
#include "TempFolder.h"
#include "VbError.h"
#include <QFile>

TiffDocument::~TiffDocument() { clear(); }

void TiffDocument::addPage(const PageRaster& raster, const TiffPageOptions& options)
{
    tiffpage::installHandlers();
    if (!m_tif) {
        m_spool = tempfolder::createUnique(QStringLiteral("doc"), QStringLiteral(".tif"));
        // BigTIFF only when needed would mean knowing the total in advance: a spool that passes 4 GB
        // fails with libtiff's error rather than writing a broken file.
        m_tif = TIFFOpen(QFile::encodeName(m_spool).constData(), "w");
        if (!m_tif) {
            filereplace::removeQuietly(m_spool);
            m_spool.clear();
            vbRaise(vb::errUnexpected, QStringLiteral("The TIFF document could not be started. ") +
                                           tiffpage::takeLastError());
        }
    }
    tiffpage::writePage(m_tif, raster, options);
    ++m_pages;
}

void TiffDocument::save(const QString& path)
{
    if (m_pages == 0)
        vbRaise(vb::errUnexpected, QStringLiteral("The document has no page."));
    TIFFClose(m_tif);
    m_tif = nullptr;
    try {
        filereplace::moveInto(m_spool, path);
    } catch (...) {
        clear();
        throw;
    }
    m_spool.clear();
    m_pages = 0;
}

void TiffDocument::clear()
{
    if (m_tif)
        TIFFClose(m_tif);
    m_tif = nullptr;
    filereplace::removeQuietly(m_spool);
    m_spool.clear();
    m_pages = 0;
}
