#include "ImgView.h"
