#include "ImgPixels.h"
