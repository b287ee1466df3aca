/*
 * Reads and writes image files for the imaging control through libtiff, FreeImage and Qt. TIFF
 * pages are decoded here by libtiff, while FreeImage's reading is handed to the sandbox and only
 * its writing happens in this process. Sizes taken from a TIFF header pass fitsAllocationLimit
 * before pixels are allocated. The writers take whatever path they are given; writeReplacing
 * supplies a temporary one and swaps it in when the writer succeeds.
 */
#include "platform/imagebox/view/ImageCodecs.h"
#include "core/FileReplace.h"
#include "core/RollbackJournal.h"
#include "core/VbError.h"
#include "platform/sandbox/DecoderSandbox.h"
#include <FreeImage.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <tiffio.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace imgcodecs {
namespace {

void silenceFreeImage()
{
    // The message handler belongs to the whole library, so it is set a single time even when
    // several threads arrive together.
    static std::once_flag once;
    std::call_once(once, [] { FreeImage_SetOutputMessage([](FREE_IMAGE_FORMAT, const char*) {}); });
}

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

int quietTiffHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// libtiff prints every warning and error to stderr; these handles keep quiet and we report ourselves.
TIFF* openTiff(const QString& path, const char* mode)
{
    // A document that an interrupted insertion left is put back before anything reads it.
    rollbackjournal::recoverDocument(path);
    // The handlers are attached to this one handle through its open options, so libtiff's global
    // handlers stay as they are. The options can be freed as soon as the file is open.
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(opts, quietTiffHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, quietTiffHandler, nullptr);
    TIFF* tif = TIFFOpenExt(nativePath(path).constData(), mode, opts);
    TIFFOpenOptionsFree(opts);
    return tif;
}

// Closes the handle on every return path of the readers, which leave early on many kinds of bad
// page.
struct TiffCloser {
    TIFF* t;
    ~TiffCloser()
    {
        if (t)
            TIFFClose(t);
    }
};

struct DibCloser {
    FIBITMAP* d;
    ~DibCloser()
    {
        if (d)
            FreeImage_Unload(d);
    }
};

// An image without alpha comes back as it is. Otherwise the resolution is copied by hand, because
// the new picture starts with its own default.
QImage onWhite(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image;
    QImage out(image.size(), QImage::Format_RGB32);
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, image);
    return out;
}

}  // namespace

bool fitsAllocationLimit(int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0)
        return false;
    const int64_t limitMb = QImageReader::allocationLimit();
    // Dividing instead of multiplying keeps the test itself from overflowing: at height 10000 the
    // widest picture allowed is 53687.
    if (limitMb <= 0)
        return width <= 0x7FFFFFFF / 4 / height;  // no limit: only what a QImage can hold
    // The limit is in megabytes: with 256, a picture of 8192x8192 takes exactly 268435456 bytes
    // and still fits, while one more row does not.
    return width * height * 4 <= limitMb * 1024 * 1024;
}

int freeImageFormatFromContent(const QString& path) { return sandbox::probeFreeImageFormat(path); }

int freeImageFormatFromName(const QString& path)
{
    silenceFreeImage();
    return FreeImage_GetFIFFromFilename(nativePath(path).constData());
}

// The sign is tested first, so the unknown format -1 never reaches FreeImage.
bool freeImageCanRead(int fif) { return fif >= 0 && FreeImage_FIFSupportsReading(static_cast<FREE_IMAGE_FORMAT>(fif)); }

QImage loadWithFreeImage(const QString& path, int fif, bool keepAlpha)
{
    silenceFreeImage();
    if (!freeImageCanRead(fif))
        return {};
    return sandbox::decodeWithFreeImage(path, fif, keepAlpha);
}

int tiffPageCount(const QString& path)
{
    TIFF* tif = openTiff(path, "r");
    if (!tif)
        return -1;
    // Declared after the null check and before the count, so the file is closed once the count has
    // been taken.
    TiffCloser closer{tif};
    return static_cast<int>(TIFFNumberOfDirectories(tif));
}

