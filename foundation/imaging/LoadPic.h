#pragma once
// Picture loading: the one entry that turns an image file of any supported format into a picture
// (QImage, RGB32), choosing the engine by the file's content and extension: Qt's readers for the common
// formats, DevIL for 22 further formats (through a private temporary file), libheif and LibRaw for the
// photos of phones and cameras (by their extensions, CameraPictures.h), FreeImage for the rest.
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>

// loadAs 0 actual size, 1 fitted into FixedWidth x FixedHeight, 2 exactly that size with the image drawn
// whole and centred on BackColor. actualWidth/actualHeight receive the image's own size (left as they
// were on the FreeImage road in modes 0 and 1). A null image when the file cannot be loaded; never
// raises to its caller.
QImage LoadPic(const QString& FileName, int32_t loadAs, int32_t FixedWidth, int32_t FixedHeight, uint32_t BackColor,
               int32_t& actualWidth, int32_t& actualHeight);
QImage LoadPic(const QString& FileName, int32_t loadAs, int32_t FixedWidth, int32_t FixedHeight, uint32_t BackColor);

// The fit of mode 1: the size shrunk, proportions kept, until it fits the box; a size that fits stays.
void subFitSize(int32_t actualWidth, int32_t actualHeight, int32_t boxWidth, int32_t boxHeight, int32_t& outWidth,
                int32_t& outHeight);

// A picture brought to the requested size (mode 1 or 2) through the picture class; null on any failure.
QImage fncResizeStdPicture(const QImage& picture, int32_t loadAs, int32_t FixedWidth, int32_t FixedHeight,
                           uint32_t BackColor);

namespace imaging {
// The bound for one decoded image, in megabytes: about 268 million pixels at 4 bytes each, above
// Qt's default (which refuses ordinary camera photos) and below what would exhaust a desktop.
constexpr int kImageAllocationLimitMb = 1024;
// Sets the bound for every image reader of the program, maps image buffers directly (mapImageBuffers),
// and sets the wall-clock limit of one decode in the decoder sandbox from the setting
// kDecoderTimeLimitKey (milliseconds, default 5000) of section kDecoderSettingsSection; called once at
// start-up.
void applyImageAllocationLimit();
constexpr const char* kDecoderSettingsSection = "Imaging";
constexpr const char* kDecoderTimeLimitKey = "DecoderTimeLimitMs";
// Buffers of 4 MB and more (pictures) are mapped on their own: freed, they go back to the system at once,
// also when another thread frees them, instead of staying in glibc's per-thread heaps. Idempotent.
void mapImageBuffers();

// What LoadPic does when an engine library is missing (error 53): after the re-install message it
// runs this (the main window's shutdown) and the program ends.
void setLibraryMissingHandler(std::function<void()> handler);

// The 22 extensions that go to DevIL when the content probe knows nothing, and the Qt reader's list.
bool isDevilExtension(const QString& lowerExt);
bool isGdipExtension(const QString& lowerExt);
}
