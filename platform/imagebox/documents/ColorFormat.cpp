/*
 * Converts a QImage into the raster of a page in one of seven formats, and back. toRaster() checks
 * the code and picks a builder; all of them start from flattenedRgb(), so transparency has become
 * white before colours are reduced. Packed rows put the left pixel in the high bits, two pixels to
 * a byte at 4 bits and eight at 1 bit, where a set bit is black. toImage() reads the same layout,
 * so a change to the packing must be made on both sides.
 */
#include "platform/imagebox/documents/ColorFormat.h"
#include "core/VbError.h"
#include <FreeImage.h>
#include <QPainter>
#include <memory>
#include <vector>

namespace {

// An image with alpha is painted over white, so a fully transparent pixel ends as 255, 255, 255;
// one without alpha only changes its format.
QImage flattenedRgb(const QImage& image)
{
    if (image.hasAlphaChannel()) {
        QImage out(image.size(), QImage::Format_RGB888);
        out.fill(Qt::white);
        QPainter p(&out);
        p.drawImage(0, 0, image);
        return out;
    }
    return image.convertToFormat(QImage::Format_RGB888);
}

QImage grayscale(const QImage& image) { return flattenedRgb(image).convertToFormat(QImage::Format_Grayscale8); }

PageRaster quantised(const QImage& image, int colours)
{
    const QImage bgr = flattenedRgb(image).convertToFormat(QImage::Format_BGR888);
    // FreeImage makes its own copy of the pixels, so the const_cast only satisfies the signature.
    // The closing TRUE says that the source rows run from the top down.
    std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)> dib(
        FreeImage_ConvertFromRawBits(const_cast<BYTE*>(bgr.constBits()), bgr.width(), bgr.height(),
                                     int(bgr.bytesPerLine()), 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                     FI_RGBA_BLUE_MASK, TRUE),
        &FreeImage_Unload);
    if (!dib)
        throw VbError(vb::errOutOfMemory);
    // The quantiser gives one index byte per pixel even for 16 colours; the 4-bit packing is done
    // below.
    std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)> q(
        FreeImage_ColorQuantizeEx(dib.get(), FIQ_WUQUANT, colours, 0, nullptr), &FreeImage_Unload);
    if (!q)
        throw VbError(vb::errUnexpected, QStringLiteral("The colour quantiser failed."));
    PageRaster r;
    const int bits = colours <= 16 ? 4 : 8;
    r.allocate(PageRaster::Palette, bgr.width(), bgr.height(), bits);
    const RGBQUAD* pal = FreeImage_GetPalette(q.get());
    const int entries = int(FreeImage_GetColorsUsed(q.get()));
    for (int i = 0; i < std::min(entries, colours); ++i)
        r.palette.append(qRgb(pal[i].rgbRed, pal[i].rgbGreen, pal[i].rgbBlue));
    // The palette is filled up with black to its full 16 or 256 entries: 5 colours at 4 bits get
    // 11 more, so the length follows from the bit depth alone.
    while (r.palette.size() < (1 << bits))
        r.palette.append(qRgb(0, 0, 0));
    const int h = r.height;
    for (int y = 0; y < h; ++y) {
        const BYTE* src = FreeImage_GetScanLine(q.get(), h - 1 - y);  // FreeImage stores bottom-up
        uchar* dst = r.row(y);
        if (bits == 8) {
            memcpy(dst, src, size_t(r.width));
        } else {
            // Even columns go to the high half of the byte, odd ones to the low half: indices 3
            // and 10 become 0x3A. The OR needs rows that start at zero.
            for (int x = 0; x < r.width; ++x)
                dst[x / 2] |= uchar((src[x] & 0x0F) << ((x & 1) ? 0 : 4));
        }
    }
    return r;
}

PageRaster gray(const QImage& image, int bits)
{
    const QImage g = grayscale(image);
    PageRaster r;
    r.allocate(PageRaster::Gray, g.width(), g.height(), bits);
    for (int y = 0; y < r.height; ++y) {
        const uchar* src = g.constScanLine(y);
        uchar* dst = r.row(y);
        if (bits == 8) {
            memcpy(dst, src, size_t(r.width));
        } else {
            // Scales 0..255 to 0..15, rounding to the nearest: 128 gives (1920 + 127) / 255 = 8,
            // and 255 gives 15.
            for (int x = 0; x < r.width; ++x)
                dst[x / 2] |= uchar(((src[x] * 15 + 127) / 255) << ((x & 1) ? 0 : 4));
        }
    }
    return r;
}

