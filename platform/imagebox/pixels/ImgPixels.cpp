/*
 * Edits the current image for the control's picture commands. A pixel operation fetches the
 * writable 32-bit image through work(), changes it or moves in a finished replacement, then calls
 * imageChanged(). Mirrors, exact quarter turns and rectangular crops are first offered to
 * deferTurnStep(); when it accepts, the pixels are not touched here. The marked region in m_sel
 * and m_selShape is set by the select methods and markByMouse(), and read by red-eye correction
 * and ImgCropToSelection().
 */
#include "platform/imagebox/pixels/ImgPixels.h"
#include "platform/imagebox/view/ImgView.h"
#include "core/Conversions.h"
#include "core/OleColor.h"
#include "core/VbError.h"
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace imgpixels {
void checkSize(int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0)
        vbRaise(vb::errInvalidPropertyValue);
    // The sides are tested before the product, so the 64-bit multiplication only sees values up to
    // kMaxPixels.
    if (width > kMaxPixels || height > kMaxPixels || width * height > kMaxPixels)
        vbRaise(vb::errOutOfMemory);
}

void widenTo32(QImage& img) { pendingturn::widenTo32(img); }
}

namespace {
QImage blankLike(const QImage& src, int w, int h, uint32_t oleFill)
{
    imgpixels::checkSize(w, h);
    // The canvas takes the format of src, so callers can copy rows into it byte for byte.
    QImage out(w, h, src.format());
    if (out.isNull())
        vbRaise(vb::errOutOfMemory);
    out.setDotsPerMeterX(src.dotsPerMeterX());
    out.setDotsPerMeterY(src.dotsPerMeterY());
    QColor c = ole::toQColor(oleFill);
    c.setAlpha(255);
    out.fill(c);
    return out;
}

// Box average of radius r along rows (horizontal) of 4-byte pixels, edges clamped.
void boxRows(QImage& img, int r)
{
    const int w = img.width();
    const int h = img.height();
    // The unchanged row is kept aside, because the window still subtracts values on the left after
    // row has been overwritten there.
    std::vector<uint8_t> line(size_t(w) * 4);
    const int n = 2 * r + 1;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = img.scanLine(y);
        std::memcpy(line.data(), row, line.size());
        for (int c = 0; c < 4; ++c) {
            int sum = 0;
            for (int k = -r; k <= r; ++k)
                sum += line[size_t(std::clamp(k, 0, w - 1)) * 4 + c];
            // Each step adds the pixel entering on the right and drops the one leaving on the
            // left, so the cost does not grow with r. For r = 1 and values 10, 20, 60 the sums are
            // 40, 90, 140 and the rounded results 13, 30, 47.
            for (int x = 0; x < w; ++x) {
                row[size_t(x) * 4 + c] = uint8_t((sum + n / 2) / n);
                const int add = std::min(x + r + 1, w - 1);
                const int sub = std::max(x - r, 0);
                sum += line[size_t(add) * 4 + c] - line[size_t(sub) * 4 + c];
            }
        }
    }
}

// Box average of radius r along columns, walking the rows in order with running column sums.
void boxColumns(QImage& img, int r)
{
    const int w = img.width();
    const int h = img.height();
    const size_t bpl = size_t(w) * 4;
    // Rows above y are already blurred in img but still have to leave the sums with their old
    // values, so the source is a deep copy.
    const QImage src = img.copy();
    std::vector<int> sum(bpl, 0);
    const int n = 2 * r + 1;
    auto srcRow = [&](int y) { return src.constScanLine(std::clamp(y, 0, h - 1)); };
    for (int k = -r; k <= r; ++k) {
        const uint8_t* s = srcRow(k);
        for (size_t i = 0; i < bpl; ++i)
            sum[i] += s[i];
    }
    for (int y = 0; y < h; ++y) {
        uint8_t* d = img.scanLine(y);
        for (size_t i = 0; i < bpl; ++i)
            d[i] = uint8_t((sum[i] + n / 2) / n);
        const uint8_t* add = srcRow(y + r + 1);
        const uint8_t* sub = srcRow(y - r);
        for (size_t i = 0; i < bpl; ++i)
            sum[i] += add[i] - sub[i];
    }
}

