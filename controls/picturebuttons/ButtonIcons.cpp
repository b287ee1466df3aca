/*
 * Loads SVG pictures from the compiled-in resources and wraps each in an icon engine that
 * recolours and renders it when a pixmap is asked for, so one icon follows the application
 * palette, the mode and the requested size. An icon can also be stored on a label as a dynamic
 * property, from which the button painting reads it back.
 */
#include "controls/picturebuttons/ButtonIcons.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIconEngine>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>

// Resources of a static library are registered by hand, outside any namespace.
static void initButtonIconResources() { Q_INIT_RESOURCE(buttonicons); }

namespace {
// Shared by subSetPictureIcon and fncPictureIcon; the icon is found again only while both use the
// same key.
const char* const kIconProperty = "vtButtonIcon";

// Draws one SVG with its placeholder colour (#000000) replaced by the palette colour of the mode.
class PaletteSvgEngine : public QIconEngine {
public:
    explicit PaletteSvgEngine(QByteArray svg) : m_svg(std::move(svg)) {}
    QIconEngine* clone() const override { return new PaletteSvgEngine(m_svg); }
    QString key() const override { return QStringLiteral("vt-palette-svg"); }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        if (size.isEmpty())
            return {};
        const QPalette pal = QApplication::palette();
        QColor c = pal.color(QPalette::Active, QPalette::ButtonText);
        if (mode == QIcon::Disabled)
            c = pal.color(QPalette::Disabled, QPalette::ButtonText);
        else if (mode == QIcon::Selected)
            c = pal.color(QPalette::Active, QPalette::HighlightedText);
        // Each call recolours its own copy, so m_svg keeps the placeholder and a later palette
        // change is still picked up. The replacement is textual: only colours written exactly as
        // #000000 change.
        QByteArray svg = m_svg;
        svg.replace("#000000", c.name(QColor::HexRgb).toLatin1());
        QSvgRenderer renderer(svg);
        QImage img(size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        // An unreadable SVG leaves the image fully transparent, still in the requested size.
        if (renderer.isValid()) {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
        }
        return QPixmap::fromImage(img);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // rect is in logical units: at a ratio of 1.5 a 16 x 16 rect is rendered as 24 x 24
        // pixels, and the ratio set on the pixmap makes it cover 16 x 16 units again.
        QPixmap pm = pixmap((QSizeF(rect.size()) * dpr).toSize(), mode, state);
        pm.setDevicePixelRatio(dpr);
        painter->drawPixmap(rect.topLeft(), pm);
    }

private:
    QByteArray m_svg;
};
}

QStringList fncButtonIconNames()
{
    initButtonIconResources();
    QStringList names;
    // Cutting the four characters of ".svg" gives the name that fncButtonIcon expects, since it
    // appends the extension itself.
    for (const QString& f : QDir(QStringLiteral(":/buttonicons")).entryList({QStringLiteral("*.svg")}, QDir::Files))
        names << f.chopped(4);
    return names;
}

QIcon fncButtonIcon(const QString& name)
{
    initButtonIconResources();
    QFile f(QStringLiteral(":/buttonicons/%1.svg").arg(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QIcon(new PaletteSvgEngine(f.readAll()));
}

void subSetPictureIcon(QLabel* picture, const QIcon& icon)
{
    if (!picture)
        return;
    picture->setProperty(kIconProperty, QVariant::fromValue(icon));
    picture->setPixmap(icon.pixmap(QSize(16, 16)));
}

QIcon fncPictureIcon(const QLabel* picture)
{
    // A label without the property gives a null icon, which is how ButtonPictureProc knows to
    // paint the label's plain bitmap instead.
    return picture ? picture->property(kIconProperty).value<QIcon>() : QIcon();
}
