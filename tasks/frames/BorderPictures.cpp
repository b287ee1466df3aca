/*
 * Draws the border pieces and mask pictures at fixed sizes and keeps them in static storage.
 * borderPreset has makePreset choose the sizes, and framePiece or shadowPiece then colours each
 * pixel by its depth, the fraction of the way from the outer edge to the picture. maskPicture gets
 * its images from makeMask, which fills black shapes on white or computes a gradient. Both check
 * the index before drawing, and the helpers rely on that check.
 */
#include "tasks/frames/BorderPictures.h"
#include "core/VbError.h"
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace {
enum class Side { Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight };

// outer and inner are the two ends of the body shading; line colours both the light rim and the
// fine line.
struct Palette {
    QColor outer, inner, line;
};

Palette framePalette(int preset)
{
    static const Palette p[8] = {
        {QColor(196, 150, 92), QColor(96, 58, 24), QColor(240, 214, 150)},     // oak
        {QColor(220, 190, 90), QColor(120, 88, 20), QColor(255, 240, 170)},    // gilt
        {QColor(200, 200, 205), QColor(90, 90, 100), QColor(250, 250, 255)},   // silver
        {QColor(40, 40, 40), QColor(10, 10, 10), QColor(150, 150, 150)},       // ebony
        {QColor(150, 40, 40), QColor(70, 10, 10), QColor(230, 170, 120)},      // lacquer
        {QColor(60, 110, 160), QColor(20, 40, 80), QColor(190, 220, 250)},     // slate blue
        {QColor(245, 245, 235), QColor(170, 165, 150), QColor(120, 110, 90)},  // ivory
        {QColor(70, 130, 70), QColor(20, 60, 25), QColor(200, 230, 170)},      // jade
    };
    // The index is not checked here: callers must pass 0 to 7, which makePreset ensures by sending
    // 8 and above to shadowPiece.
    return p[preset];
}

// Fraction 0 (outer edge of the frame) to 1 (edge next to the picture) along the piece's thickness.
double depth(Side s, double x, double y, double w, double h)
{
    switch (s) {
    case Side::Top: return y / h;
    case Side::Bottom: return 1.0 - y / h;
    case Side::Left: return x / w;
    case Side::Right: return 1.0 - x / w;
    // In a corner the nearer outer edge decides, so the shading of the two sides meets along the
    // diagonal. In a 40 by 20 piece the point (10, 15) gives min(0.25, 0.75) = 0.25.
    case Side::TopLeft: return std::min(x / w, y / h);
    case Side::TopRight: return std::min(1.0 - x / w, y / h);
    case Side::BottomLeft: return std::min(x / w, 1.0 - y / h);
    case Side::BottomRight: return std::min(1.0 - x / w, 1.0 - y / h);
    }
    return 0;
}

QColor mix(const QColor& a, const QColor& b, double t)
{
    // Outside 0 to 1 a channel could leave the range between the two colours and make the QColor
    // invalid.
    t = std::clamp(t, 0.0, 1.0);
    return QColor(int(a.red() + (b.red() - a.red()) * t), int(a.green() + (b.green() - a.green()) * t),
                  int(a.blue() + (b.blue() - a.blue()) * t), int(a.alpha() + (b.alpha() - a.alpha()) * t));
}

QImage framePiece(int preset, Side s, int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    const Palette pal = framePalette(preset);
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Depth is taken at the pixel's centre: in a top piece 10 high the first row gives
            // 0.05 and the last 0.95.
            const double d = depth(s, x + 0.5, y + 0.5, w, h);
            // A bevel: light rim, body shading towards the picture, a fine line two thirds in.
            QColor c = mix(pal.outer, pal.inner, d);
            // Within the rim the colour runs from line to outer, so d = 0.06 is an even mix of
            // both.
            if (d < 0.12)
                c = mix(pal.line, pal.outer, d / 0.12);
            else if (std::fabs(d - 0.66) < 0.05)
                c = pal.line;
            row[x] = c.rgba();
        }
    }
    return img;
}

