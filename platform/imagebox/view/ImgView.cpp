/*
 * Implements the control's loading, saving, snapshots, zoom and overlay on top of the shared image
 * state. A load picks its reader by the file's extension, checks the result and only then replaces
 * the state, after which afterLoad, imageChanged and viewChanged run in that order. A save picks a
 * writer by extension and lets writeReplacing run it on a temporary file. The displayed size comes
 * from viewSize, which ImgZoom also uses to report the percentage while fitting.
 */
#include "platform/imagebox/view/ImgView.h"
#include "core/OutsideImageReader.h"
#include "platform/imagebox/documents/ColorFormat.h"
#include "platform/imagebox/documents/JpegInfo.h"
#include "platform/imagebox/documents/TiffDocument.h"
#include "core/Conversions.h"
#include "platform/imagebox/view/ImageCodecs.h"
#include "core/OleColor.h"
#include "core/VbError.h"
#include <FreeImage.h>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace {

[[noreturn]] void unreadable(const QString& path)
{
    vbRaise(vb::errUnexpected, QStringLiteral("Cannot read the image file %1").arg(path));
}

// The name does not decide the format here, and the pixels come back as stored, without the EXIF
// turn.
QImage readByContent(const QString& path)
{
    OutsideImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    return reader.read();
}

// Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
int roundToInt(double v) { return static_cast<int>(conv::roundHalfEven(v)); }

}  // namespace

int32_t ImgView::ImgColorDepth() const
{
    if (!hasImage())
        return 0;
    // An untouched JPEG answers from its header, so asking for the depth does not decode it: 3
    // components give 24, 1 gives 8. When the header cannot be read, the pixels decide.
    if (!untouchedJpegSource().isEmpty()) {
        JpegInfo h;
        if (jpeginfo::read(untouchedJpegSource(), h))
            return h.components * 8;
    }
    const QImage& img = pixels();
    switch (img.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8: return 8;
    case QImage::Format_Grayscale16: return 16;
    default: return img.hasAlphaChannel() ? 32 : 24;
    }
}

void ImgView::ImgClear()
{
    clearImage();
    m_overlay.clear();
    imageChanged();
    viewChanged();
}

// setImage also ends a pending JPEG and forgets the untouched source, but it leaves metadata, file
// and turned flag alone, so those of the previous picture are replaced here.
void ImgView::takeImage(QImage img, const QString& file, int page)
{
    setImage(std::move(img));
    setPixelsTurned(false);
    metadata.clear();
    loadedFile = file;
    loadedPage = page;
}

// Each branch raises the error before it touches the state, so a failed load leaves the previous
// picture, its metadata and its file name in place.
void ImgView::ImgLoadFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        unreadable(path);
    const QString ext = info.suffix().toLower();
    int page = 0;
    if (ext == u"tif" || ext == u"tiff") {
        // ImgPageIndex counts from 1 and the reader from 0; an index of 0 or less loads the first
        // page.
        page = std::max(1, ImgPageIndex) - 1;
        QImage img = imgcodecs::readTiffPage(path, page);
        if (img.isNull())
            unreadable(path);
        takeImage(std::move(img), path, page);
    } else if (ext == u"jpg" || ext == u"jpeg") {
        JpegInfo h;
        if (jpeginfo::read(path, h) && h.width > 0 && h.height > 0) {
            const QSize size(h.width, h.height);
            // The size is checked now, although nothing is allocated yet, so a picture too large
            // to decode fails at the load and not at some later use.
            if (!imgcodecs::fitsAllocationLimit(size))
                unreadable(path);
            // Only the header is read now; the pixels follow when something needs them.
            setPendingJpeg(path, size, h.dpiX, h.dpiY, h.orientation);
            // setPendingJpeg leaves these fields alone, so they are set here as takeImage does for
            // decoded pictures.
            metadata.clear();
            loadedFile = path;
            loadedPage = 0;
        } else {
            QImage img = readByContent(path);  // a file named .jpg that holds another format
            if (img.isNull())
                unreadable(path);
            takeImage(std::move(img), path, 0);
        }
    } else if (ext == u"psd" || ext == u"pcx") {
        // Only the format the extension names, and only when the content is that format: FreeImage's
        // other readers are not asked (some of them allocate whatever a hostile header says).
        const int fif = ext == u"psd" ? FIF_PSD : FIF_PCX;
        QImage img = imgcodecs::loadWithFreeImage(path, fif, true);
        if (img.isNull())
            unreadable(path);
        takeImage(std::move(img), path, 0);
    } else if (ext == u"bmp" || ext == u"gif" || ext == u"png") {
        QImage img = readByContent(path);
        if (img.isNull())
            unreadable(path);
        takeImage(std::move(img), path, 0);
    } else {
        unreadable(path);
    }
    // The new state is complete at this point, so afterLoad may fill in metadata before the view
    // is told. The page is 0 for everything but TIFF.
    afterLoad(path, page);
    imageChanged();
    viewChanged();
}

