#include "ImgMergeText.h"
