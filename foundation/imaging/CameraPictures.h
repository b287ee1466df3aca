#pragma once
// Phone and camera photos (platform/sandbox/CameraFormats.h: HEIF, AVIF, camera RAW) as pictures, in
// LoadPic's modes, from the decoder process: the whole picture, or for a box the file's own thumbnail or
// preview where it fits, else a reduced decode. Safe on any thread: it uses nothing but the decoder
// sandbox and the picture class's drawing.
#include <QImage>
#include <QString>
#include <cstdint>

class cGDIP;

namespace imaging {

// loadAs 0 the whole picture, 1 fitted into FixedWidth x FixedHeight (never enlarged), 2 exactly that size
// with the picture drawn whole and centred on BackColor. actualWidth/actualHeight receive the picture's
// own size (upright). Null when the file cannot be read or the picture is beyond the allocation bound.
QImage loadCameraPicture(cGDIP& gdip, const QString& path, int32_t loadAs, int32_t FixedWidth, int32_t FixedHeight,
                         uint32_t BackColor, int32_t& actualWidth, int32_t& actualHeight);

}
