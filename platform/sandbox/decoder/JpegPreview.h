#pragma once
// The JPEG previews that camera RAW files carry, decoded with FreeImage's JPEG loader (libjpeg) inside
// the decoder process, at the smallest of libjpeg's scales that is still large enough.
#include "platform/sandbox/decoder/CameraPicture.h"
#include <cstddef>

namespace jpegpreview {

// The preview's size as stored, from its header; false when it is no JPEG or beyond the bound.
bool size(const unsigned char* bytes, size_t n, int64_t limitBytes, camerapicture::Size& stored);
// The preview decoded with its larger side no smaller than `atLeast` (or its own size, if smaller).
bool decode(const unsigned char* bytes, size_t n, int64_t atLeast, int64_t limitBytes, camerapicture::Picture& out);

}
