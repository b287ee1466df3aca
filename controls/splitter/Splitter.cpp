/*
 * Shows a draggable bar between two panes and lays the panes out around it. m_geo does the
 * arithmetic in twips; this code feeds it the widget's size, converts its rectangles to pixels and
 * moves the child widgets. m_ghostRect is where the bar is to go and m_barRect where it stands;
 * Refresh copies the first to the second and then places the panes. Resizes and changes of
 * position or limits therefore place the ghost before they call Refresh, while a drag moves only
 * the ghost until the button is released.
 */
#include "controls/splitter/Splitter.h"
#include "core/OleColor.h"
#include "core/Twips.h"
#include <QMouseEvent>
#include <cmath>

namespace {
void paintSolid(QWidget* w, const QColor& c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}
}

Splitter::Splitter(QWidget* parent) : QWidget(parent)
{
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("picSplitter"));
    m_mover = new QWidget(this);
    m_mover->setObjectName(QStringLiteral("picMover"));
    paintSolid(m_bar, ole::toQColor(m_color));
    paintSolid(m_mover, ole::toQColor(0x808080));
    m_mover->hide();
    m_bar->setCursor(Qt::SizeHorCursor);
    // The bar is a plain child widget, so the splitter sees its mouse events only through this
    // filter.
    m_bar->installEventFilter(this);
    syncSize();
    // The ghost comes first because the bar is then given the ghost's rectangle.
    placeGhostAtPosition();
    setBar(m_ghostRect);
}

WId Splitter::ContainerHwnd() const { return parentWidget() ? parentWidget()->winId() : 0; }

bool Splitter::Enabled() const { return m_bar->isEnabled(); }

void Splitter::setEnabledBar(bool on)
{
    m_bar->setEnabled(on);
    markChanged(QStringLiteral("Enabled"));
}

QRect Splitter::toPixels(const QRectF& r)
{
    // Edge by edge, so panes and bar that meet in twips also meet in pixels.
    const int x0 = qRound(r.left() / twips::kPerPixel), y0 = qRound(r.top() / twips::kPerPixel);
    // With 15 twips per pixel, a bar from 100 to 170 twips covers pixels 7 to 11, and a pane
    // starting at 170 also starts at 11. Rounding the width by itself would give 5 pixels and
    // overlap that pane by one.
    const int x1 = qRound(r.right() / twips::kPerPixel), y1 = qRound(r.bottom() / twips::kPerPixel);
    // A control narrower than the bar yields a negative pane width, which becomes zero here.
    return QRect(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

void Splitter::syncSize()
{
    m_geo.width = twips::fromPixels(width());
    m_geo.height = twips::fromPixels(height());
    m_geo.innerWidth = twips::fromPixels(contentsRect().width());
    m_geo.innerHeight = twips::fromPixels(contentsRect().height());
}

void Splitter::setBar(const QRectF& r)
{
    m_barRect = r;
    m_bar->setGeometry(toPixels(r));
}

void Splitter::setGhost(const QRectF& r)
{
    m_ghostRect = r;
    m_mover->setGeometry(toPixels(r));
}

void Splitter::placeGhostAtPosition()
{
    syncSize();  // a hidden control gets its resize event only when shown
    setGhost(m_geo.atPosition());
}

void Splitter::Refresh()
{
    // Whatever the ghost holds becomes the bar's place, so a caller that changes the position must
    // place the ghost first.
    setBar(m_ghostRect);
    // At design time the bar still moves, but the panes stay where the host put them.
    if (!m_userMode)
        return;
    // A pane that went away is skipped; nothing is reported.
    if (m_first)
        m_first->setGeometry(toPixels(m_geo.firstPane(m_barRect)));
    if (m_second)
        m_second->setGeometry(toPixels(m_geo.secondPane(m_barRect)));
    // Panes are siblings of the bar and could cover it, so the bar is raised above them, and a
    // visible ghost above the bar.
    m_bar->raise();
    if (m_mover->isVisible())
        m_mover->raise();
}

void Splitter::setLeftOrTopControl(QWidget* pane)
{
    m_first = pane;
    markChanged(QStringLiteral("LeftOrTopControl"));
    Refresh();
}

void Splitter::setRightOrBottomControl(QWidget* pane)
{
    m_second = pane;
    markChanged(QStringLiteral("RightOrBottomControl"));
    Refresh();
}

void Splitter::setOrientation(int32_t v)
{
    m_geo.Orientation = v;
    // atPosition computes from the stored size, so that is brought up to date first. Bar and ghost
    // are placed here; the panes follow at the next Refresh.
    syncSize();
    m_bar->setCursor(v == 1 ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    setBar(m_geo.atPosition());
    setGhost(m_barRect);
    markChanged(QStringLiteral("Orientation"));
}

void Splitter::setSplitterWidth(int32_t v)
{
    m_geo.SplitterWidth = v;
    markChanged(QStringLiteral("SplitterWidth"));
    QRectF b = m_barRect;
    b.setWidth(v);
    setBar(b);
    placeGhostAtPosition();
    Refresh();
}

void Splitter::setSplitterPosition(int32_t v)
{
    // The value is clamped to the limits in force now, so the stored position can differ from v.
    m_geo.letPosition(v);
    markChanged(QStringLiteral("SplitterPosition"));
    placeGhostAtPosition();
    Refresh();
}

void Splitter::setSplitterMax(int32_t v)
{
    m_geo.letMax(v);
    markChanged(QStringLiteral("SplitterMax"));
    placeGhostAtPosition();
    Refresh();
}

void Splitter::setSplitterMin(int32_t v)
{
    m_geo.letMin(v);
    markChanged(QStringLiteral("SplitterMin"));
    placeGhostAtPosition();
    Refresh();
}

void Splitter::setSplitterColor(uint32_t ole)
{
    m_color = ole;
    paintSolid(m_bar, ole::toQColor(ole));
    markChanged(QStringLiteral("SplitterColor"));
}

void Splitter::resizeEvent(QResizeEvent*)
{
    syncSize();
    // Sent when the new size is known but before bar and panes move: a handler still sees the old
    // layout, and settings it changes count in the placement that follows.
    Q_EMIT Resize();
    placeGhostAtPosition();
    Refresh();
}

bool Splitter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_bar)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_dragging = true;
        // Starting the ghost on the bar means that a press and release without a move leaves the
        // bar in place.
        setGhost(m_barRect);
        m_mover->show();
        m_mover->raise();
        Q_EMIT SplitBegin();
        return true;
    case QEvent::MouseMove: {
        // Only moves with the button held take part: hovering over the bar leaves the position alone.
        if (!m_dragging)
            return false;
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint local = me->position().toPoint();
        const double pointer = twips::fromPixels(m_geo.vertical() ? local.x() : local.y());
        // The pointer is measured from the bar window, which sits at its pixel-rounded place.
        const QRect px = m_bar->geometry();
        // A bar at 100 twips sits at pixel 7, which is 105 twips. A pointer 3 pixels (45 twips)
        // inside it is therefore at 150; adding to the unrounded 100 would put the ghost 5 twips
        // off.
        const double barEdgePx = twips::fromPixels(m_geo.vertical() ? px.left() : px.top());
        QRectF bar = m_barRect;
        if (m_geo.vertical())
            bar.moveLeft(barEdgePx);
        else
            bar.moveTop(barEdgePx);
        QRectF ghost;
        // A refused move leaves the ghost at its last accepted place, yet SplitMove is sent all
        // the same. The bar stays still during the drag, so the pointer is measured from a fixed
        // origin throughout.
        if (m_geo.dragMove(bar, pointer, ghost))
            setGhost(ghost);
        Q_EMIT SplitMove();
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_dragging)
            return false;
        m_dragging = false;
        // The bar takes the exact edge of the drag, while SplitterPosition holds a whole
        // percentage; the next resize places the bar from that percentage and can shift it
        // slightly.
        setBar(m_ghostRect);
        m_mover->hide();
        Refresh();
        // Sent last, so a handler finds bar and panes in their final places.
        Q_EMIT SplitComplete();
        return true;
    default: return QWidget::eventFilter(watched, event);
    }
}

