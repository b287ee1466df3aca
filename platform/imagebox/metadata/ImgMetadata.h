#pragma once
// EXIF and IPTC access of the current image and write-back into files.
#include "ImageState.h"

class ImgMetadata : public virtual ImageState {
public:
};