int32_t ImgView::ImgFilePageCount(const QString& path) const
{
    if (!QFileInfo(path).isFile())
        unreadable(path);
    // Tried on the content whatever the extension. A file that libtiff does not open counts as one
    // page if Qt or FreeImage recognises it.
    const int pages = imgcodecs::tiffPageCount(path);
    if (pages > 0)
        return pages;
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead() && imgcodecs::freeImageFormatFromContent(path) < 0)
        unreadable(path);
    return 1;
}

QImage ImgView::ImgBitmapHandle() const { return pixels(); }

void ImgView::ImgBitmapHandle(const QImage& picture)
{
    if (picture.isNull())
        vbRaise(vb::errInvalidPicture);
    // A picture handed over in memory has no file behind it, so the name is empty and the page 0.
    takeImage(picture, QString(), 0);
    imageChanged();
    viewChanged();
}

uint32_t ImgView::ImgPixelColor(int32_t x, int32_t y) const
{
    if (!hasImage())
        return 0;
    const QImage& img = pixels();
    // hasImage is also true for a pending JPEG, whose decoding may still fail and give a null
    // image.
    if (img.isNull())
        return 0;
    // Points outside take the nearest edge pixel: in a picture 100 wide, x = -5 reads column 0 and
    // x = 250 reads column 99.
    const int cx = std::clamp<int32_t>(x, 0, img.width() - 1);
    const int cy = std::clamp<int32_t>(y, 0, img.height() - 1);
    const QRgb c = img.pixel(cx, cy);
    return ole::rgb(qRed(c), qGreen(c), qBlue(c));
}

void ImgView::ImgSaveFile(const QString& path)
{
    if (!hasImage())
        vbRaise(vb::errUnexpected, QStringLiteral("There is no image to save"));
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == u"pdf") {
        // The document writer does the whole job, and this road returns without calling afterSave.
        if (!saveAsDocument(path))
            vbRaise(vb::errUnexpected, QStringLiteral("Cannot write the file %1").arg(path));
        return;
    }
    // False means that nobody took the page, and the save goes on to the TIFF writer further down.
    if ((ext == u"tif" || ext == u"tiff") && saveAsSinglePageTiff(path)) {
        afterSave(path);
        return;
    }
    // The writers capture this local by reference. That holds because writeReplacing runs them
    // before this method returns.
    const QImage img = pixels();
    if (img.isNull())
        unreadable(loadedFile);
    std::function<bool(const QString&)> writer;
    if (ext == u"jpg" || ext == u"jpeg" || ext == u"jpe") {
        const int quality = ImgJpegQuality;
        writer = [&img, quality](const QString& p) { return imgcodecs::writeWithQt(img, p, "jpeg", quality); };
    } else if (ext == u"bmp") {
        writer = [&img](const QString& p) { return imgcodecs::writeWithQt(img, p, "bmp", -1); };
    } else if (ext == u"png") {
        writer = [&img](const QString& p) { return imgcodecs::writeWithQt(img, p, "png", -1); };
    } else if (ext == u"gif") {
        writer = [&img](const QString& p) { return imgcodecs::writeWithFreeImage(img, p, FIF_GIF); };
    } else if (ext == u"psd") {
        writer = [&img](const QString& p) { return imgcodecs::writeWithFreeImage(img, p, FIF_PSD); };
    } else if (ext == u"tif" || ext == u"tiff") {
        const int format = ImgColorFormat, compression = ImgTiffCompression;
        // Read from the state and not from the pixels, since an unknown resolution is 0 there
        // while the decoded picture carries the reader's default.
        const double dx = dpiX(), dy = dpiY();
        // The documents family's page writer, so a TIFF follows the same colour-format and compression
        // rules wherever it is written.
        writer = [&img, format, compression, dx, dy](const QString& p) {
            TiffPageOptions options;
            options.compression = compression;
            options.dpiX = dx;
            options.dpiY = dy;
            TiffDocument doc;
            // Compression 2 is CCITT Group 4, and toRaster is told about it because the choice
            // affects the raster and not just its packing.
            doc.addPage(colorformat::toRaster(img, format, compression == 2), options);
            doc.save(p);
            return true;
        };
    } else {
        vbRaise(vb::errUnexpected, QStringLiteral("Unsupported file format: %1").arg(path));
    }
    // The writer sees only the temporary path; the extension that chose the format is that of the
    // target.
    if (!imgcodecs::writeReplacing(path, writer))
        vbRaise(vb::errUnexpected, QStringLiteral("Cannot write the file %1").arg(path));
    // Reached only when the target has been replaced, so it finds the finished file.
    afterSave(path);
}

QVariant ImgView::ImgExportVariant(int32_t code) const
{
    if (code != 2)
        vbRaise(vb::errInvalidProcedureCall);
    ImageSnapshot s;
    // Taking the pixels decodes a pending JPEG. That alone does not end its untouched state, so
    // the source can still be recorded below.
    if (hasImage())
        s.image = pixels();
    s.metadata = metadata;
    s.loadedFile = loadedFile;
    s.loadedPage = loadedPage;
    s.pixelsTurned = pixelsTurned();
    s.untouchedJpeg = untouchedJpegSource();
    if (!s.untouchedJpeg.isEmpty()) {
        // Size and time of the file are kept with its name, so an import can tell whether it is
        // still the same file.
        const QFileInfo fi(s.untouchedJpeg);
        s.sourceSize = fi.size();
        s.sourceTime = fi.lastModified();
    }
    return QVariant::fromValue(s);
}

