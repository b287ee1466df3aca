#pragma once
// Printing the current image.
#include "ImageState.h"

class ImgPrinting : public virtual ImageState {
public:
};
