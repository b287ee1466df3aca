/*
 * Opens a borderless window over one screen, paints a private copy of the picture centred in it,
 * and goes away on a key or a double click. The static showPicture is the only way in, because the
 * constructor is private and the window has to live on the heap to delete itself. It also notes
 * the window to bring back to the front on closing.
 */
#include "mainwindow/preview/FullScreenPreview.h"
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

FullScreenPreview::FullScreenPreview(const QImage& picture) : QWidget(nullptr), m_picture(picture)
{
    setObjectName(QStringLiteral("FullScreenPreview"));
    // The pointer showPicture returns is valid only until the window closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(QStringLiteral("Full-screen preview"));
    setAccessibleDescription(QStringLiteral("Press Escape or F11 to leave"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::BlankCursor);
}

FullScreenPreview* FullScreenPreview::showPicture(const QImage& picture, QWidget* near)
{
    auto* w = new FullScreenPreview(picture);
    w->m_return = near ? near->window() : nullptr;
    // Placing the window on that screen first makes full screen open there.
    if (near && near->screen())
        w->setGeometry(near->screen()->geometry());
    w->showFullScreen();
    w->raise();
    w->activateWindow();
    w->setFocus();
    return w;
}

void FullScreenPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Shadow));
    if (m_picture.isNull())
        return;
    // Fitted in device pixels, never enlarged past the picture's own size, centred.
    const qreal dpr = devicePixelRatioF();
    // A window of 1920 x 1080 at ratio 1.5 has 2880 x 1620 device pixels. A 4000 x 3000 picture is
    // scaled to 2160 x 1620, which is 1440 x 1080 in logical units and leaves 240 on each side.
    const QSize room = (QSizeF(size()) * dpr).toSize();
    QSize drawn = m_picture.size();
    if (drawn.width() > room.width() || drawn.height() > room.height())
        drawn.scale(room, Qt::KeepAspectRatio);
    const QImage scaled = m_picture.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QSizeF logical = QSizeF(scaled.size()) / dpr;
    const QRectF target((width() - logical.width()) / 2.0, (height() - logical.height()) / 2.0, logical.width(),
                        logical.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, scaled);
}

void FullScreenPreview::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F11) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FullScreenPreview::mouseDoubleClickEvent(QMouseEvent*) { close(); }

void FullScreenPreview::closeEvent(QCloseEvent* event)
{
    // The guarded pointer is null if that window was destroyed in the meantime.
    if (m_return) {
        m_return->raise();
        m_return->activateWindow();
    }
    QWidget::closeEvent(event);
}
