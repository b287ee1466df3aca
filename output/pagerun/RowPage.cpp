/*
 * Takes a row's page from file to writer. loadPage fills the box, prepareDocumentPage encodes the
 * page ahead under the run's format, and PreparedInUse lends that result to the box for the length
 * of one scope. The encoded page travels between the last two in a PreparedPage, where a null
 * member means nothing was made ahead.
 */
#include "output/pagerun/RowPage.h"
#include "core/VbError.h"
#include "output/pagerun/PagePipeline.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/imaging/LoadPic.h"
#include "platform/imagebox/control/ImageCore.h"
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QStringList>

namespace pagerun {

bool isDirectLoadExtension(const QString& lowerExt)
{
    static const QStringList direct{QStringLiteral("tiff"), QStringLiteral("tif"), QStringLiteral("jpeg"),
                                    QStringLiteral("jpg"),  QStringLiteral("psd"), QStringLiteral("bmp"),
                                    QStringLiteral("pcx"),  QStringLiteral("gif"), QStringLiteral("png")};
    return direct.contains(lowerExt);
}

bool loadPage(ImageCore& box, const QString& loadPath, bool viaLoadPic)
{
    // The extension alone decides, not the file's content; LoadPic takes the rest.
    if (!viaLoadPic && isDirectLoadExtension(fncGetExtension(loadPath).toLower())) {
        box.ImgLoadFile(loadPath);
        return true;
    }
    const QImage picture = LoadPic(loadPath, 0, -1, -1, 0xFFFFFF);
    if (picture.isNull())
        return false;
    box.ImgBitmapHandle(picture);
    return true;
}

QString fncNewFileCopyName(const QString& path)
{
    const QString stem = fncGetPathWithoutExtension(path);
    const QString ext = fncGetExtension(path).toLower();
    QString name = stem + QStringLiteral("_new.") + ext;
    // A bounded number of draws: a folder that holds every numbered name is not worth hanging over.
    for (int tries = 0; QFileInfo::exists(name); ++tries) {
        if (tries > 100000)
            vbRaise(vb::errFileAlreadyExists, name);
        // The draw is below 1, so the product stays under 9999 and truncates to at most 9998.
        // Draws can repeat, so the limit above counts attempts, not distinct names.
        const int n = int(QRandomGenerator::global()->generateDouble() * 9999);
        name = stem + QLatin1Char('_') + QString::number(n) + QLatin1Char('.') + ext;
    }
    return name;
}

QString softwareStamp() { return QStringLiteral("Velmora Tessivo"); }

void applyPageFormat(ImageCore& box, const PageFormat& format)
{
    box.ImgColorFormat = format.colorFormat;
    box.ImgTiffCompression = format.compression;
}

void prepareDocumentPage(ImageCore& box, bool pdf, const PageFormat& format, PreparedPage& out)
{
    const PageFormat kept{int16_t(box.ImgColorFormat), int16_t(box.ImgTiffCompression)};
    applyPageFormat(box, format);
    try {
        if (pdf)
            out.pdf = box.ImgPdfPreparePage();
        else if (format.compression != 0)
            out.tiff = box.ImgTiffPreparePage();  // uncompressed strips are the pixels: nothing to code ahead
    } catch (...) {
        // The error is swallowed here and both results cleared, so the format is restored below in
        // this case too.
        out.pdf = nullptr;
        out.tiff = nullptr;
    }
    applyPageFormat(box, kept);
}

PreparedInUse::PreparedInUse(ImageCore& box, const PreparedPage& page) : m_box(box)
{
    // Both are set, null included, so nothing from an earlier page stays on the box.
    m_box.usePreparedPdfPage(page.pdf);
    m_box.usePreparedTiffPage(page.tiff);
}

PreparedInUse::~PreparedInUse()
{
    m_box.usePreparedPdfPage(nullptr);
    m_box.usePreparedTiffPage(nullptr);
}

}  // namespace pagerun
