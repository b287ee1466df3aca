#pragma once
// Frame, shadow and text placement shared by the task replay and the Preview, so a recorded task looks
// the same on every page as it looked on the preview. Neither procedure traps errors: they go to the
// caller.
#include "tasks/frames/BorderPictures.h"
#include <QString>
#include <cstdint>

class ImageCore;

// What the frame layout needs of an imaging control; ImageCore is one, a test may record instead.
class FrameTarget {
public:
    virtual ~FrameTarget() = default;
    virtual int width() const = 0;  // read anew at each use
    virtual int height() const = 0;
    virtual void cropRect(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void setMergePlacement(int placement) = 0;
    virtual void setMergeX(int32_t x) = 0;
    virtual void setMergeY(int32_t y) = 0;
    virtual void mergeBitmap(const QImage& piece) = 0;
};

// Lays the border pieces along the edges of the target: canvas growth first when canvasFlag is exactly
// 1, then top row, optional extra corner pieces, sides and bottom row, each over what is already there.
// Raises 380 before changing anything when a piece (or a needed extra piece) has no width or height.
void layImageFrame(FrameTarget& target, const BorderSet& set, uint8_t canvasFlag, bool cornerFlag,
                   const CornerExtras* extras);

// The frame of preset 0 to 15 on the box (raises 9 outside that range). The caller sets the merge
// settings and the back colour first.
void subApplyImageFrame(ImageCore& box, int16_t preset, uint8_t canvasFlag, bool cornerFlag);

// Anchor of text of size tw x th for placement 0 to 8 on a w x h image: orientation 0 horizontal (the
// alignment decides the column), any other value vertical (drawn at -90 degrees). Halves round to even.
// Any other placement leaves x and y unchanged.
void textPosition(uint8_t orientation, int16_t placement, int w, int h, int tw, int th, int alignment, int32_t& x,
                  int32_t& y);

// The same for text measured with the box's current font and alignment.
void subGetTextPosition(uint8_t orientation, int16_t placement, ImageCore& box, const QString& text, int32_t& x,
                        int32_t& y);
