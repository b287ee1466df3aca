#pragma once
// The imaging control: one widget that shows its current image and offers every Img... member of the
// program. Each family of members lives in its own class and file; this class joins them, paints the
// image at its shown size with the overlay above it, and reports the mouse in view pixels.
#include "platform/imagebox/acquire/ImgAcquire.h"
#include "platform/imagebox/documents/ImgDocuments.h"
#include "platform/imagebox/mergetext/ImgMergeText.h"
#include "platform/imagebox/metadata/ImgMetadata.h"
#include "platform/imagebox/pixels/ImgPixels.h"
#include "platform/imagebox/printing/ImgPrinting.h"
#include "platform/imagebox/view/ImgView.h"
#include <QImage>
#include <QPoint>
#include <QWidget>

class ImageBox : public QWidget,
                 public ImgView,
                 public ImgDocuments,
                 public ImgMetadata,
                 public ImgPrinting,
                 public ImgPixels,
                 public ImgMergeText,
                 public ImgAcquire {
    Q_OBJECT
public:
    explicit ImageBox(QWidget* parent = nullptr);
    ~ImageBox() override;

    // The host's free text; the main window keeps the shown file's path here.
    QString Tag;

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
    void afterLoad(const QString& path, int page) override;
    void afterSave(const QString& path) override;
    // Single-page TIFF saves follow the rules of document pages.
    bool saveAsSinglePageTiff(const QString& path) override;

Q_SIGNALS:
    // X and Y in view pixels (the pixels of the shown picture); MouseMove also fires without a button.
    void MouseDown(int Button, int Shift, int X, int Y);
    void MouseMove(int Button, int Shift, int X, int Y);
    void MouseUp(int Button, int Shift, int X, int Y);

protected:
    QSize viewBoxSize() const override { return size(); }
    void viewChanged() override;
    uint32_t backColor() const override { return ImgBackColor; }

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
