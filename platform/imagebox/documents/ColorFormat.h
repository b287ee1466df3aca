#pragma once
// The colour formats of the imaging control's pages (the ImgColorFormat codes) and the conversion of an
// image into the raster that a page is written from.
//
//   0 "24 bit"         RGB, 8 bits per sample; transparency is composed onto white.
//   1 "256 Color"      up to 256 colours chosen by FreeImage's Wu colour quantiser, 8-bit palette.
//   2 "256 Grayscale"  8-bit luminance.
//   3 "16 Color"       up to 16 colours by the same quantiser, 4-bit palette.
//   4 "16 Grayscale"   4-bit luminance (rounded to the nearest of 16 levels, no dithering).
//   5 "Mono"           1 bit, Floyd-Steinberg error diffusion of the luminance (keeps the look of photos).
//   6 "Mono BW"        1 bit, plain threshold: luminance below 128 is black (keeps text and line art crisp).
#include "platform/imagebox/documents/PageRaster.h"
#include <QImage>

namespace colorformat {
constexpr int kFormatCount = 7;
// Throws VbError 380 for a code outside 0..6. With bilevel set, the result is always 1-bit: formats 0 to 4
// are thresholded as "Mono BW", format 5 keeps its dithering (CCITT Group 4 needs a 1-bit page).
PageRaster toRaster(const QImage& image, int colorFormat, bool bilevel = false);
// The same raster, but for "24 bit" pages whose RGB rows already lie packed in memory it refers to them
// instead of copying them: keep holds them, and the raster is valid only while keep lives (an encoder
// that reads it at once, never a page kept for later).
PageRaster rasterView(const QImage& image, int colorFormat, QImage& keep);
// The raster back as a QImage (RGB32); tests and the encoded-size estimate use it.
QImage toImage(const PageRaster& raster);
}
