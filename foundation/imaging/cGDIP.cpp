/*
 * Turns image files and existing pictures into RGB32 canvases of a requested size. A load first
 * settles the upright size of the image and the size of the canvas, then takes its pixels from an
 * embedded preview, a reduced decode or a full decode, and ends in drawOnCanvas, which a redraw of
 * an existing picture reaches directly. Sizes are kept upright while the reader works in the
 * file's stored axes, so they are converted whenever they pass between the two. Failures come back
 * as null images. Callers share one registered instance, with a private one as the fallback.
 */
#include "foundation/imaging/cGDIP.h"
#include "core/OutsideImageReader.h"
#include "platform/imagebox/state/ExifOrientation.h"
#include "core/Conversions.h"
#include "platform/imagebox/view/ImageCodecs.h"
#include "foundation/imaging/LoadPic.h"
#include "core/OleColor.h"
#include "foundation/imaging/EmbeddedThumbnail.h"
#include "platform/imagebox/documents/JpegInfo.h"
#include <QImageIOHandler>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QPainter>
#include <memory>
#include <optional>

namespace {

// Halves go to the even neighbour, so a centring offset of 12.5 becomes 12. The size asked of the
// decoder and the size drawn are both rounded here, which keeps them equal.
int roundInt(double v) { return static_cast<int>(conv::roundHalfEven(v)); }

std::unique_ptr<cGDIP> g_private;
// Not owned: whoever registers an instance keeps it alive, and its destructor clears this pointer.
cGDIP* g_current = nullptr;

}  // namespace

cGDIP& currentGdip()
{
    // A registered instance wins even when a private one was made earlier; registering null brings
    // the private one back.
    if (g_current)
        return *g_current;
    if (!g_private)
        g_private = std::make_unique<cGDIP>();
    return *g_private;
}

void setCurrentGdip(cGDIP* gdip) { g_current = gdip; }

cGDIP::cGDIP(QObject* parent) : QObject(parent)
{
    // The encoder table: one encoder per image type Qt can write, with its file patterns as
    // "*.JPG;*.JPEG;..." split at ";" into keys. Built from the last encoder down, as the keys of an
    // earlier encoder must not take over those of a later one.
    const QMimeDatabase db;
    // Grows in step with m_encoders: a type without patterns is skipped before either list is
    // appended to, so one index serves both.
    QStringList patternTexts;
    for (const QByteArray& mime : QImageWriter::supportedMimeTypes()) {
        const QMimeType type = db.mimeTypeForName(QString::fromLatin1(mime));
        if (!type.isValid() || type.globPatterns().isEmpty())
            continue;
        m_encoders << type.name();
        patternTexts << type.globPatterns().join(u';').toUpper();
    }
    for (int i = static_cast<int>(m_encoders.size()) - 1; i >= 0; --i) {
        const QStringList pieces = patternTexts[i].split(u';');
        for (int k = 0; k < pieces.size(); ++k) {
            QString key = pieces[k];
            if (k == pieces.size() - 1) {
                key = key.trimmed();
                if (key.isEmpty())
                    continue;
            }
            // The first insertion stays and i counts down, so a pattern shared by encoders 2 and 5
            // maps to 5.
            if (!m_patterns.contains(key.toUpper()))
                m_patterns.insert(key.toUpper(), i);
        }
    }
}

cGDIP::~cGDIP()
{
    // Without this, currentGdip() would go on handing out a destroyed object. Destroying an
    // instance that is not registered leaves the registered one in place.
    if (g_current == this)
        g_current = nullptr;
}

QString cGDIP::statusText(int32_t code)
{
    static const char* const texts[] = {"Generic Error",
                                        "Invalid Parameter",
                                        "Out Of Memory",
                                        "Object Busy",
                                        "Insufficient Buffer",
                                        "Not Implemented",
                                        "Win32 Error",
                                        "Wrong State",
                                        "Aborted",
                                        "File Not Found",
                                        "Value Overflow",
                                        "Access Denied",
                                        "Unknown Image Format",
                                        "FontFamily Not Found",
                                        "FontStyle Not Found",
                                        "Not TrueType Font",
                                        "Unsupported Gdiplus Version",
                                        "Gdiplus Not Initialized",
                                        "Property Not Found",
                                        "Property Not Supported"};
    // Codes count from 1 and the table from 0: code 3 reads texts[2], "Out Of Memory", while 0, 21
    // and negative codes fall through.
    if (code >= 1 && code <= 20)
        return QString::fromLatin1(texts[code - 1]);
    return QStringLiteral("Unknown GDI+ Error");
}

