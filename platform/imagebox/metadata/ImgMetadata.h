#pragma once
// EXIF and IPTC access of the current image and write-back into files.
#include "ImageState.h"

class ImgMetadata : public virtual ImageState {
public:
    // Reads the metadata of a file just loaded into the control (called through ImageState::afterLoad).
    void metadataAfterLoad(const QString& path, int page);
    // Writes the current metadata into a file the control has just saved (through ImageState::afterSave).
    void metadataAfterSave(const QString& path);
};
