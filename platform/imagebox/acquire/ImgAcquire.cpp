#include "ImgAcquire.h"
