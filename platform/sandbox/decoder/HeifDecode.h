#pragma once
// HEIF (HEIC) and AVIF photos through libheif, inside the decoder process: the primary picture with the
// file's transformations (rotation, mirroring, crop) applied, or for a box the file's own thumbnail when
// it fits; the picture's size; its EXIF and XMP blocks. The file is a mapped buffer the program handed
// over; nothing here opens a file.
#include "platform/sandbox/decoder/CameraPicture.h"
#include <cstddef>
#include <string>

namespace heifdecode {

// libheif's one-time set-up, and how many threads it may decode tiles with; before the filter goes on.
void initialise(int tileThreads);

// box empty: the whole primary picture. False when the file is not a HEIF/AVIF file libheif reads,
// announces a picture beyond the bound, or does not decode.
bool decode(const unsigned char* data, size_t size, camerapicture::Size box, int64_t limitBytes,
            camerapicture::Picture& out);
// The primary picture's size, upright, without decoding it.
bool size(const unsigned char* data, size_t size, camerapicture::Size& full);
// The primary picture's Exif item as a TIFF-structured block (what follows the offset its first four
// bytes give), and its XMP packet; empty when it has none. False when the file does not read.
bool metadata(const unsigned char* data, size_t size, std::string& exifTiff, std::string& xmp);

}
