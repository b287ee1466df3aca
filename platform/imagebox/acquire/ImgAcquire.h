#pragma once
// Scanning and screen capture into the current image.
#include "platform/imagebox/state/ImageState.h"

class ImgAcquire : public virtual ImageState {
public:
};
