#pragma once
// Merging pictures and drawing text onto the current image.
//
// Decisions the callers may rely on:
// - Merge settings and text settings (and the font) stay on the control from one call to the next; a
//   task replay relies on what earlier steps left.
// - ImgMergeTransparency is 0 (opaque) to 100 (invisible). With ImgMergeTransparent, pixels of exactly
//   ImgMergeTransparentColor are left out; a picture's own alpha is always honoured.
// - Placement 0 centres the picture (halves to even), 1 puts its top-left corner at (ImgMergeX,
//   ImgMergeY), 2 tiles it from the top-left corner, 3 stretches it over the whole image.
// - A merge costs the area it covers; a merged file is decoded once and kept while it is unchanged.
// - ImgMergeFile merges only a regular file no larger than kMaxMergeFileBytes whose picture is within the
//   pixel bound; anything else raises 53 (missing) or 481 (not a picture).
// - Text is drawn and measured at a fixed 96 dpi, the same on every display and for every image
//   resolution. ImgTextAngle is in degrees, positive turning counter-clockwise about the anchor point;
//   ImgTextAlignment 0 starts the text at the anchor, 1 centres it there, 2 ends it there; the anchor's y
//   is the top of the text. Lines (separated by line breaks) are aligned the same way among themselves.
#include "platform/imagebox/state/ImageState.h"
#include <QFont>
#include <QString>
#include <cstdint>

// The font of drawn text; the caller sets the fields one by one.
struct ImgFontSpec {
    QString Name = QStringLiteral("DejaVu Sans");
    double Size = 12;  // points, at 96 dpi
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    QFont toQFont(bool antiAlias) const;
};

class ImgMergeText : public virtual ImageState {
public:
    static constexpr int64_t kMaxMergeFileBytes = 512ll * 1024 * 1024;

    bool ImgMergeTransparent = false;
    uint32_t ImgMergeTransparentColor = 0;
    double ImgMergeTransparency = 0;
    int ImgMergePlacement = 0;
    int32_t ImgMergeX = 0;
    int32_t ImgMergeY = 0;

    void ImgMergeFile(const QString& path);
    void ImgMergeBitmap(const QImage& picture);

    ImgFontSpec ImgFont;
    double ImgTextAngle = 0;
    int ImgTextAlignment = 0;
    uint32_t ImgTextColor = 0;
    uint32_t ImgTextBackColor = 0xFFFFFF;
    bool ImgTextTransparent = true;
    bool ImgTextAntiAlias = true;

    void ImgDrawText(int32_t x, int32_t y, const QString& text);
    int32_t ImgTextWidth(const QString& text) const;
    int32_t ImgTextHeight(const QString& text) const;

private:
    void mergeAt(const QImage& piece, int x, int y);
};
