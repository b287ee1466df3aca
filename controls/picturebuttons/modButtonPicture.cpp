#include "controls/picturebuttons/modButtonPicture.h"
#include "controls/picturebuttons/ButtonIcons.h"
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
        if (watched != m_button || event->type() != QEvent::Paint)
            return false;
        // The button paints its normal face, border, focus and caption first (into Qt's backing store,
        // which double-buffers the paint), then the icon is ANDed over it.
        static_cast<QObject*>(m_button)->event(event);
        if (!m_picture)
            return true;
        const QIcon icon = fncPictureIcon(m_picture);
        if (!icon.isNull()) {
            // A scalable icon in the palette's colours: drawn over the face at the screen's pixel ratio,
            // 16 px in the button's units whatever the scale.
            const QIcon::Mode mode = m_button->isEnabled() ? QIcon::Normal : QIcon::Disabled;
            const QPixmap pm = icon.pixmap(QSize(16, 16), m_button->devicePixelRatioF(), mode);
            QPainter p(m_button);
            p.drawPixmap(QPoint(5, qRound(m_button->height() / 2.0 - 8)), pm);
            return true;
        }
        const QPixmap pm = m_picture->pixmap();
        if (pm.isNull())
            return true;
        // The picture on the picture box's white background.
        QImage src(pm.size(), QImage::Format_ARGB32_Premultiplied);
        src.fill(Qt::white);
        {
            QPainter sp(&src);
            sp.drawPixmap(0, 0, pm);
        }
        const int W = m_button->width();
        const int H = m_button->height();
        const int y = qRound(H / 2.0 - pm.height() / 2.0);
        const QRect area(0, 0, std::min(W - 7, src.width()), std::min(H, src.height()));
        QPainter p(m_button);
        p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        p.drawImage(QPoint(5, y), src, area);
        return true;
    }

private:
    QPushButton* m_button;
    QPointer<QLabel> m_picture;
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
