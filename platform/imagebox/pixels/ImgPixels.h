#pragma once
// Pixel operations of the editing tasks.
#include "ImageState.h"

class ImgPixels : public virtual ImageState {
public:
};
