#pragma once
// Pixel operations of the editing tasks: flip, rotate, resize, scale, blur, sharpen, contrast, brightness,
// negative, red-eye correction, crops and the marked region.
//
// Decisions the callers may rely on:
// - ImgCropRect(left, top, right, bottom): right and bottom are exclusive, so the result is
//   (right - left) x (bottom - top); what lies outside the old image takes the back colour.
// - A positive rotation angle turns the picture counter-clockwise; the image grows to hold the turned
//   picture and the uncovered corners take the back colour. Multiples of 90 degrees are exact.
// - A size that is zero or negative raises 380, a result beyond kMaxPixels raises 7: a page is never
//   turned into a null image.
// - The back colour is the control's ImgBackColor: the joined control answers backColor() from it.
// - Every operation works on 32-bit pixels; indexed and grey images are widened first.
#include "platform/imagebox/state/ImageState.h"
#include "platform/imagebox/state/PixelLimit.h"
#include <QRect>
#include <cstdint>

namespace imgpixels {
// Raises 380 for an empty or negative size, 7 for one beyond kMaxPixels.
void checkSize(int64_t width, int64_t height);
// The image as RGB32, or ARGB32 when it has an alpha channel (a no-op when it already is one of them).
void widenTo32(QImage& img);
}

class ImgPixels : public virtual ImageState {
public:
    enum SelectionShape { NoSelection = 0, RectangleSelection = 1, EllipseSelection = 2 };

    // 0 mirrors left-right, 1 top-bottom.
    void ImgFlip(int direction);
    bool ImgRotateResample = true;
    void ImgRotate(float degrees);
    // Smooth resize to exactly width x height pixels.
    void ImgResize(int32_t width, int32_t height);
    void ImgResizePixels(int32_t width, int32_t height);
    // Both sides times percent / 100, rounded half to even.
    void ImgScale(float percent);
    // Amount 1 to 10 (values outside are clamped); separable, cost independent of the amount.
    void ImgBlur(int32_t amount);
    void ImgSharpen(int32_t amount);
    // Amount 0 to 100, 50 leaves the image as it is; only the channels passed True change.
    void ImgContrast(int32_t amount, bool red, bool green, bool blue);
    void ImgBrightness(int32_t amount, bool red, bool green, bool blue);
    void ImgNegative();
    // Lowers the red of strongly red pixels inside the marked region (the whole image without one).
    void ImgRedEyeCorrect();

    void ImgCropRect(int32_t left, int32_t top, int32_t right, int32_t bottom);

    // The marked region, in image pixels; right and bottom exclusive as in ImgCropRect.
    void ImgSelectRectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void ImgSelectEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void ImgClearSelection();
    // Cuts the image to the marked region (clipped to the image); outside an ellipse takes the back
    // colour. Raises 5 when nothing is marked or the region misses the image. The mark is removed.
    void ImgCropToSelection();
    // The next drag on the shown image marks a rectangle / an ellipse (the view calls markByMouse).
    void ImgMouseSelectRectangle() { m_mouseShape = RectangleSelection; }
    void ImgMouseSelectEllipse() { m_mouseShape = EllipseSelection; }

    SelectionShape selectionShape() const { return m_selShape; }
    QRect selectionRect() const { return m_sel; }
    SelectionShape mouseSelectShape() const { return m_mouseShape; }
    // A drag from a to b in image pixels, while a mouse selection is armed; it marks the region.
    void markByMouse(QPoint a, QPoint b);

protected:
    // Colour (0x00BBGGRR) for what crops, rotation and the ellipse crop uncover: ImgBackColor of the
    // control this family is part of (white for the family on its own).
    virtual uint32_t backColor() const;

private:
    QImage& work();
    QRect m_sel;
    SelectionShape m_selShape = NoSelection;
    SelectionShape m_mouseShape = NoSelection;
};
