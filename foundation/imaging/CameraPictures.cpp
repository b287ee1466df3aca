/*
 * Checks the requested mode and box, has the sandbox decode the photo at a suitable size, and lets
 * the picture class do the final fitting when a box was asked for.
 */
#include "foundation/imaging/CameraPictures.h"
#include "foundation/imaging/cGDIP.h"
#include "platform/imagebox/view/ImageCodecs.h"
#include "platform/sandbox/DecoderSandbox.h"

namespace imaging {

QImage loadCameraPicture(cGDIP& gdip, const QString& path, int32_t loadAs, int32_t FixedWidth, int32_t FixedHeight,
                         uint32_t BackColor, int32_t& actualWidth, int32_t& actualHeight)
{
    const bool boxed = (loadAs == 1 || loadAs == 2) && FixedWidth > 0 && FixedHeight > 0;
    // An unknown mode, or a box with a side of zero or less, ends here before any decoding, with
    // the size outputs untouched.
    if (loadAs != 0 && !boxed)
        return {};
    sandbox::CameraPicture p = sandbox::decodeCameraPicture(path, boxed ? QSize(FixedWidth, FixedHeight) : QSize());
    if (p.image.isNull() || !p.fullSize.isValid())
        return {};
    // These come from the full picture, not from p.image, which may be a reduced decode.
    actualWidth = p.fullSize.width();
    actualHeight = p.fullSize.height();
    if (!boxed)
        return imgcodecs::fitsAllocationLimit(p.image.size()) ? std::move(p.image) : QImage();
    // Mode 1 fits the picture's own size into the box; the pixels at hand may be a smaller thumbnail.
    return gdip.ResizePicture(p.image, actualWidth, actualHeight, 1, FixedWidth, FixedHeight, loadAs, BackColor, true);
}

}
