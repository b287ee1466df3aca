#pragma once
// Merging pictures and drawing text onto the current image.
#include "ImageState.h"

class ImgMergeText : public virtual ImageState {
public:
};
