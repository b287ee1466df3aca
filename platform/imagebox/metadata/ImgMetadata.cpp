#include "ImgMetadata.h"