// The [1 2 1] / 4 kernel in both directions: the light softening that sharpening subtracts.
QImage soft3x3(const QImage& src)
{
    const int w = src.width();
    const int h = src.height();
    QImage tmp(w, h, src.format());
    if (tmp.isNull())
        vbRaise(vb::errOutOfMemory);
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = src.constScanLine(y);
        uint8_t* d = tmp.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const int xl = x > 0 ? x - 1 : 0;
            const int xr = x < w - 1 ? x + 1 : w - 1;
            // Adding 2 before the shift rounds to nearest: 0, 101, 0 gives (202 + 2) >> 2 = 51.
            for (int c = 0; c < 4; ++c)
                d[x * 4 + c] = uint8_t((s[xl * 4 + c] + 2 * s[x * 4 + c] + s[xr * 4 + c] + 2) >> 2);
        }
    }
    QImage out(w, h, src.format());
    if (out.isNull())
        vbRaise(vb::errOutOfMemory);
    const size_t bpl = size_t(w) * 4;
    for (int y = 0; y < h; ++y) {
        const uint8_t* a = tmp.constScanLine(y > 0 ? y - 1 : 0);
        const uint8_t* b = tmp.constScanLine(y);
        const uint8_t* c = tmp.constScanLine(y < h - 1 ? y + 1 : h - 1);
        uint8_t* d = out.scanLine(y);
        for (size_t i = 0; i < bpl; ++i)
            d[i] = uint8_t((a[i] + 2 * b[i] + c[i] + 2) >> 2);
    }
    return out;
}

// Applies a table to the chosen colour channels of 32-bit pixels (0xAARRGGBB in memory order B G R A).
void applyTable(QImage& img, const uint8_t* table, bool red, bool green, bool blue)
{
    // Channels that are not chosen go through an identity table, so the pixel loop treats all
    // three alike.
    uint8_t id[256];
    for (int i = 0; i < 256; ++i)
        id[i] = uint8_t(i);
    const uint8_t* tr = red ? table : id;
    const uint8_t* tg = green ? table : id;
    const uint8_t* tb = blue ? table : id;
    for (int y = 0; y < img.height(); ++y) {
        QRgb* p = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb v = p[x];
            p[x] = qRgba(tr[qRed(v)], tg[qGreen(v)], tb[qBlue(v)], qAlpha(v));
        }
    }
}

// Tests the pixel's centre in units of the half axes, so r must not be empty. In a 4 x 4 rectangle
// at (0, 0), pixel (0, 0) gives 1.125 and is outside, while pixel (1, 0) gives 0.625 and is
// inside.
bool insideEllipse(const QRect& r, int x, int y)
{
    const double rx = r.width() / 2.0;
    const double ry = r.height() / 2.0;
    const double dx = (x + 0.5 - r.left() - rx) / rx;
    const double dy = (y + 0.5 - r.top() - ry) / ry;
    return dx * dx + dy * dy <= 1.0;
}

// Rectangle from two corners given as left, top, right (exclusive), bottom (exclusive), sorted.
QRect regionOf(int32_t l, int32_t t, int32_t r, int32_t b)
{
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    // Point plus size keeps right and bottom exclusive: the corners 10, 8, 2, 3 become 8 x 5 at
    // (2, 3), covering columns 2 to 9.
    return QRect(QPoint(l, t), QSize(r - l, b - t));
}
}

uint32_t ImgPixels::backColor() const
{
    // The joined control keeps the colour in the core family's ImgBackColor.
    if (const auto* view = dynamic_cast<const ImgView*>(static_cast<const ImageState*>(this)))
        return view->ImgBackColor;
    return 0xFFFFFFu;
}

QImage& ImgPixels::work()
{
    if (!hasImage())
        vbRaise(vb::errUnexpected, QStringLiteral("No image"));
    QImage& img = mutablePixels();
    imgpixels::widenTo32(img);
    return img;
}

void ImgPixels::ImgFlip(int direction)
{
    // A JPEG not decoded yet keeps its blocks: the mirror waits with it (see PendingTurn.h).
    if (deferTurnStep(PendingTurnStep::mirror(direction == 0))) {
        imageChanged();
        return;
    }
    QImage& img = work();
    // Every direction other than 0 mirrors top to bottom.
    img.mirror(direction == 0, direction != 0);
    imageChanged();
}

void ImgPixels::ImgRotate(float degrees)
{
    const double a = std::fmod(double(degrees), 360.0);
    const double quarter = a / 90.0;
    const bool exact = std::fabs(quarter - std::round(quarter)) < 1e-9;
    if (exact && deferTurnStep(PendingTurnStep::turn(int(std::lround(quarter))))) {
        imageChanged();
        return;
    }
    QImage& img = work();
    if (exact) {
        // The remainder of a negative number is negative in C++, so 4 is added: -1 becomes 3, and
        // three quarters counter-clockwise equal one clockwise.
        const int k = ((int(std::lround(quarter)) % 4) + 4) % 4;
        if (k != 0)
            img = img.transformed(QTransform().rotate(-90.0 * k));
        imageChanged();
        return;
    }
    const double rad = a * M_PI / 180.0;
    // Absolute values give the box around the turned image in every quadrant: 200 x 100 at 30
    // degrees needs 173.2 + 50, rounded to 223, by 100 + 86.6, rounded to 187.
    const double c = std::fabs(std::cos(rad));
    const double s = std::fabs(std::sin(rad));
    const int w = int(conv::roundHalfEven(img.width() * c + img.height() * s));
    const int h = int(conv::roundHalfEven(img.width() * s + img.height() * c));
    QImage out = blankLike(img, w, h, backColor());
    {
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform, ImgRotateResample);
        p.setRenderHint(QPainter::Antialiasing, ImgRotateResample);
        // Moving the origin to the canvas centre before turning makes the image, drawn centred on
        // the origin, rotate about its own middle.
        p.translate(w / 2.0, h / 2.0);
        p.rotate(-a);  // Qt turns clockwise on a y-down surface
        p.drawImage(QPointF(-img.width() / 2.0, -img.height() / 2.0), img);
    }
    img = std::move(out);
    imageChanged();
}