// Black pixels set their bit and white ones leave it clear. Without dithering the error rows stay
// zero and the plain luminance is compared with 128.
PageRaster bilevel(const QImage& image, bool dither)
{
    const QImage g = grayscale(image);
    PageRaster r;
    r.allocate(PageRaster::Bilevel, g.width(), g.height(), 1);
    const int w = r.width;
    // Error diffusion keeps two rows of accumulated error (current and next), in 1/16 units.
    std::vector<int> cur(size_t(w) + 2, 0), next(size_t(w) + 2, 0);
    for (int y = 0; y < r.height; ++y) {
        const uchar* src = g.constScanLine(y);
        uchar* dst = r.row(y);
        // After the swap this row still holds the errors of a finished line, so it is cleared
        // before it collects new ones.
        std::fill(next.begin(), next.end(), 0);
        for (int x = 0; x < w; ++x) {
            // Pixel x finds its error at index x + 1, so the share for the pixel below left needs
            // no edge test at x = 0, and the two spare entries take what falls off the right. A
            // luminance of 100 becomes black with error 100; its right neighbour receives 700 / 16
            // = 43, so another 100 there counts as 143 and turns white.
            int v = src[x];
            if (dither)
                v = std::clamp(v + cur[size_t(x) + 1] / 16, 0, 255);
            const bool black = v < 128;
            if (black)
                dst[x / 8] |= uchar(0x80 >> (x & 7));
            if (dither) {
                // The weights 7, 3, 5 and 1 add up to 16, matching the division when the error is
                // read.
                const int err = v - (black ? 0 : 255);
                cur[size_t(x) + 2] += err * 7;
                next[size_t(x)] += err * 3;
                next[size_t(x) + 1] += err * 5;
                next[size_t(x) + 2] += err * 1;
            }
        }
        std::swap(cur, next);
    }
    return r;
}

}  // namespace

namespace colorformat {

PageRaster toRaster(const QImage& image, int colorFormat, bool bilevelPage)
{
    if (colorFormat < 0 || colorFormat >= kFormatCount)
        vbRaise(vb::errInvalidPropertyValue);
    if (image.isNull())
        vbRaise(vb::errUnexpected, QStringLiteral("The control holds no image."));
    if (bilevelPage && colorFormat < 5)
        colorFormat = 6;
    switch (colorFormat) {
    case 1: return quantised(image, 256);
    case 2: return gray(image, 8);
    case 3: return quantised(image, 16);
    case 4: return gray(image, 4);
    case 5: return bilevel(image, true);
    case 6: return bilevel(image, false);
    default: {
        const QImage rgb = flattenedRgb(image);
        PageRaster r;
        r.shape(PageRaster::Rgb, rgb.width(), rgb.height(), 8);
        // Every byte is written below: no zero fill first.
        r.data = QByteArray(qsizetype(r.bytesPerRow) * r.height, Qt::Uninitialized);
        for (int y = 0; y < r.height; ++y)
            memcpy(r.row(y), rgb.constScanLine(y), size_t(r.bytesPerRow));
        return r;
    }
    }
}

PageRaster rasterView(const QImage& image, int colorFormat, QImage& keep)
{
    // Other formats need a new raster anyway, and a null image goes on to toRaster() for its
    // error; keep is left untouched in both cases.
    if (colorFormat != 0 || image.isNull())
        return toRaster(image, colorFormat);
    keep = flattenedRgb(image);
    // QImage usually pads rows to four bytes: a width of 100 gives 300 bytes and is packed, while
    // 101 needs 303, is stored as 304 and has to be copied row by row.
    const qsizetype rowBytes = qsizetype(keep.width()) * 3;
    if (keep.bytesPerLine() != rowBytes)
        return toRaster(keep, 0);
    PageRaster r;
    r.shape(PageRaster::Rgb, keep.width(), keep.height(), 8);
    r.data = QByteArray::fromRawData(reinterpret_cast<const char*>(keep.constBits()), rowBytes * keep.height());
    return r;
}

QImage toImage(const PageRaster& r)
{
    QImage out(r.width, r.height, QImage::Format_RGB32);
    for (int y = 0; y < r.height; ++y) {
        const uchar* src = r.row(y);
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < r.width; ++x) {
            switch (r.kind) {
            case PageRaster::Rgb: dst[x] = qRgb(src[3 * x], src[3 * x + 1], src[3 * x + 2]); break;
            case PageRaster::Gray: {
                // Multiplying by 17 spreads 16 levels over the full range: 8 becomes 136 and 15
                // becomes 255.
                const int v = r.bits == 8 ? src[x] : ((src[x / 2] >> ((x & 1) ? 0 : 4)) & 0x0F) * 17;
                dst[x] = qRgb(v, v, v);
                break;
            }
            case PageRaster::Palette: {
                const int i = r.bits == 8 ? src[x] : ((src[x / 2] >> ((x & 1) ? 0 : 4)) & 0x0F);
                // value() gives 0 for an index beyond the palette instead of reading outside it.
                dst[x] = r.palette.value(i);
                break;
            }
            case PageRaster::Bilevel:
                dst[x] = (src[x / 8] & (0x80 >> (x & 7))) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
                break;
            }
        }
    }
    return out;
}

}  // namespace colorformat
