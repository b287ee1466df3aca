#pragma once
// The full-screen preview (F11): the shown picture fitted to the whole screen on a dark backdrop,
// drawn at the screen's device pixel ratio. Escape or F11 leaves it; it deletes itself when closed.
#include <QImage>
#include <QPointer>
#include <QWidget>

class FullScreenPreview : public QWidget {
public:
    // Shows the picture full screen on the screen of `near` (may be null).
    static FullScreenPreview* showPicture(const QImage& picture, QWidget* near);
    const QImage& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    explicit FullScreenPreview(const QImage& picture);
    QImage m_picture;
    QPointer<QWidget> m_return;  // the window that is active again when this one closes
};