QImage shadowPiece(int shadow, Side s, int w, int h)
{
    // Soft grey that darkens towards the picture; the eight shadows differ in strength and tint.
    const int strength = 90 + shadow * 20;
    // Never pure black: a mask task keys black out, and a shadow after it must still show.
    const QColor tint = shadow % 2 ? QColor(20, 20, 40) : QColor(16, 16, 16);
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double d = depth(s, x + 0.5, y + 0.5, w, h);
            // Alpha grows with the square of the depth, so the shadow fades quickly outwards:
            // strength 90 at depth 0.5 gives 22. The floor of 8 keeps the outermost pixels from
            // vanishing completely. The strongest shadow has strength 230, so the upper limit is
            // not reached.
            row[x] = qRgba(tint.red(), tint.green(), tint.blue(), std::clamp(int(strength * d * d), 8, 255));
        }
    }
    return img;
}

BorderSet makePreset(int i)
{
    struct Sz {
        int w, h;
    };
    Sz tl, tr, bl, br, top, bottom, side;
    // Entry 5 is zero in corners and middles because that preset has unequal corners, set in the
    // branch below; only its side size is read from the tables.
    static const Sz corners[8] = {{72, 54}, {57, 42}, {23, 21}, {42, 28}, {45, 15}, {0, 0}, {21, 21}, {70, 35}};
    static const Sz middles[8] = {{144, 54}, {40, 42}, {18, 21}, {24, 28}, {31, 15}, {0, 0}, {16, 21}, {40, 35}};
    static const Sz sides[8] = {{56, 170}, {42, 39}, {21, 12}, {30, 31}, {18, 34}, {11, 18}, {21, 16}, {35, 40}};
    if (i == 5) {
        // The pieces along one edge share a height, 45 at the top and 19 at the bottom, so each
        // strip has an even thickness.
        tl = {30, 45};
        tr = {17, 45};
        bl = {30, 19};
        br = {17, 19};
        top = {18, 45};
        bottom = {18, 19};
        side = sides[5];
    } else if (i < 8) {
        tl = tr = bl = br = corners[i];
        top = bottom = middles[i];
        side = sides[i];
    } else {
        tl = tr = bl = br = {18, 12};
        // Presets 13 and 14, shadows 5 and 6, use middle and side pieces 18 long where the other
        // shadows use 9.
        const bool wide = i == 13 || i == 14;
        top = bottom = wide ? Sz{18, 12} : Sz{9, 12};
        side = wide ? Sz{12, 18} : Sz{12, 9};
    }
    auto piece = [i](Side s, Sz z) { return i < 8 ? framePiece(i, s, z.w, z.h) : shadowPiece(i - 8, s, z.w, z.h); };
    BorderSet b;
    b.topLeft = piece(Side::TopLeft, tl);
    b.topMiddle = piece(Side::Top, top);
    b.topRight = piece(Side::TopRight, tr);
    b.left = piece(Side::Left, side);
    b.right = piece(Side::Right, side);
    b.bottomLeft = piece(Side::BottomLeft, bl);
    b.bottomMiddle = piece(Side::Bottom, bottom);
    b.bottomRight = piece(Side::BottomRight, br);
    return b;
}

