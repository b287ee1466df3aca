#include "platform/imagebox/acquire/ImgAcquire.h"
