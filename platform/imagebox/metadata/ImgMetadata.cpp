#include "ImgMetadata.h"

void ImgMetadata::metadataAfterLoad(const QString&, int) {}
void ImgMetadata::metadataAfterSave(const QString&) {}
