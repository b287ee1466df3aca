#pragma once
// FreeImage and DevIL decode outside the program: in a decoder process of our own that has no way to
// open files or reach the network, with memory, CPU and wall-clock limits. The program opens the file
// and hands over its descriptor; a crash, a kill or a limit reached comes back as "cannot read" (a null
// image or -1). Decoder processes are kept warm in a small pool; every function is thread-safe.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace sandbox {

// FreeImage's format (a FREE_IMAGE_FORMAT value) for the file's content; -1 when unknown or unreadable.
int probeFreeImageFormat(const QString& path);

// The file decoded with the FreeImage loader its content names, refused unless that is requiredFormat
// (-1: any). ARGB32 when keepAlpha and the image has an alpha channel, otherwise RGB32; resolution kept.
// Images beyond the image allocation bound (QImageReader::allocationLimit) are refused. contentFormat,
// when given, receives the format the content showed (-1 when unknown or the decoder failed).
QImage decodeWithFreeImage(const QString& path, int requiredFormat, bool keepAlpha, int* contentFormat = nullptr);

// The file decoded with DevIL, its type from the extension (lower case, no dot); RGB32.
QImage decodeWithDevil(const QString& path, const QString& lowerExtension);

// Photos of phones and cameras (CameraFormats.h), each through the library its extension names: HEIF and
// AVIF through libheif (the primary picture, its rotation, mirroring and crop applied), camera RAW through
// LibRaw (developed with the camera's white balance into sRGB, 8 bits, upright).
struct CameraPicture {
    QImage image;           // RGB32; null when the file cannot be read
    QSize fullSize;         // the whole picture's size, upright
    bool embedded = false;  // the file's own thumbnail or preview stands in for the picture
};
// box empty: the whole picture. Otherwise the file's own thumbnail (HEIF) or embedded preview (RAW,
// turned upright) when it is at least the size the picture is drawn at in the box and has its
// proportions; else the picture decoded (a RAW at half size) and reduced to no less than twice that size.
CameraPicture decodeCameraPicture(const QString& path, QSize box = {});
// The picture's size, upright, without decoding it; invalid when the file cannot be read.
QSize cameraPictureSize(const QString& path);
// The EXIF (TIFF-structured, the tags the metadata panel lists) and the XMP packet of such a file.
struct CameraMetadata {
    bool read = false;  // false: the file could not be read
    QByteArray exif;
    QByteArray xmp;
};
CameraMetadata readCameraMetadata(const QString& path);

// How long one decode may take before its process is killed; default 5000 ms, or VT_DECODER_TIMEOUT_MS.
void setWallClockLimitMs(int ms);
int wallClockLimitMs();

// The decoder executable: VT_DECODER when set, else "vt-decoder" next to the running program, else the
// one this build tree made. Empty when none is there.
QString decoderExecutable();

// Ends every idle decoder process (the pool refills on demand).
void shutdownPool();

}
