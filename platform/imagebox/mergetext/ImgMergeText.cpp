/*
 * Blends pictures and text into the current image's pixels. Files, bitmaps and unrotated text end
 * up in mergeAt, which clips to the image and applies the colour key and opacity; rotated text is
 * painted straight onto the image instead. Merged files go through a one-entry cache that cores on
 * all threads share, so only its lookup and its replacement hold the lock. Measuring and drawing
 * text use the same line splitting and extents, so the reported size matches the drawn block.
 * mergeAt does not announce the change; its callers call imageChanged once after their last merge.
 */
#include "platform/imagebox/mergetext/ImgMergeText.h"
#include "core/OutsideImageReader.h"
#include "platform/sandbox/CameraFormats.h"
#include "platform/sandbox/DecoderSandbox.h"
#include "core/OutsideFile.h"
#include <QFile>
#include <limits>
#include "core/Conversions.h"
#include "platform/imagebox/pixels/ImgPixels.h"
#include "core/OleColor.h"
#include "core/VbError.h"
#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <sys/stat.h>

namespace {
// 96 / 0.0254 is 3779.5 dots per metre, rounded up.
constexpr int kDotsPerMeter96 = 3780;  // 96 dpi

// A small surface at 96 dpi: fonts are measured against it, so sizes never follow the display.
const QImage& device96()
{
    static const QImage dev = [] {
        QImage d(1, 1, QImage::Format_ARGB32);
        d.setDotsPerMeterX(kDotsPerMeter96);
        d.setDotsPerMeterY(kDotsPerMeter96);
        return d;
    }();
    return dev;
}

// CRLF must be folded first, or "a\r\nb" would give three lines instead of two. Empty text still
// gives one empty line.
QStringList linesOf(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

QSizeF textExtent(const QFont& font, const QStringList& lines)
{
    QFontMetricsF fm(font, const_cast<QImage*>(&device96()));
    double w = 0;
    for (const QString& l : lines)
        w = std::max(w, fm.horizontalAdvance(l));
    // The first line takes the full font height and later ones add the line spacing: three lines
    // with height 18 and spacing 19 need 18 + 2 * 19 = 56.
    const double h = fm.height() + (lines.size() - 1) * fm.lineSpacing();
    return QSizeF(w, h);
}

// The decoded watermark file, kept while the file is unchanged. Shared by every core on every thread:
// read and replaced under its lock, decoded outside it.
struct FileCache {
    QString path;
    // -1 matches no real file size, so the empty cache never hits.
    qint64 size = -1;
    qint64 mtimeNs = 0;
    QImage image;
};
std::mutex& fileCacheLock()
{
    static std::mutex m;
    return m;
}
FileCache& fileCache()
{
    static FileCache c;
    return c;
}

// The picture as 32-bit non-premultiplied ARGB (no copy when it already is).
QImage asArgb(const QImage& piece)
{
    if (piece.format() == QImage::Format_ARGB32 || piece.format() == QImage::Format_RGB32)
        return piece;
    // A picture without alpha becomes RGB32, which mergeAt takes as the sign to treat its pixels
    // as fully opaque.
    return piece.convertToFormat(piece.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}
}

QFont ImgFontSpec::toQFont(bool antiAlias) const
{
    QFont f(Name);
    // Qt accepts only point sizes above zero, so zero and negative sizes become 1.
    f.setPointSizeF(Size > 0 ? Size : 1);
    f.setBold(Bold);
    f.setItalic(Italic);
    f.setUnderline(Underline);
    f.setStyleStrategy(antiAlias ? QFont::PreferAntialias : QFont::NoAntialias);
    return f;
}

void ImgMergeText::mergeAt(const QImage& pieceIn, int px, int py)
{
    if (pieceIn.isNull() || pieceIn.width() <= 0 || pieceIn.height() <= 0)
        vbRaise(vb::errInvalidPicture);
    if (!hasImage())
        vbRaise(vb::errUnexpected, QStringLiteral("No image"));
    QImage& img = mutablePixels();
    // The loop below reads rows as QRgb, so both the image and the piece must be 32-bit before any
    // scanLine call.
    imgpixels::widenTo32(img);
    const QImage piece = asArgb(pieceIn);
    // The position may be negative or run past the edge. A 100x100 piece at (-30, 10) on a 200x50
    // image covers x 0..69 and y 10..49, and its own columns are read from 30 on.
    const QRect area = QRect(QPoint(px, py), piece.size()) & img.rect();
    if (area.isEmpty())
        return;
    const bool destAlpha = img.format() == QImage::Format_ARGB32;
    const bool pieceAlpha = piece.format() == QImage::Format_ARGB32;
    // The scale ends at 256, not 255, so that full opacity keeps alpha exact: 255 * 256 >> 8 is
    // 255. A transparency of 25 gives 192, and an opaque pixel then gets alpha 191.
    const int opacity = std::clamp(int(std::lround((100.0 - ImgMergeTransparency) * 2.56)), 0, 256);
    const bool keyed = ImgMergeTransparent;
    const QRgb key = ole::toQColor(ImgMergeTransparentColor).rgb() & 0xFFFFFFu;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRgb* d = reinterpret_cast<QRgb*>(img.scanLine(y));
        const QRgb* s = reinterpret_cast<const QRgb*>(piece.constScanLine(y - py));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb sv = s[x - px];
            // The key is compared without alpha, so a pixel of that colour is skipped whatever its
            // own alpha is.
            if (keyed && (sv & 0xFFFFFFu) == key)
                continue;
            const int a = ((pieceAlpha ? qAlpha(sv) : 255) * opacity) >> 8;
            if (a == 0)
                continue;
            const QRgb dv = d[x];
            if (a >= 255 && !destAlpha) {
                d[x] = sv | 0xFF000000u;
                continue;
            }
            // Moves the destination towards the source by a/255: from 100 to 200 with a = 128
            // gives 100 + 12927 / 255 = 150.
            auto mix = [a](int sc, int dc) { return dc + (((sc - dc) * a + 127) / 255); };
            const int outA = destAlpha ? std::min(255, a + qAlpha(dv) * (255 - a) / 255) : 255;
            d[x] = qRgba(mix(qRed(sv), qRed(dv)), mix(qGreen(sv), qGreen(dv)), mix(qBlue(sv), qBlue(dv)), outA);
        }
    }
}