void ImgPixels::ImgResize(int32_t width, int32_t height)
{
    imgpixels::checkSize(width, height);
    QImage& img = work();
    // Nothing changes, so imageChanged() is not called.
    if (img.width() == width && img.height() == height)
        return;
    QImage out = img.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (out.isNull())
        vbRaise(vb::errOutOfMemory);
    img = std::move(out);
    imageChanged();
}

void ImgPixels::ImgResizePixels(int32_t width, int32_t height) { ImgResize(width, height); }

void ImgPixels::ImgScale(float percent)
{
    // Written as a negation so that NaN is refused too.
    if (!(percent > 0))
        vbRaise(vb::errInvalidPropertyValue);
    const QSize s = imageSize();
    const double w = conv::roundHalfEven(s.width() * double(percent) / 100.0);
    const double h = conv::roundHalfEven(s.height() * double(percent) / 100.0);
    // The limit is tested while the values are still doubles, because converting one beyond the
    // int32_t range is undefined.
    if (w > double(imgpixels::kMaxPixels) || h > double(imgpixels::kMaxPixels))
        vbRaise(vb::errOutOfMemory);
    // A side that rounds to 0, such as 40 pixels at 1 percent, is refused by ImgResize.
    ImgResize(int32_t(w), int32_t(h));
}

void ImgPixels::ImgBlur(int32_t amount)
{
    QImage& img = work();
    // This is the radius of one pass; two passes reach 2 * r pixels, with weights 1 2 3 2 1 over 9
    // for r = 1.
    const int r = std::clamp(amount, 1, 10);
    // Two box passes per direction: a triangle filter, close to a Gaussian.
    boxRows(img, r);
    boxRows(img, r);
    boxColumns(img, r);
    boxColumns(img, r);
    imageChanged();
}

void ImgPixels::ImgSharpen(int32_t amount)
{
    QImage& img = work();
    const int k = std::clamp(amount, 1, 10) * 64;  // strength in 1/256: amount 4 adds the full difference
    const QImage soft = soft3x3(img);
    const size_t bpl = size_t(img.width()) * 4;
    for (int y = 0; y < img.height(); ++y) {
        uint8_t* d = img.scanLine(y);
        const uint8_t* s = soft.constScanLine(y);
        for (size_t i = 0; i < bpl; ++i) {
            if ((i & 3) == 3)
                continue;  // alpha stays
            // For 120 against a soft 100, amount 1 gives 120 + (20 * 64 >> 8) = 125 and amount 4
            // gives 140; the clamp catches overshoot at strong edges.
            const int v = d[i] + (((d[i] - s[i]) * k) >> 8);
            d[i] = uint8_t(std::clamp(v, 0, 255));
        }
    }
    imageChanged();
}

void ImgPixels::ImgContrast(int32_t amount, bool red, bool green, bool blue)
{
    QImage& img = work();
    // The factor runs from 0 to 2 and stretches the distance from 127.5: amount 75 gives 1.5 and
    // takes 200 to 236, amount 0 takes every value to 128.
    const double f = std::clamp(amount, 0, 100) / 50.0;
    uint8_t t[256];
    for (int i = 0; i < 256; ++i)
        t[i] = uint8_t(std::clamp(int(std::lround((i - 127.5) * f + 127.5)), 0, 255));
    applyTable(img, t, red, green, blue);
    imageChanged();
}

void ImgPixels::ImgBrightness(int32_t amount, bool red, bool green, bool blue)
{
    QImage& img = work();
    // Multiplying before dividing keeps the steps fine: amount 60 gives 10 * 255 / 50 = 51, and
    // the ends give -255 and 255.
    const int offset = (std::clamp(amount, 0, 100) - 50) * 255 / 50;
    uint8_t t[256];
    for (int i = 0; i < 256; ++i)
        t[i] = uint8_t(std::clamp(i + offset, 0, 255));
    applyTable(img, t, red, green, blue);
    imageChanged();
}

