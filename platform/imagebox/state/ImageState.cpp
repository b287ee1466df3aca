#include "ImageState.h"

ImageState::~ImageState() = default;
