/*
 * Lays border pieces around an image by merging them one after another, and works out where a text
 * starts for nine placements. subApplyImageFrame wraps the box in a BoxTarget, so layImageFrame
 * works only through the FrameTarget interface. The merge position stays set between merges, which
 * lets a right-hand piece reuse the y of the left one. subGetTextPosition measures on the box and
 * leaves the arithmetic to textPosition.
 */
#include "tasks/frames/FramePlacement.h"
#include "core/Conversions.h"
#include "platform/imagebox/control/ImageCore.h"
#include "core/VbError.h"

namespace {
// The tiling loops advance by a piece's width or height, so an empty piece would keep them running
// forever. The check comes before anything is drawn.
void requirePiece(const QImage& piece)
{
    if (piece.isNull() || piece.width() <= 0 || piece.height() <= 0)
        vbRaise(vb::errInvalidPropertyValue, QStringLiteral("A border piece has no width or height"));
}

class BoxTarget : public FrameTarget {
public:
    explicit BoxTarget(ImageCore& b) : box(b) {}
    // Read from the box on each call, so the loops see the enlarged size after the crop.
    int width() const override { return box.imageSize().width(); }
    int height() const override { return box.imageSize().height(); }
    void cropRect(int32_t l, int32_t t, int32_t r, int32_t b) override { box.ImgCropRect(l, t, r, b); }
    void setMergePlacement(int p) override { box.ImgMergePlacement = p; }
    void setMergeX(int32_t x) override { box.ImgMergeX = x; }
    void setMergeY(int32_t y) override { box.ImgMergeY = y; }
    void mergeBitmap(const QImage& piece) override { box.ImgMergeBitmap(piece); }
    ImageCore& box;
};

// Halves round to even: 5 gives 2 and 7 gives 4.
int half(double v) { return int(conv::roundHalfEven(v / 2.0)); }
}

void layImageFrame(FrameTarget& t, const BorderSet& s, uint8_t canvasFlag, bool cornerFlag, const CornerExtras* extras)
{
    for (const QImage* p :
         {&s.topLeft, &s.topMiddle, &s.topRight, &s.left, &s.right, &s.bottomLeft, &s.bottomMiddle, &s.bottomRight})
        requirePiece(*p);
    if (cornerFlag) {
        if (!extras)
            vbRaise(vb::errInvalidPropertyValue, QStringLiteral("The extra corner pieces are missing"));
        for (const QImage* p : {&extras->leftTop, &extras->rightTop, &extras->leftBottom, &extras->rightBottom})
            requirePiece(*p);
    }
    auto mergeAt = [&t](int32_t x, int32_t y, const QImage& piece) {
        t.setMergeY(y);
        t.setMergeX(x);
        t.mergeBitmap(piece);
    };
    // 32-bit sums: a huge image overflows into error 6 as the stored sizes would.
    auto sum = [](int64_t v) { return conv::toLong(double(v)); };

    // Cropping beyond the edges enlarges the canvas to make room for the frame: sides 10 wide on
    // an image 100 wide give the bounds -10 and 108.
    if (canvasFlag == 1)
        t.cropRect(-s.left.width(), -s.topLeft.height(), sum(int64_t(s.right.width()) + t.width() - 2),
                   sum(int64_t(s.bottomLeft.height()) + t.height() - 2));
    t.setMergePlacement(1);
    t.setMergeY(0);
    t.setMergeX(0);

    int32_t x = s.topLeft.width();
    t.mergeBitmap(s.topLeft);
    // The strip may run past the right edge, because the corner is merged over its end afterwards.
    // With a corner 72 wide and middles of 144 on a width of 500, pieces start at 72, 216 and 360.
    while (x < t.width()) {
        mergeAt(x, 0, s.topMiddle);
        x += s.topMiddle.width();
    }
    mergeAt(t.width() - s.topRight.width(), 0, s.topRight);

    int32_t y = s.topLeft.height();
    if (cornerFlag) {
        mergeAt(0, y, extras->leftTop);
        t.setMergeX(t.width() - extras->leftTop.width());
        t.mergeBitmap(extras->rightTop);
        y += extras->leftTop.height();
    }
    while (y < t.height()) {
        mergeAt(0, y, s.left);
        t.setMergeX(t.width() - s.right.width());
        t.mergeBitmap(s.right);
        // Both sides advance by the left piece's height, so left and right pieces must be equally
        // high, as makePreset makes them.
        y += s.left.height();
    }
    if (cornerFlag) {
        // These cover side pieces already laid, just above the bottom corners: heights of 15 and
        // 27 on an image 300 high give y = 258.
        y = t.height() - (s.topLeft.height() + extras->leftTop.height());
        mergeAt(0, y, extras->leftBottom);
        t.setMergeX(t.width() - extras->rightBottom.width());
        t.mergeBitmap(extras->rightBottom);
    }

    // The bottom strip comes last, since the side pieces run down to the lower edge and would
    // otherwise cover it.
    const int32_t b = t.height() - s.bottomLeft.height();
    x = s.topLeft.width();
    mergeAt(0, b, s.bottomLeft);
    while (x < t.width()) {
        mergeAt(x, b, s.bottomMiddle);
        // The top piece's width serves as the step here too; the presets give both middles the
        // same width.
        x += s.topMiddle.width();
    }
    mergeAt(t.width() - s.topRight.width(), b, s.bottomRight);
}

void subApplyImageFrame(ImageCore& box, int16_t preset, uint8_t canvasFlag, bool cornerFlag)
{
    const BorderSet& set = borderPreset(preset);
    BoxTarget target(box);
    layImageFrame(target, set, canvasFlag, cornerFlag, cornerFlag ? &cornerExtras() : nullptr);
}

void textPosition(uint8_t orientation, int16_t placement, int w, int h, int tw, int th, int alignment, int32_t& x,
                  int32_t& y)
{
    if (placement < 0 || placement > 8)
        return;
    // Placements run row by row from the top left, so 5 is the middle row, right column.
    const int row = placement / 3;
    const int col = placement % 3;
    if (orientation == 0) {
        y = row == 0 ? 0 : row == 1 ? half(double(h) - th) : h - th;
        // x is the text's left edge, centre or right edge, depending on the alignment. In the
        // right column, w = 200 and tw = 50 give 150, 175 or 200.
        if (alignment == 0)
            x = col == 0 ? 0 : col == 1 ? half(double(w) - tw) : w - tw;
        else if (alignment == 1)
            x = col == 0 ? half(tw) : col == 1 ? half(w) : int(conv::roundHalfEven(w - tw / 2.0));
        else
            x = col == 0 ? tw : col == 1 ? half(double(w) + tw) : w;
    } else {
        // Vertical text runs its width down the image and its height across, so tw and th swap
        // roles; x is the right edge of the text.
        y = row == 0 ? 0 : row == 1 ? half(double(h) - tw) : h - tw;
        x = col == 0 ? th : col == 1 ? half(double(w) + th) : w;
    }
}

void subGetTextPosition(uint8_t orientation, int16_t placement, ImageCore& box, const QString& text, int32_t& x,
                        int32_t& y)
{
    if (placement < 0 || placement > 8)
        return;
    const QSize s = box.imageSize();
    // The measurements depend on the box's current font, so the caller has to set it beforehand.
    textPosition(orientation, placement, s.width(), s.height(), box.ImgTextWidth(text), box.ImgTextHeight(text),
                 box.ImgTextAlignment, x, y);
}