void ImgPixels::ImgNegative()
{
    QImage& img = work();
    img.invertPixels(QImage::InvertRgb);
    imageChanged();
}

void ImgPixels::ImgRedEyeCorrect()
{
    QImage& img = work();
    const QRect area = m_selShape == NoSelection ? img.rect() : (m_sel & img.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRgb* p = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            // The ellipse is measured on the whole of m_sel, not on the clipped area, so its shape
            // holds when part of it lies outside the image.
            if (m_selShape == EllipseSelection && !insideEllipse(m_sel, x, y))
                continue;
            const QRgb v = p[x];
            const int g = qGreen(v);
            const int b = qBlue(v);
            // The pixel 200, 60, 60 passes (400 > 220) and its red drops to 60, while 100, 80, 80
            // stays (200 < 280).
            if (qRed(v) > 50 && qRed(v) * 2 > (g + b) * 3 / 2 + 40)
                p[x] = qRgba((g + b) / 2, g, b, qAlpha(v));
        }
    }
    imageChanged();
}

void ImgPixels::ImgCropRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // The differences are taken in 64 bits so that extreme coordinates cannot overflow before
    // checkSize judges them.
    const int64_t w = int64_t(right) - left;
    const int64_t h = int64_t(bottom) - top;
    imgpixels::checkSize(w, h);
    const QRect target(QPoint(left, top), QSize(int(w), int(h)));
    if (deferTurnStep(PendingTurnStep::crop(target))) {
        imageChanged();
        return;
    }
    QImage& img = work();
    QImage out = blankLike(img, int(w), int(h), backColor());
    // Only the overlap is copied; a crop wholly outside the image is all back colour. With left =
    // -10 the image's column 0 lands in column 10 of the result.
    const QRect common = target & img.rect();
    if (!common.isEmpty()) {
        const size_t bytes = size_t(common.width()) * 4;
        for (int y = common.top(); y <= common.bottom(); ++y)
            std::memcpy(out.scanLine(y - top) + size_t(common.left() - left) * 4,
                        img.constScanLine(y) + size_t(common.left()) * 4, bytes);
    }
    img = std::move(out);
    imageChanged();
}

void ImgPixels::ImgSelectRectangle(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    m_sel = regionOf(left, top, right, bottom);
    m_selShape = RectangleSelection;
}

void ImgPixels::ImgSelectEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    m_sel = regionOf(left, top, right, bottom);
    m_selShape = EllipseSelection;
}

void ImgPixels::ImgClearSelection()
{
    m_sel = QRect();
    m_selShape = NoSelection;
    // This also disarms mouse marking, so markByMouse() does nothing until a shape is armed again.
    m_mouseShape = NoSelection;
}

void ImgPixels::markByMouse(QPoint a, QPoint b)
{
    if (m_mouseShape == NoSelection)
        return;
    // Points sharing an x or y give an empty region, which ImgCropToSelection refuses.
    m_sel = regionOf(a.x(), a.y(), b.x(), b.y());
    m_selShape = m_mouseShape;
}

void ImgPixels::ImgCropToSelection()
{
    if (m_selShape == NoSelection || m_sel.isEmpty())
        vbRaise(vb::errInvalidProcedureCall, QStringLiteral("No region is marked"));
    // Only a rectangle can wait as a crop step, since an ellipse needs its outside filled. A
    // region that misses the image goes on to the error below.
    if (m_selShape == RectangleSelection) {
        const QRect kept = m_sel & QRect(QPoint(0, 0), imageSize());
        if (!kept.isEmpty() && deferTurnStep(PendingTurnStep::crop(kept))) {
            m_sel = QRect();
            m_selShape = NoSelection;
            imageChanged();
            return;
        }
    }
    QImage& img = work();
    const QRect r = m_sel & img.rect();
    if (r.isEmpty())
        vbRaise(vb::errInvalidProcedureCall, QStringLiteral("The marked region lies outside the image"));
    QImage out = img.copy(r);
    if (out.isNull())
        vbRaise(vb::errOutOfMemory);
    if (m_selShape == EllipseSelection) {
        const QRgb fill = ole::toQColor(backColor()).rgb();
        for (int y = 0; y < out.height(); ++y) {
            QRgb* p = reinterpret_cast<QRgb*>(out.scanLine(y));
            // The loop counts from the corner of the cut piece, so r's corner is added to get back
            // to the coordinates of m_sel.
            for (int x = 0; x < out.width(); ++x)
                if (!insideEllipse(m_sel, x + r.left(), y + r.top()))
                    p[x] = fill;
        }
    }
    img = std::move(out);
    // The mark is cleared only after success: when a check above raises, it stays.
    m_sel = QRect();
    m_selShape = NoSelection;
    imageChanged();
}
