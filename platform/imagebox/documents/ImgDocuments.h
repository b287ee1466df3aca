#pragma once
// Multipage TIFF and PDF documents: page count, page reading, new documents, page appending and insertion.
#include "ImageState.h"

class ImgDocuments : public virtual ImageState {
public:
};
