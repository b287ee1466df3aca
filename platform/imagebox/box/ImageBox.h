#pragma once
// The imaging control as a widget: shows the current image of its ImageCore at its shown size with the
// overlay above it, and reports the mouse in view pixels. Everything else is the core's.
#include "platform/imagebox/control/ImageCore.h"
#include <QImage>
#include <QPoint>
#include <QWidget>

class ImageBox : public QWidget, public ImageCore {
    Q_OBJECT
public:
    explicit ImageBox(QWidget* parent = nullptr);
    ~ImageBox() override;

    // The control's own placement properties, in pixels of its container. Visible is the property as
    // the host set it, also while the window around the box is hidden.
    bool Visible() const { return !isHidden(); }
    void Visible(bool visible) { setVisible(visible); }
    int Left() const { return x(); }
    void Left(int v) { move(v, y()); }
    int Top() const { return y(); }
    void Top(int v) { move(x(), v); }
    int Width() const { return width(); }
    void Width(int v) { resize(v, height()); }
    int Height() const { return height(); }
    void Height(int v) { resize(width(), v); }

    // Mouse button and shift codes of the events: 1 left, 2 right, 4 middle; 1 Shift, 2 Ctrl, 4 Alt.
    static int vbButtons(Qt::MouseButtons buttons);
    static int vbShift(Qt::KeyboardModifiers modifiers);

    void imageChanged() override;
    void resizeBox(QSize size) override;

Q_SIGNALS:
    // X and Y in view pixels (the pixels of the shown picture); MouseMove also fires without a button.
    void MouseDown(int Button, int Shift, int X, int Y);
    void MouseMove(int Button, int Shift, int X, int Y);
    void MouseUp(int Button, int Shift, int X, int Y);

protected:
    QSize viewBoxSize() const override { return size(); }
    void viewChanged() override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPoint toImagePixels(QPoint view) const;

    QImage m_scaled;  // the image at its shown size, while neither changes
    qint64 m_scaledKey = 0;
    bool m_dragSelecting = false;
    QPoint m_dragStart;
    QPoint m_dragNow;
};
