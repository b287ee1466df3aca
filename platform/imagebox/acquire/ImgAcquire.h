#pragma once
// Scanning and screen capture into the current image.
#include "ImageState.h"

class ImgAcquire : public virtual ImageState {
public:
};
