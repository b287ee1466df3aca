/*
 * Finds how far the lines of text on a page are tilted and resamples the page to level them.
 * straightenPage joins the two halves: measureSkew works on a bilevel copy and yields an angle,
 * and turnedPage applies that angle to the page itself. Turning copies the pixels into a Leptonica
 * image of a suitable depth, rotates it and copies the result into a new QImage, while pages with
 * deeper samples go through QPainter. When Leptonica fails, the measurement comes back unreliable
 * or the page comes back unchanged.
 */
#include "sources/acquisition/Deskew.h"
#include <QPainter>
#include <leptonica/allheaders.h>
#include <cmath>
#include <memory>
#include <mutex>

namespace {
// A page skewed by 6 degrees lies inside this sweep, so it can be measured as 6 and then left
// alone for exceeding the default bound of 5.
constexpr double kSweepDegrees = 7.0;  // wider than the bound, so a steeper page shows at the sweep's end
constexpr double kPi = 3.14159265358979323846;

struct PixDeleter {
    // pixDestroy takes the address of the pointer in order to clear it; here it clears the local
    // copy.
    void operator()(PIX* p) const { pixDestroy(&p); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;

// Leptonica reports refusals on stderr; the callers test its results instead.
void quietLeptonica()
{
    // The severity is global to Leptonica, so one call serves all later pages, whichever thread
    // comes first.
    static std::once_flag once;
    std::call_once(once, [] { setMsgSeverity(L_SEVERITY_NONE); });
}

bool isDark(QRgb c) { return qGray(c) < 128; }

PixPtr greyPix(const QImage& page)
{
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    PixPtr pix(pixCreate(grey.width(), grey.height(), 8));
    if (!pix)
        return nullptr;
    l_uint32* data = pixGetData(pix.get());
    // wpl counts 32-bit words in a row, so rows are stepped in words and not bytes. SET_DATA_BYTE
    // finds the byte's place within its word for the machine's byte order; copying a row with
    // memcpy would swap pixels on a little-endian machine.
    const int wpl = pixGetWpl(pix.get());
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* src = grey.constScanLine(y);
        l_uint32* line = data + qsizetype(y) * wpl;
        for (int x = 0; x < grey.width(); ++x)
            SET_DATA_BYTE(line, x, src[x]);
    }
    return pix;
}

// Expects Format_RGB888, three bytes a pixel in the order red, green, blue; the 3 * x indexing
// would misread another format.
PixPtr colourPix(const QImage& rgb)
{
    PixPtr pix(pixCreate(rgb.width(), rgb.height(), 32));
    if (!pix)
        return nullptr;
    l_uint32* data = pixGetData(pix.get());
    const int wpl = pixGetWpl(pix.get());
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* src = rgb.constScanLine(y);
        l_uint32* line = data + qsizetype(y) * wpl;
        for (int x = 0; x < rgb.width(); ++x)
            composeRGBPixel(src[3 * x], src[3 * x + 1], src[3 * x + 2], line + x);
    }
    return pix;
}

PixPtr bilevelPix(const QImage& mono)
{
    PixPtr pix(pixCreate(mono.width(), mono.height(), 1));
    if (!pix)
        return nullptr;
    const QList<QRgb> table = mono.colorTable();
    // A set bit is black to Leptonica, while a QImage index means whatever its colour table says.
    // With the table black, white it is index 0 that sets the bit; with white, black it is index
    // 1. An index without a table entry counts as light.
    const bool darkIndex[2] = {table.size() > 0 && isDark(table[0]), table.size() > 1 && isDark(table[1])};
    l_uint32* data = pixGetData(pix.get());
    const int wpl = pixGetWpl(pix.get());
    for (int y = 0; y < mono.height(); ++y) {
        l_uint32* line = data + qsizetype(y) * wpl;
        for (int x = 0; x < mono.width(); ++x)
            if (darkIndex[mono.pixelIndex(x, y) & 1])
                SET_DATA_BIT(line, x);
    }
    return pix;
}

// Qt's painter for the pages Leptonica has no depth for (16 bits a sample).
QImage turnedByPainter(const QImage& page, double degrees)
{
    const QImage::Format paintable = page.depth() > 32 ? QImage::Format_RGBA64 : QImage::Format_RGB32;
    QImage out(page.size(), paintable);
    out.setDotsPerMeterX(page.dotsPerMeterX());
    out.setDotsPerMeterY(page.dotsPerMeterY());
    out.fill(Qt::white);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The painter applies the last transform first: the page's centre moves to the origin, the
    // page turns there, and the centre moves back.
    p.translate(page.width() / 2.0, page.height() / 2.0);
    p.rotate(degrees);
    p.translate(-page.width() / 2.0, -page.height() / 2.0);
    p.drawImage(QPoint(0, 0), page);
    p.end();
    return out.convertToFormat(page.format());
}
}