// Values equal to the default are dropped from the bag, so each default here must match the one
// ReadProperties falls back to.
void Splitter::WriteProperties(PropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("Enabled"), Enabled(), true);
    bag.WriteProperty(QStringLiteral("LeftOrTopControl"), QVariant::fromValue<QWidget*>(m_first.data()),
                      QVariant::fromValue<QWidget*>(nullptr));
    bag.WriteProperty(QStringLiteral("Orientation"), m_geo.Orientation, 0);
    bag.WriteProperty(QStringLiteral("RightOrBottomControl"), QVariant::fromValue<QWidget*>(m_second.data()),
                      QVariant::fromValue<QWidget*>(nullptr));
    bag.WriteProperty(QStringLiteral("SplitterPosition"), m_geo.SplitterPosition, 50);
    bag.WriteProperty(QStringLiteral("SplitterMax"), m_geo.SplitterMax, 90);
    bag.WriteProperty(QStringLiteral("SplitterMin"), m_geo.SplitterMin, 10);
    bag.WriteProperty(QStringLiteral("SplitterColor"), m_color, 0x8000000Fu);
    bag.WriteProperty(QStringLiteral("SplitterWidth"), m_geo.SplitterWidth, 70);
}

void Splitter::ReadProperties(const PropertyBag& bag, bool ambientUserMode)
{
    // Set before the setters run, because they call Refresh, which consults the mode to decide
    // whether panes may move.
    m_userMode = ambientUserMode;
    m_bar->setEnabled(bag.ReadProperty(QStringLiteral("Enabled"), true).toBool());
    // Assigned directly, without the setters, so no layout runs before the other settings are
    // read.
    m_first = bag.ReadProperty(QStringLiteral("LeftOrTopControl")).value<QWidget*>();
    m_second = bag.ReadProperty(QStringLiteral("RightOrBottomControl")).value<QWidget*>();
    setSplitterColor(bag.ReadProperty(QStringLiteral("SplitterColor"), 0x8000000Fu).toUInt());
    setSplitterWidth(bag.ReadProperty(QStringLiteral("SplitterWidth"), 70).toInt());
    // The limits are read before the position, which is clamped to them: with a stored maximum of
    // 98, a position of 95 would be cut to the default maximum of 90 if read first. Likewise a
    // stored minimum of 95 would become 89 if read before that maximum.
    setSplitterMax(bag.ReadProperty(QStringLiteral("SplitterMax"), 90).toInt());
    setSplitterMin(bag.ReadProperty(QStringLiteral("SplitterMin"), 10).toInt());
    setSplitterPosition(bag.ReadProperty(QStringLiteral("SplitterPosition"), 50).toInt());
    setOrientation(bag.ReadProperty(QStringLiteral("Orientation"), 0).toInt());
    paintSolid(m_bar, ole::toQColor(m_color));
    QRectF b = m_barRect;
    b.setWidth(m_geo.SplitterWidth);
    setBar(b);
}