QImage makeMask(int index)
{
    // White surround, black opening: with black left out only the surround covers the picture.
    const int w = 400, h = 300;
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // Smoothing would leave grey edge pixels, which are not black and so would not be left out
    // with the opening.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const QRectF inner(40, 30, w - 80, h - 60);
    QPainterPath path;
    switch (index) {
    case 0: path.addEllipse(inner); break;
    case 1: path.addRoundedRect(inner, 40, 40); break;
    case 2: {
        QPolygonF d;
        d << QPointF(w / 2.0, 15) << QPointF(w - 20.0, h / 2.0) << QPointF(w / 2.0, h - 15.0) << QPointF(20, h / 2.0);
        path.addPolygon(d);
        break;
    }
    case 3: {
        QPolygonF star;
        for (int k = 0; k < 10; ++k) {
            // Ten points, 36 degrees apart and starting straight up, alternate between radius 140
            // and 63. The x direction is stretched by 1.2, and the centre sits 10 below the
            // middle, which puts the top tip at y = 20.
            const double r = (k % 2 ? 0.45 : 1.0) * 140;
            const double a = -M_PI / 2 + k * M_PI / 5;
            star << QPointF(w / 2.0 + r * std::cos(a) * 1.2, h / 2.0 + 10 + r * std::sin(a));
        }
        path.addPolygon(star);
        break;
    }
    case 4: {
        path.addEllipse(QRectF(95, 40, 110, 110));
        path.addEllipse(QRectF(195, 40, 110, 110));
        QPolygonF tri;
        tri << QPointF(100, 118) << QPointF(300, 118) << QPointF(200, 275);
        path.addPolygon(tri);
        // The circles and the triangle overlap, and the default odd-even rule would leave the
        // overlaps white. All three run clockwise, so their windings add up instead of cancelling.
        path.setFillRule(Qt::WindingFill);
        break;
    }
    case 5: path.addEllipse(QRectF(w / 2.0 - 130, h / 2.0 - 130, 260, 260)); break;
    case 6: {
        // The pixels are written directly from here on and the image is returned without the
        // drawPath below, so the painter is ended first.
        p.end();
        for (int y = 0; y < h; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
                // The distance is 0 in the centre and 1 at the middle of an edge. Up to 0.55 the
                // mask is black, at 0.75 it is a grey of about 120, and from about 0.975 it is
                // white.
                const int v = std::clamp(int((std::sqrt(dx * dx + dy * dy) - 0.55) * 600), 0, 255);
                row[x] = qRgb(v, v, v);
            }
        }
        return img;
    }
    default: {
        // Five bars, 60 wide and starting 70 apart, cover x = 30 to 370, with white gaps of 10
        // between them and a margin of 30 on either side.
        for (int k = 0; k < 5; ++k)
            path.addRect(QRectF(30 + k * 70, 30, 60, h - 60));
        break;
    }
    }
    p.drawPath(path);
    return img;
}
}

const BorderSet& borderPreset(int preset)
{
    static std::array<BorderSet, kBorderPresetCount> sets;
    static std::array<bool, kBorderPresetCount> made{};
    if (preset < 0 || preset >= kBorderPresetCount)
        vbRaise(vb::errSubscriptOutOfRange);
    if (!made[size_t(preset)]) {
        sets[size_t(preset)] = makePreset(preset);
        // Set only after the pieces are stored, so a call that throws while drawing leaves the
        // preset to be drawn again next time.
        made[size_t(preset)] = true;
    }
    return sets[size_t(preset)];
}

const CornerExtras& cornerExtras()
{
    static const CornerExtras e = [] {
        // The extra pieces are 18 wide like the side pieces of preset 4 and use the same palette,
        // so they continue the side strips without a step.
        CornerExtras x;
        x.leftTop = framePiece(4, Side::Left, 18, 27);
        x.rightTop = framePiece(4, Side::Right, 18, 27);
        x.leftBottom = framePiece(4, Side::Left, 18, 27);
        x.rightBottom = framePiece(4, Side::Right, 18, 27);
        // A rosette on each: the pieces that mark the corners of this style.
        for (QImage* im : {&x.leftTop, &x.rightTop, &x.leftBottom, &x.rightBottom}) {
            QPainter p(im);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(230, 170, 120));
            // The circle's centre, (9, 13.5), is the middle of the 18 by 27 piece.
            p.drawEllipse(QRectF(4, 8.5, 10, 10));
        }
        return x;
    }();
    return e;
}

const QImage& maskPicture(int index)
{
    static std::array<QImage, kMaskCount> masks;
    if (index < 0 || index >= kMaskCount)
        vbRaise(vb::errSubscriptOutOfRange);
    // A null image marks a mask that has not been drawn yet, so no separate flags are needed.
    if (masks[size_t(index)].isNull())
        masks[size_t(index)] = makeMask(index);
    return masks[size_t(index)];
}