void cGDIP::Error(int32_t lGdiError, const QString& sClassName)
{
    // Three arguments select the signal of the same name; two would call this method again.
    Q_EMIT Error(lGdiError, statusText(lGdiError), sClassName);
}

// Keys are whole patterns, so ask for "*.jpg", not "jpg". Index 0 is a valid hit; compare the
// result with -1.
int32_t cGDIP::ExtensionExists(const QString& sKey) const { return m_patterns.value(sKey.toUpper(), -1); }

QImage cGDIP::drawOnCanvas(const QImage& image, QSize imageSize, int w, int h, uint32_t backColor, bool retainRatio)
{
    // Comes before the division by h below and before the canvas is allocated.
    if (w <= 0 || h <= 0 || !imgcodecs::fitsAllocationLimit(w, h))
        return {};
    int x = 0, y = 0, dw = w, dh = h;
    if (retainRatio && imageSize.width() > 0 && imageSize.height() > 0) {
        const double ri = double(imageSize.width()) / imageSize.height();
        const double rb = double(w) / h;
        double fw, fh;
        // The side that limits the image fills the canvas and the other follows from the ratio. An
        // image of 400 x 200 on a canvas of 100 x 100 has ri 2 and rb 1, so it is drawn at 100 x
        // 50 with y = 25.
        if (rb < ri) {
            fw = w;
            fh = w / ri;
        } else {
            fw = h * ri;
            fh = h;
        }
        dw = roundInt(fw);
        dh = roundInt(fh);
        x = roundInt((w - dw) / 2.0);
        y = roundInt((h - dh) / 2.0);
    }
    QImage canvas(w, h, QImage::Format_RGB32);
    if (canvas.isNull())
        return {};
    // RGB32 keeps no alpha, so the background has to be there first: it shows in the margins and
    // through transparent pixels.
    canvas.fill(ole::toQColor(backColor));
    // A very flat image can round to nothing: 10000 x 10 on 40 x 40 gives a height of 0.04, hence
    // 0, and the plain background is returned.
    if (dw > 0 && dh > 0 && !image.isNull()) {
        QPainter p(&canvas);
        // An image decoded at exactly the drawn size is copied without a second resampling.
        if (image.size() == QSize(dw, dh)) {
            p.drawImage(QPoint(x, y), image);
        } else {
            p.drawImage(QPoint(x, y), image.scaled(dw, dh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
    }
    return canvas;
}

QImage cGDIP::jpegThumbnail(QImageReader& reader, const QString& path, QSize size, int orientation, int w, int h,
                            uint32_t backColor, bool retainRatio)
{
    QSize drawn(w, h);
    if (retainRatio) {
        // The caller has ruled out an empty size, so the height is not 0. The formula must match
        // the one in drawOnCanvas, or the decoded picture would be resampled there.
        const double ri = double(size.width()) / size.height();
        drawn = double(w) / h < ri ? QSize(w, roundInt(w / ri)) : QSize(roundInt(h * ri), h);
    }
    // The picture and the size it is needed at, in the file's stored axes.
    const QSize raw = exiforientation::uprightSize(size, orientation);
    const QSize stored = exiforientation::uprightSize(drawn, orientation);
    QImage picture = thumbnails::embeddedPreview(path, raw, stored);
    if (picture.isNull()) {
        // The budget is held until the end of this block, so it covers the read below and is given
        // back before the drawing starts.
        std::optional<thumbnails::DecodeBudget> hold;
        if (thumbnails::isProgressiveJpeg(path)) {
            JpegInfo info;
            jpeginfo::read(path, info);
            hold.emplace(thumbnails::progressiveDecodeBytes(raw, info.components));
        }
        // The decoder is only ever asked to shrink, and only when both sides get smaller;
        // otherwise it decodes in full and drawOnCanvas does the scaling.
        if (!stored.isEmpty() && stored.width() < raw.width() && stored.height() < raw.height()
            && reader.supportsOption(QImageIOHandler::ScaledSize))
            reader.setScaledSize(stored);
        picture = reader.read();
        if (picture.isNull())
            return {};
    }
    // The proportions come from the original size, not from the decoded picture, whose sides are
    // already rounded.
    return drawOnCanvas(exiforientation::upright(picture, orientation), size, w, h, backColor, retainRatio);
}

QImage cGDIP::LoadPictureGDIPlus(const QString& PicFile, int32_t loadAs, int32_t FixedWidth, int32_t FixedHeight,
                                 uint32_t BackColor, bool RetainRatio, int32_t& actualWidth, int32_t& actualHeight)
{
    OutsideImageReader reader(PicFile);
    reader.setDecideFormatFromContent(true);
    // Orientation is applied by hand further down; letting the reader apply it too would turn the
    // picture twice.
    reader.setAutoTransform(false);
    if (!reader.canRead())
        return {};
    // Sizes below are of the upright picture; the reader works in the stored axes.
    const int orientation = exiforientation::ofFile(PicFile);
    // Stays null unless the header gave no size. Once it is set, the reader has already delivered
    // its image, so the later branches must not read again.
    QImage full;
    QSize size = exiforientation::uprightSize(reader.size(), orientation);
    // A header that gives no size, or an empty one (a width or height of 0), is decoded to learn it: the
    // proportions below divide by it.
    if (size.isEmpty()) {
        full = exiforientation::upright(reader.read(), orientation);
        if (full.isNull())
            return {};
        size = full.size();
    }
    // The reader refuses to allocate beyond the program's bound; a scaled decode allocates only the
    // smaller size, so a thumbnail of a photo too large to show at full size still loads.
    actualWidth = size.width();
    // Both outputs are set before the target size is checked, so they hold the image's size even
    // when a later step returns null. The earlier returns leave them untouched.
    actualHeight = size.height();

    int w = 0, h = 0;
    if (loadAs == 0) {
        w = size.width();
        h = size.height();
    } else if (loadAs == 1) {
        subFitSize(size.width(), size.height(), FixedWidth, FixedHeight, w, h);
    } else if (loadAs == 2) {
        w = FixedWidth;
        h = FixedHeight;
    }
    // Also catches an unknown loadAs, which leaves both at 0.
    if (w <= 0 || h <= 0)
        return {};

    if (full.isNull() && loadAs == 2 && reader.format() == "jpeg")
        return jpegThumbnail(reader, PicFile, size, orientation, w, h, BackColor, RetainRatio);

    if (full.isNull()) {
        // The size at which the image lands on the canvas; formats that can decode at a smaller size
        // (JPEG) are asked for it, so a thumbnail never costs a full-size decode.
        QSize drawn(w, h);
        if (RetainRatio) {
            const double ri = double(size.width()) / size.height();
            drawn = double(w) / h < ri ? QSize(w, roundInt(w / ri)) : QSize(roundInt(h * ri), h);
        }
        // For 4000 x 3000 on a canvas of 100 x 100, drawn is 100 x 75 and the decoder is asked for
        // that. At actual size neither side is smaller, so no scaling is requested.
        if (!drawn.isEmpty() && drawn.width() < size.width() && drawn.height() < size.height()
            && reader.supportsOption(QImageIOHandler::ScaledSize)) {
            reader.setScaledSize(exiforientation::uprightSize(drawn, orientation));
        }
        full = exiforientation::upright(reader.read(), orientation);
        if (full.isNull())
            return {};
    }
    return drawOnCanvas(full, size, w, h, BackColor, RetainRatio);
}

QImage cGDIP::ResizePicture(const QImage& Handle, int32_t actualWidth, int32_t actualHeight, int32_t picType,
                            int32_t FixedWidth, int32_t FixedHeight, int32_t loadAs, uint32_t BackColor,
                            bool RetainRatio)
{
    // The kind is only checked for its range; it does not affect the drawing.
    if (Handle.isNull() || picType < 1 || picType > 4)
        return {};
    int w = 0, h = 0;
    if (loadAs == 1) {
        // The passed size only determines the fitted canvas; the proportions inside it come from
        // the picture itself.
        subFitSize(actualWidth, actualHeight, FixedWidth, FixedHeight, w, h);
    } else if (loadAs == 2) {
        w = FixedWidth;
        h = FixedHeight;
    } else {
        return {};
    }
    return drawOnCanvas(Handle, Handle.size(), w, h, BackColor, RetainRatio);
}
