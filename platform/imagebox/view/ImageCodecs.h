#pragma once
// The file formats behind the imaging control: TIFF pages through libtiff, PSD, PCX and GIF through
// FreeImage, JPEG headers read without decoding, and the allocation bound every decoder honours.
// Nothing here throws; failures come back as a null image, -1 or false.
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>

namespace imgcodecs {

// Whether a decoded image of this size stays within QImageReader's allocation limit (the bound that
// the program sets at start-up); assumes 4 bytes per pixel. An empty size does not fit.
bool fitsAllocationLimit(int64_t width, int64_t height);
inline bool fitsAllocationLimit(QSize s) { return fitsAllocationLimit(s.width(), s.height()); }

// Loads a file with FreeImage when its content is the given format (a FREE_IMAGE_FORMAT value), in the
// decoder sandbox (platform/sandbox): ARGB32 when keepAlpha and the image has an alpha channel, otherwise
// RGB32, resolution kept. Files whose header already shows a size beyond the allocation limit are
// refused before their pixels are read; a decoder that crashes or runs too long gives a null image.
QImage loadWithFreeImage(const QString& path, int fif, bool keepAlpha);
// FreeImage's format for the file's content (-1 when unknown), probed in the sandbox, and for its name
// (-1 when none; the name alone never picks a loader).
int freeImageFormatFromContent(const QString& path);
int freeImageFormatFromName(const QString& path);
bool freeImageCanRead(int fif);

// Number of pages of a TIFF file, -1 when libtiff cannot open it.
int tiffPageCount(const QString& path);
// One page (0-based) of a TIFF file: Mono for bilevel pages, Grayscale8 for grey ones, ARGB32 with an
// alpha channel, RGB32 otherwise; resolution kept. Null when the page cannot be read or is too large.
QImage readTiffPage(const QString& path, int page);

// Writes through Qt's writer for the format ("jpeg", "bmp", "png"); quality 0 to 100 or -1 for the
// writer's default. Formats without transparency get the image laid on white first.
bool writeWithQt(const QImage& image, const QString& path, const char* format, int quality);
// Writes through FreeImage in the given format (GIF is reduced to 256 colours first).
bool writeWithFreeImage(const QImage& image, const QString& path, int fif);

// Writes a user's file safely: the writer fills a new temporary file beside the target, which then
// replaces the target in one step. On failure the target is left as it was and the temporary removed.
bool writeReplacing(const QString& target, const std::function<bool(const QString& tempPath)>& writer);

}
