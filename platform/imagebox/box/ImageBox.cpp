/*
 * Paints the current image at its shown size, with inverted outlines above it, and turns mouse
 * events into signals in view pixels. A left-button drag draws a band while a selection shape is
 * active, and on release its two corners are converted to image pixels and passed to markByMouse.
 * The scaled copy is kept between paints, so moving the band does not rescale the picture.
 */
#include "platform/imagebox/box/ImageBox.h"
#include <QMouseEvent>
#include <QPainter>

namespace {

// One pixel wide outline whose every pixel is painted once, so that painting it with an inverting
// pen twice leaves the picture as it was. Style 0 is solid, any other style dotted.
void xorOutline(QPainter& p, const ImgView::OverlayRect& r)
{
    // Right and bottom are exclusive: left 10 and right 13 cover columns 10 to 12. An empty
    // rectangle draws nothing.
    const int l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
    if (rr < l || b < t)
        return;
    if (r.style == 0) {
        p.fillRect(QRect(QPoint(l, t), QPoint(rr, t)), Qt::white);
        if (b > t)
            p.fillRect(QRect(QPoint(l, b), QPoint(rr, b)), Qt::white);
        // The sides leave out the corner rows, which the horizontal lines have painted; a second
        // inversion would erase the corners.
        if (b - t > 1) {
            p.fillRect(QRect(QPoint(l, t + 1), QPoint(l, b - 1)), Qt::white);
            if (rr > l)
                p.fillRect(QRect(QPoint(rr, t + 1), QPoint(rr, b - 1)), Qt::white);
        }
        return;
    }
    int n = 0;
    auto dot = [&](int x, int y) {
        // Two pixels on, two off: n of 0 and 1 paint, 2 and 3 skip. The count runs on around the
        // corners, so the pattern does not restart on each side.
        if ((n++ / 2) % 2 == 0)
            p.fillRect(QRect(x, y, 1, 1), Qt::white);
    };
    for (int x = l; x <= rr; ++x)
        dot(x, t);
    for (int y = t + 1; y <= b; ++y)
        dot(rr, y);
    if (b > t)
        for (int x = rr - 1; x >= l; --x)
            dot(x, b);
    if (rr > l)
        for (int y = b - 1; y > t; --y)
            dot(l, y);
}

}  // namespace

ImageBox::ImageBox(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    // Qt no longer clears the background with this attribute, so paintEvent must fill the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

ImageBox::~ImageBox() = default;

int ImageBox::vbButtons(Qt::MouseButtons buttons)
{
    return (buttons.testFlag(Qt::LeftButton) ? 1 : 0) | (buttons.testFlag(Qt::RightButton) ? 2 : 0)
           | (buttons.testFlag(Qt::MiddleButton) ? 4 : 0);
}

int ImageBox::vbShift(Qt::KeyboardModifiers modifiers)
{
    return (modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0) | (modifiers.testFlag(Qt::ControlModifier) ? 2 : 0)
           | (modifiers.testFlag(Qt::AltModifier) ? 4 : 0);
}

void ImageBox::imageChanged()
{
    m_scaled = QImage();
    update();
}

void ImageBox::viewChanged() { update(); }

void ImageBox::resizeBox(QSize size)
{
    resize(size);
    setViewBoxSize(size);
}

void ImageBox::resizeEvent(QResizeEvent*) { update(); }

void ImageBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (hasImage()) {
        const QImage& img = pixels();
        const QSize shown = viewSize();
        if (shown == img.size()) {
            p.drawImage(QPoint(0, 0), img);
        } else {
            // The cache key changes when the pixels do, so the copy is remade for a new size or
            // changed image and reused otherwise.
            if (m_scaled.size() != shown || m_scaledKey != img.cacheKey()) {
                m_scaled = img.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                m_scaledKey = img.cacheKey();
            }
            p.drawImage(QPoint(0, 0), m_scaled);
        }
    }
    // White combined by XOR inverts what lies below, which keeps the outline visible on light and
    // dark areas alike.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    for (const OverlayRect& r : overlay())
        xorOutline(p, r);
    if (m_dragSelecting) {
        // QRect's right and bottom are inclusive, hence the added 1: a drag from x 10 to 14 passes
        // 15, and xorOutline ends at 14.
        const QRect band = QRect(m_dragStart, m_dragNow).normalized();
        xorOutline(p, OverlayRect{band.left(), band.top(), band.right() + 1, band.bottom() + 1, 1, 0});
    }
}

QPoint ImageBox::toImagePixels(QPoint view) const
{
    const QSize shown = viewSize();
    if (shown.isEmpty())
        return view;
    // Scales by image size over shown size: with 2000 pixels shown in 500, view x 100 becomes 400.
    return QPoint(qRound(double(view.x()) * ImgWidth() / shown.width()),
                  qRound(double(view.y()) * ImgHeight() / shown.height()));
}

void ImageBox::mousePressEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    if (e->button() == Qt::LeftButton && hasImage() && mouseSelectShape() != NoSelection) {
        m_dragSelecting = true;
        m_dragStart = m_dragNow = pt;
        update();
    }
    Q_EMIT MouseDown(vbButtons(e->button()), vbShift(e->modifiers()), pt.x(), pt.y());
}

void ImageBox::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    if (m_dragSelecting) {
        m_dragNow = pt;
        update();
    }
    // A move reports all the buttons held, so left and right together give 3; press and release
    // report the one that changed.
    Q_EMIT MouseMove(vbButtons(e->buttons()), vbShift(e->modifiers()), pt.x(), pt.y());
}

void ImageBox::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    if (m_dragSelecting && e->button() == Qt::LeftButton) {
        m_dragSelecting = false;
        // The selection is marked before MouseUp is emitted, so a handler already finds it in
        // place.
        markByMouse(toImagePixels(m_dragStart), toImagePixels(pt));
        update();
    }
    Q_EMIT MouseUp(vbButtons(e->button()), vbShift(e->modifiers()), pt.x(), pt.y());
}
