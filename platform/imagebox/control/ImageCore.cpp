/*
 * Passes load and save notices to the metadata family and single-page TIFF saves to the document
 * family, whose writer raises on failure.
 */
#include "platform/imagebox/control/ImageCore.h"

ImageCore::ImageCore() = default;

ImageCore::~ImageCore() = default;

void ImageCore::afterLoad(const QString& path, int page) { metadataAfterLoad(path, page); }

void ImageCore::afterSave(const QString& path) { metadataAfterSave(path); }

bool ImageCore::saveAsSinglePageTiff(const QString& path)
{
    writeSinglePageTiff(path);
    return true;
}
