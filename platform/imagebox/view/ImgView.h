#pragma once
// Loading, saving and showing the current image: view, zoom, scroll and the selection overlay.
#include "ImageState.h"

class ImgView : public virtual ImageState {
public:
};
