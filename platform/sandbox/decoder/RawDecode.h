#pragma once
// Camera RAW files through LibRaw, inside the decoder process: developed with the camera's white
// balance into sRGB at 8 bits a channel and turned upright, or for a box the file's embedded preview
// (oriented) where it fits, else a half-size development. The file is a mapped buffer the program handed
// over; nothing here opens a file.
#include "platform/sandbox/decoder/CameraPicture.h"
#include <cstddef>

namespace rawdecode {

// How many threads LibRaw's OpenMP loops may use; before the filter goes on.
void initialise(int threads);

// box empty: the whole picture, developed. False when LibRaw does not know the file, it announces a
// picture beyond the bound, or it does not develop.
bool decode(const unsigned char* data, size_t size, camerapicture::Size box, int64_t limitBytes,
            camerapicture::Picture& out);
// The developed picture's size, upright, without unpacking it.
bool size(const unsigned char* data, size_t size, camerapicture::Size& full);

// The EXIF orientation (1..8) of LibRaw's flip value.
int orientationOfFlip(int flip);

}