QImage readTiffPage(const QString& path, int page)
{
    if (page < 0)
        return {};
    TIFF* tif = openTiff(path, "r");
    if (!tif)
        return {};
    TiffCloser closer{tif};
    if (!TIFFSetDirectory(tif, static_cast<tdir_t>(page)))
        return {};
    // A missing width or length tag leaves its zero, which fitsAllocationLimit refuses.
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    if (!fitsAllocationLimit(w, h))
        return {};
    char emsg[1024] = "";
    if (!TIFFRGBAImageOK(tif, emsg))
        return {};
    QImage rgba(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGBA8888_Premultiplied);
    if (rgba.isNull())
        return {};
    // libtiff gives R, G, B, A bytes per pixel with alpha associated, which is this QImage format.
    if (!TIFFReadRGBAImageOriented(tif, w, h, reinterpret_cast<uint32_t*>(rgba.bits()), ORIENTATION_TOPLEFT, 0))
        return {};
    // libtiff has already turned the page into colour, so the file's own tags are read to choose a
    // narrower format. These starting values stand where a tag is absent.
    uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISWHITE, extraCount = 0;
    uint16_t* extra = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    QImage out;
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    // Extra samples are tested first, so a grey page with an extra channel keeps it as ARGB32
    // instead of being reduced to grey. A grey page of one 1-bit sample becomes Mono, and one of 8
    // or 16 bits becomes Grayscale8.
    if (extraCount > 0)
        out = rgba.convertToFormat(QImage::Format_ARGB32);
    else if (grey && spp == 1 && bps == 1)
        out = rgba.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    else if (grey && spp == 1)
        out = rgba.convertToFormat(QImage::Format_Grayscale8);
    else
        out = rgba.convertToFormat(QImage::Format_RGB32);
    // The 4-byte copy is let go as soon as the result exists.
    rgba = QImage();
    float xres = 0, yres = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Both resolutions must be present and positive and the unit must be a real one; otherwise the
    // picture keeps QImage's default resolution.
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) && TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres) && xres > 0
        && yres > 0 && unit != RESUNIT_NONE) {
        // 300 per inch becomes 11811 dots per metre and 118 per centimetre becomes 11800.
        const double perMetre = unit == RESUNIT_CENTIMETER ? 100.0 : 1 / 0.0254;
        out.setDotsPerMeterX(qRound(xres * perMetre));
        out.setDotsPerMeterY(qRound(yres * perMetre));
    }
    return out;
}

bool writeWithQt(const QImage& image, const QString& path, const char* format, int quality)
{
    if (image.isNull())
        return false;
    QImageWriter writer(path, format);
    // A negative quality leaves the writer's default alone, while a value such as 150 is brought
    // down to 100.
    if (quality >= 0)
        writer.setQuality(std::clamp(quality, 0, 100));
    const bool keepsAlpha = qstrcmp(format, "png") == 0;
    return writer.write(keepsAlpha ? image : onWhite(image));
}

bool writeWithFreeImage(const QImage& image, const QString& path, int fif)
{
    silenceFreeImage();
    if (image.isNull() || fif < 0 || !FreeImage_FIFSupportsWriting(static_cast<FREE_IMAGE_FORMAT>(fif)))
        return false;
    const auto format = static_cast<FREE_IMAGE_FORMAT>(fif);
    // GIF is always laid on white. Other formats keep their alpha channel when the image has one.
    const bool alpha = image.hasAlphaChannel() && format != FIF_GIF;
    QImage src = alpha ? image.convertToFormat(QImage::Format_ARGB32) : onWhite(image);
    // The final TRUE says that the first row is the top one, as in a QImage; FreeImage itself
    // stores rows from the bottom up, so without it the picture would be saved upside down.
    FIBITMAP* dib =
        FreeImage_ConvertFromRawBits(src.bits(), src.width(), src.height(), static_cast<int>(src.bytesPerLine()), 32,
                                     FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, TRUE);
    DibCloser closer{dib};
    if (!dib)
        return false;
    FreeImage_SetDotsPerMeterX(dib, static_cast<unsigned>(std::max(0, image.dotsPerMeterX())));
    FreeImage_SetDotsPerMeterY(dib, static_cast<unsigned>(std::max(0, image.dotsPerMeterY())));
    FIBITMAP* toSave = dib;
    FIBITMAP* reduced = nullptr;
    // The colour quantizer needs 24 bits, so a GIF passes through that step and the 24-bit copy is
    // freed right after. For other opaque images the 24-bit copy is what gets saved.
    if (format == FIF_GIF || !alpha) {
        FIBITMAP* rgb = FreeImage_ConvertTo24Bits(dib);
        if (!rgb)
            return false;
        if (format == FIF_GIF) {
            reduced = FreeImage_ColorQuantize(rgb, FIQ_WUQUANT);
            FreeImage_Unload(rgb);
        } else {
            reduced = rgb;
        }
        if (!reduced)
            return false;
        toSave = reduced;
    }
    // Both bitmaps are released after the save has finished. For an image with alpha there is no
    // reduced copy and the closer does nothing.
    DibCloser reducedCloser{reduced};
    return FreeImage_Save(format, toSave, nativePath(path).constData(), 0);
}

// The temporary is made beside the target and the writer must have finished with it before commit.
// A writer that returns false and a VbError without a system code both end as false; one with a
// system code is raised again with the target's name and the system's reason.
bool writeReplacing(const QString& target, const std::function<bool(const QString& tempPath)>& writer)
{
    QString tmp;
    try {
        tmp = filereplace::createBeside(target);
        if (!writer(tmp)) {
            filereplace::removeQuietly(tmp);
            return false;
        }
        filereplace::commit(tmp, target);
        return true;
    } catch (const VbError& e) {
        // Still empty when creating the temporary was what failed, so there is nothing to remove.
        if (!tmp.isEmpty())
            filereplace::removeQuietly(tmp);
        // A refusal of the system (read-only, no space, ...) says so; anything else is the caller's failure.
        if (e.systemError() != 0)
            throw VbError(vb::errUnexpected,
                          QStringLiteral("Cannot write the file %1: %2").arg(target, e.systemReason()),
                          e.systemError());
        return false;
    }
}

}
