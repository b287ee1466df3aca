#include "ImgPrinting.h"
