#pragma once
// The photo formats of phones and cameras, by extension: HEIF (HEIC) and AVIF, read through libheif, and
// camera RAW, read through LibRaw, both only in the decoder process (DecoderSandbox.h).
#include <QString>
#include <QStringList>

namespace cameraformats {

enum class Road { none, heif, raw };

// The road of a lower-case extension (no dot).
Road roadOf(const QString& lowerExt);
bool isCameraExtension(const QString& lowerExt);
// By the file name's extension, in any case.
Road roadOfFile(const QString& path);

// "heic", "heif", "hif", "avif".
const QStringList& heifExtensions();
// "dng", "cr2", "cr3", "nef", "arw", "orf", "rw2", "raf", "pef".
const QStringList& rawExtensions();

}
