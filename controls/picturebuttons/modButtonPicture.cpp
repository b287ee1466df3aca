#include "modButtonPicture.h"
#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace {
const char* const kProc = "lpPROC";
const char* const kPicture = "PctOBJ";

// The installed painting of a set-up button (the window procedure of the classic control).
class ButtonPictureProc : public QObject {
public:
    ButtonPictureProc(QPushButton* button, QLabel* picture) : QObject(button), m_button(button), m_picture(picture) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_button || event->type() != QEvent::Paint || m_inside)
            return false;
        // The button paints its normal face, border, focus and caption into memory first.
        const qreal dpr = m_button->devicePixelRatioF();
        QImage face(m_button->size() * dpr, QImage::Format_ARGB32_Premultiplied);
        face.setDevicePixelRatio(dpr);
        face.fill(m_button->palette().button().color());
        m_inside = true;
        m_button->render(&face, QPoint(), QRegion(), QWidget::DrawChildren);
        m_inside = false;
        if (m_picture) {
            const QPixmap pm = m_picture->pixmap();
            if (!pm.isNull()) {
                // The picture on the picture box's white background, ANDed over the face.
                QImage src(pm.size(), QImage::Format_ARGB32_Premultiplied);
                src.fill(Qt::white);
                {
                    QPainter sp(&src);
                    sp.drawPixmap(0, 0, pm);
                }
                const int h = pm.height();
                const int H = m_button->height();
                const int y = qRound(H / 2.0 - h / 2.0);
                const int W = m_button->width();
                QPainter fp(&face);
                fp.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
                fp.drawImage(QRect(5, y, std::min(W - 7, src.width()), std::min(H, src.height())), src,
                             QRect(0, 0, std::min(W - 7, src.width()), std::min(H, src.height())));
            }
        }
        QPainter p(m_button);
        p.drawImage(0, 0, face);
        return true;
    }

private:
    QPushButton* m_button;
    QPointer<QLabel> m_picture;
    bool m_inside = false;
};
}

QString fncPadButtonCaption(const QString& caption, int buttonWidthPx, const QFont& font)
{
    const int m = caption.contains(QLatin1Char('&')) ? 5 : 11;
    const QFontMetrics fm(font);
    QString out = caption;
    for (int i = 0; i < buttonWidthPx; ++i) {
        out += QLatin1Char(' ');
        if (fm.horizontalAdvance(out) >= buttonWidthPx - m)
            break;
    }
    return out;
}

void subSetButtonPicture(QPushButton* button, QLabel* picture)
{
    picture->setFont(button->font());
    picture->setAutoFillBackground(true);
    QPalette pal = picture->palette();
    pal.setColor(QPalette::Window, Qt::white);
    picture->setPalette(pal);
    if (!picture->pixmap().isNull())
        picture->resize(picture->pixmap().size());
    picture->hide();

    button->setText(fncPadButtonCaption(button->text(), button->width(), picture->font()));

    auto* proc = new ButtonPictureProc(button, picture);
    button->installEventFilter(proc);
    button->setProperty(kProc, QVariant::fromValue<QObject*>(proc));
    button->setProperty(kPicture, QVariant::fromValue<QObject*>(picture));
    button->update();
}

void subRemoveButtonPicture(QPushButton* button)
{
    if (!button)
        return;
    QObject* proc = button->property(kProc).value<QObject*>();
    if (!proc)
        return;
    button->removeEventFilter(proc);
    delete proc;
    button->setProperty(kProc, QVariant());
    button->setProperty(kPicture, QVariant());
    button->update();
}

bool fncButtonHasPicture(const QPushButton* button)
{
    return button && button->property(kProc).value<QObject*>() != nullptr;
}