SkewMeasurement measureSkew(const QImage& page)
{
    // The early returns below hand back these defaults, angle 0 and not reliable, so
    // straightenPage leaves such a page alone.
    SkewMeasurement m;
    if (page.isNull() || page.width() < 16 || page.height() < 16)
        return m;
    quietLeptonica();
    PixPtr grey = greyPix(page);
    PixPtr bilevel(grey ? pixConvertTo1(grey.get(), 128) : nullptr);
    if (!bilevel)
        return m;
    l_float32 angle = 0, confidence = 0;
    // The sweep looks at a copy reduced 4 times, in steps of 1 degree to either side; the search
    // then refines on a copy reduced 2 times, down to 0.01 degree. A result other than 0 means
    // failure, and the angle is not used.
    if (pixFindSkewSweepAndSearch(bilevel.get(), &angle, &confidence, 4, 2, l_float32(kSweepDegrees), 1.0f, 0.01f) != 0)
        return m;
    if (!std::isfinite(angle) || !std::isfinite(confidence))
        return m;
    m.angle = angle;
    m.confidence = confidence;
    m.reliable = confidence >= kMinSkewConfidence;
    return m;
}

QImage turnedPage(const QImage& page, double degrees)
{
    if (page.isNull())
        return page;
    quietLeptonica();
    // pixRotate takes radians and turns clockwise for a positive angle, the same sense as the
    // measured angle, so the sign stays.
    const double radians = degrees * kPi / 180.0;
    const QImage::Format format = page.format();
    if (page.depth() > 32 || format == QImage::Format_Grayscale16)
        return turnedByPainter(page, degrees);
    QImage out;
    if (page.depth() == 1) {
        PixPtr pix = bilevelPix(page);
        // Shearing moves pixels without blending them, as one bit a pixel could not hold a blend.
        // The two zeros keep Leptonica from enlarging the image, so the copy below can rely on the
        // page's own size.
        PixPtr turned(pix ? pixRotate(pix.get(), l_float32(radians), L_ROTATE_SHEAR, L_BRING_IN_WHITE, 0, 0) : nullptr);
        if (!turned)
            return page;
        out = QImage(page.size(), QImage::Format_Mono);
        // Index 0 is white and 1 black, matching Leptonica's bits, so only set bits need copying
        // after the fill with 0.
        out.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        out.fill(0);
        const l_uint32* data = pixGetData(turned.get());
        const int wpl = pixGetWpl(turned.get());
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                if (GET_DATA_BIT(data + qsizetype(y) * wpl, x))
                    out.setPixel(x, y, 1);
    } else if (format == QImage::Format_Grayscale8) {
        // Area mapping blends neighbouring pixels, which keeps the edges of grey letters smooth.
        PixPtr pix = greyPix(page);
        PixPtr turned(pix ? pixRotate(pix.get(), l_float32(radians), L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0)
                          : nullptr);
        if (!turned)
            return page;
        out = QImage(page.size(), QImage::Format_Grayscale8);
        const l_uint32* data = pixGetData(turned.get());
        const int wpl = pixGetWpl(turned.get());
        for (int y = 0; y < out.height(); ++y) {
            uchar* dst = out.scanLine(y);
            for (int x = 0; x < out.width(); ++x)
                dst[x] = uchar(GET_DATA_BYTE(data + qsizetype(y) * wpl, x));
        }
    } else {
        const QImage rgb = page.convertToFormat(QImage::Format_RGB888);
        PixPtr pix = colourPix(rgb);
        PixPtr turned(pix ? pixRotate(pix.get(), l_float32(radians), L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0)
                          : nullptr);
        if (!turned)
            return page;
        out = QImage(page.size(), QImage::Format_RGB888);
        const l_uint32* data = pixGetData(turned.get());
        const int wpl = pixGetWpl(turned.get());
        for (int y = 0; y < out.height(); ++y) {
            uchar* dst = out.scanLine(y);
            for (int x = 0; x < out.width(); ++x) {
                l_int32 r, g, b;
                extractRGBValues(data[qsizetype(y) * wpl + x], &r, &g, &b);
                dst[3 * x] = uchar(r);
                dst[3 * x + 1] = uchar(g);
                dst[3 * x + 2] = uchar(b);
            }
        }
        if (out.format() != format)
            out = out.convertToFormat(format);
    }
    // A new QImage starts with a default resolution; without these two lines the page would change
    // its physical size.
    out.setDotsPerMeterX(page.dotsPerMeterX());
    out.setDotsPerMeterY(page.dotsPerMeterY());
    return out;
}

double straightenPage(QImage& page, double maxDegrees)
{
    const SkewMeasurement m = measureSkew(page);
    // With the default bound, a reliable 0.05 or 6 degrees leaves the page untouched, and 1.5
    // turns it.
    if (!m.reliable || std::abs(m.angle) < kMinStraightenDegrees || std::abs(m.angle) > maxDegrees)
        return 0;
    page = turnedPage(page, m.angle);
    return m.angle;
}