void ImgView::ImgImportVariant(int32_t code, const QVariant& value)
{
    if (code != 2)
        vbRaise(vb::errInvalidProcedureCall);
    // Both tests are needed: the second refuses a value of another type that could merely be
    // converted to a snapshot.
    if (!value.canConvert<ImageSnapshot>() || value.metaType() != QMetaType::fromType<ImageSnapshot>())
        vbRaise(vb::errTypeMismatch);
    const ImageSnapshot s = value.value<ImageSnapshot>();
    // A snapshot without an image empties the control, and the snapshot's other fields are still
    // assigned below.
    if (s.image.isNull()) {
        clearImage();
    } else {
        setImage(s.image);
        if (!s.untouchedJpeg.isEmpty()) {
            const QFileInfo fi(s.untouchedJpeg);
            // setImage has just forgotten the source, and it is restored only if the file has the
            // recorded size and time. Otherwise the pixels are kept but no longer stand for the
            // file's bytes.
            if (fi.exists() && fi.size() == s.sourceSize && fi.lastModified() == s.sourceTime)
                setUntouchedJpegSource(s.untouchedJpeg);
        }
    }
    metadata = s.metadata;
    setPixelsTurned(s.pixelsTurned);
    loadedFile = s.loadedFile;
    loadedPage = s.loadedPage;
    imageChanged();
    viewChanged();
}

void ImgView::ImgFitToView(bool fit)
{
    m_fit = fit;
    viewChanged();
}

double ImgView::ImgZoom() const
{
    if (!m_fit)
        return m_zoom;
    const QSize img = imageSize();
    if (img.width() <= 0)
        return 100;
    // A picture 2000 wide shown 500 wide reports 25.
    return 100.0 * viewSize().width() / img.width();
}

void ImgView::ImgZoom(double percent)
{
    // Written as a negation so that NaN fails it too; infinity is caught by the second test. A
    // valid percentage switches fitting off.
    if (!(percent > 0) || !std::isfinite(percent))
        vbRaise(vb::errInvalidPropertyValue);
    m_fit = false;
    m_zoom = percent;
    viewChanged();
}

// The size at which the picture is shown. Outside of an empty control both sides are at least 1,
// however small the zoom or the box.
QSize ImgView::viewSize() const
{
    if (!hasImage())
        return {0, 0};
    const QSize img = imageSize();
    const int64_t iw = img.width(), ih = img.height();
    if (!m_fit) {
        const double f = m_zoom / 100.0;
        return {std::max(1, roundToInt(iw * f)), std::max(1, roundToInt(ih * f))};
    }
    const QSize box = viewBoxSize();
    const int64_t bw = std::max(1, box.width()), bh = std::max(1, box.height());
    // Fitting only shrinks: a picture smaller than the box is shown at its own size.
    if (iw <= bw && ih <= bh)
        return img;
    // Two candidates, limited by the width or by the height; the larger one that fits wins. Fitting
    // into a box of the result gives the result again, so a box sized to its view stays that size.
    const QSize byWidth(static_cast<int>(bw), std::max(1, roundToInt(double(ih) * bw / iw)));
    // For 400x300 in a box of 200x200, the width gives 200x150 and the height gives 267x200. The
    // second is too wide, so 200x150 is used.
    const QSize byHeight(std::max(1, roundToInt(double(iw) * bh / ih)), static_cast<int>(bh));
    const bool widthFits = byWidth.height() <= bh;
    const bool heightFits = byHeight.width() <= bw;
    // Rounding can let both fit: 1000x667 in 150x100 gives 150x100 either way, and equal areas
    // keep the one made by width.
    if (widthFits && heightFits) {
        const int64_t a1 = int64_t(byWidth.width()) * byWidth.height();
        const int64_t a2 = int64_t(byHeight.width()) * byHeight.height();
        return a2 > a1 ? byHeight : byWidth;
    }
    return widthFits ? byWidth : byHeight;
}

// Works as a switch: drawing a rectangle with the same corners again removes it, even if style or
// mode has changed since.
void ImgView::ImgDrawRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // The corners are put in order first, so (10,20)-(5,8) and (5,8)-(10,20) are the same
    // rectangle with left 5, top 8, right 10 and bottom 20.
    const OverlayRect r{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                        std::max(y1, y2), ImgDrawStyle,     ImgDrawMode};
    auto same = [&r](const OverlayRect& o) {
        return o.left == r.left && o.top == r.top && o.right == r.right && o.bottom == r.bottom;
    };
    const auto it = std::find_if(m_overlay.begin(), m_overlay.end(), same);
    if (it != m_overlay.end())
        m_overlay.erase(it);
    else
        m_overlay.push_back(r);
    viewChanged();
}

void ImgView::setViewBoxSize(QSize size)
{
    // Kept as given, even when empty; viewSize raises each side to at least 1 when it uses the
    // box.
    m_viewBox = size;
    viewChanged();
}
