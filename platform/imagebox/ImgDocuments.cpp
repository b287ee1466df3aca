#include "ImgDocuments.h"