void ImgMergeText::ImgMergeBitmap(const QImage& picture)
{
    // Must come before the tiling below: a null picture has zero width and height, and loops
    // stepping by zero would not end.
    if (picture.isNull())
        vbRaise(vb::errInvalidPicture);
    const QSize is = imageSize();
    switch (ImgMergePlacement) {
    case 1: mergeAt(picture, ImgMergeX, ImgMergeY); break;
    case 2:
        // Tiles start at multiples of the picture's size and mergeAt cuts the last ones: an 80x60
        // picture on a 200x100 image takes six merges.
        for (int y = 0; y < is.height(); y += picture.height())
            for (int x = 0; x < is.width(); x += picture.width())
                mergeAt(picture, x, y);
        break;
    case 3: {
        // The stretch comes before the merge, so the transparent colour is compared with the
        // smoothed pixels.
        const QImage stretched = asArgb(picture).scaled(is, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        mergeAt(stretched, 0, 0);
        break;
    }
    // Other placement values centre too. A larger picture gets a negative offset and is cropped on
    // both sides: 150 wide on 100 starts at -25.
    default:
        mergeAt(picture, int(conv::roundHalfEven((is.width() - picture.width()) / 2.0)),
                int(conv::roundHalfEven((is.height() - picture.height()) / 2.0)));
        break;
    }
    imageChanged();
}

void ImgMergeText::ImgMergeFile(const QString& path)
{
    // The checks and the read use one descriptor: the name cannot be swapped for a pipe in between.
    const int fd = outsidefile::openRegular(path, std::numeric_limits<int64_t>::max());
    if (fd < 0)
        vbRaise(vb::errFileNotFound);
    QFile file;
    // The QFile takes over the descriptor and closes it on every way out, including the raises
    // below.
    file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    struct stat st {};
    ::fstat(fd, &st);
    if (st.st_size > kMaxMergeFileBytes)
        vbRaise(vb::errInvalidPicture);
    const qint64 mtime = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    QImage cached;
    {
        // Copying a QImage only shares its pixels, so the lock is held briefly and the copy stays
        // valid if another thread replaces the entry.
        const std::lock_guard<std::mutex> guard(fileCacheLock());
        const FileCache& c = fileCache();
        if (c.path == path && c.size == st.st_size && c.mtimeNs == mtime)
            cached = c.image;
    }
    if (cached.isNull()) {
        QImage img;
        if (cameraformats::roadOfFile(path) != cameraformats::Road::none) {
            // A phone or camera photo: decoded in the decoder process, never here.
            img = sandbox::decodeCameraPicture(path).image;
        } else {
            OutsideImageReader reader(&file);
            reader.setAutoTransform(false);
            // A size known from the header is checked before the pixels are decoded. Not every
            // format reports one, so the decoded picture is checked again below.
            const QSize s = reader.size();
            if (s.isValid())
                imgpixels::checkSize(s.width(), s.height());
            img = reader.read();
        }
        if (img.isNull())
            vbRaise(vb::errInvalidPicture);
        imgpixels::checkSize(img.width(), img.height());
        cached = asArgb(img);
        const std::lock_guard<std::mutex> guard(fileCacheLock());
        // Two threads that miss together both decode, and the later one's entry stays. The picture
        // is stored as 32-bit, so later merges need no conversion.
        fileCache() = FileCache{path, qint64(st.st_size), mtime, cached};
    }
    ImgMergeBitmap(cached);
}

int32_t ImgMergeText::ImgTextWidth(const QString& text) const
{
    return int32_t(std::ceil(textExtent(ImgFont.toQFont(ImgTextAntiAlias), linesOf(text)).width()));
}

int32_t ImgMergeText::ImgTextHeight(const QString& text) const
{
    return int32_t(std::ceil(textExtent(ImgFont.toQFont(ImgTextAntiAlias), linesOf(text)).height()));
}

void ImgMergeText::ImgDrawText(int32_t x, int32_t y, const QString& text)
{
    if (!hasImage())
        vbRaise(vb::errUnexpected, QStringLiteral("No image"));
    const QFont font = ImgFont.toQFont(ImgTextAntiAlias);
    const QStringList lines = linesOf(text);
    const QSizeF ext = textExtent(font, lines);
    const int tw = int(std::ceil(ext.width()));
    const int th = int(std::ceil(ext.height()));
    // Empty text has no width, so the image is left untouched and no change is announced.
    if (tw <= 0 || th <= 0)
        return;
    imgpixels::checkSize(tw, th);
    QImage block(tw, th, QImage::Format_ARGB32);
    // The resolution must be set before the painter is opened: it makes a 12 point font 16 pixels
    // high, as in the measurement.
    block.setDotsPerMeterX(kDotsPerMeter96);
    block.setDotsPerMeterY(kDotsPerMeter96);
    if (ImgTextTransparent)
        block.fill(Qt::transparent);
    else
        block.fill(ole::toQColor(ImgTextBackColor));
    {
        QPainter p(&block);
        p.setRenderHint(QPainter::TextAntialiasing, ImgTextAntiAlias);
        p.setRenderHint(QPainter::Antialiasing, ImgTextAntiAlias);
        p.setFont(font);
        p.setPen(ole::toQColor(ImgTextColor));
        QFontMetricsF fm(font, &block);
        double top = 0;
        for (const QString& l : lines) {
            const double lw = fm.horizontalAdvance(l);
            // Aligns each line inside the block: a 60 wide line in a block of 100 starts at 20
            // when centred and at 40 when ended at the right.
            const double lx = ImgTextAlignment == 1 ? (tw - lw) / 2 : ImgTextAlignment == 2 ? tw - lw : 0;
            // drawText expects the baseline, so the ascent is added to the line's top.
            p.drawText(QPointF(lx, top + fm.ascent()), l);
            top += fm.lineSpacing();
        }
    }
    // Places the block against the anchor. A centred block 101 wide gets -50.5, which the
    // unrotated path rounds to -50 and the rotated path keeps as a fraction.
    const double ox = ImgTextAlignment == 1 ? -tw / 2.0 : ImgTextAlignment == 2 ? -double(tw) : 0.0;
    const double angle = std::fmod(ImgTextAngle, 360.0);
    // Drawn text ignores the merge settings: it is always opaque where it has ink.
    const bool savedKey = ImgMergeTransparent;
    const double savedTransparency = ImgMergeTransparency;
    ImgMergeTransparent = false;
    ImgMergeTransparency = 0;
    // Puts the caller's merge settings back on every exit, also when mergeAt raises.
    struct Restore {
        ImgMergeText* self;
        bool key;
        double t;
        ~Restore()
        {
            self->ImgMergeTransparent = key;
            self->ImgMergeTransparency = t;
        }
    } restore{this, savedKey, savedTransparency};
    if (angle == 0.0) {
        mergeAt(block, int(x + conv::roundHalfEven(ox)), y);
    } else {
        QImage& img = mutablePixels();
        imgpixels::widenTo32(img);
        QPainter p(&img);
        p.setRenderHint(QPainter::SmoothPixmapTransform, ImgTextAntiAlias);
        p.translate(x, y);
        // QPainter turns clockwise for positive angles, hence the minus sign. Translating first
        // makes the anchor the pivot.
        p.rotate(-angle);
        p.drawImage(QPointF(ox, 0), block);
    }
    imageChanged();
}
