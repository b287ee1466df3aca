#pragma once
// The program's own two-pane splitter. The host makes the two panes children of the splitter, hands them
// over (LeftOrTopControl, RightOrBottomControl) and from then on only moves and sizes the splitter: each
// resize puts the bar at the stored percentage and moves both panes around it. Inside, the control works
// in twips (15 per pixel); the panes are placed in pixels converted from them.
//
// Events, in this order: Resize, SplitComplete, SplitMove, SplitBegin.
#include "controls/splitter/PropertyBag.h"
#include "controls/splitter/SplitterGeometry.h"
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <cstdint>

class Splitter : public QWidget {
    Q_OBJECT
public:
    explicit Splitter(QWidget* parent = nullptr);

    WId ContainerHwnd() const;
    bool Enabled() const;
    void setEnabledBar(bool on);  // the Enabled Let: whether the bar reacts to the mouse
    WId hWnd() const { return winId(); }
    void Refresh();

    QWidget* LeftOrTopControl() const { return m_first; }
    void setLeftOrTopControl(QWidget* pane);
    int32_t Orientation() const { return m_geo.Orientation; }
    void setOrientation(int32_t v);
    QWidget* RightOrBottomControl() const { return m_second; }
    void setRightOrBottomControl(QWidget* pane);
    int32_t SplitterWidth() const { return m_geo.SplitterWidth; }
    void setSplitterWidth(int32_t v);
    int32_t SplitterPosition() const { return m_geo.SplitterPosition; }
    void setSplitterPosition(int32_t v);
    int32_t SplitterMax() const { return m_geo.SplitterMax; }
    void setSplitterMax(int32_t v);
    int32_t SplitterMin() const { return m_geo.SplitterMin; }
    void setSplitterMin(int32_t v);
    uint32_t SplitterColor() const { return m_color; }  // OLE colour
    void setSplitterColor(uint32_t ole);

    // Run time (True) or design time (False): at design time the panes are never moved. A control made
    // in code runs; ReadProperties takes the host's mode.
    bool userMode() const { return m_userMode; }
    void setUserMode(bool on) { m_userMode = on; }

    void ReadProperties(const PropertyBag& bag, bool ambientUserMode);
    void WriteProperties(PropertyBag& bag) const;
    // Keys marked changed for the host's property bag since the last clearChangedProperties().
    const QSet<QString>& changedProperties() const { return m_changed; }
    void clearChangedProperties() { m_changed.clear(); }

    // The bar and the drag ghost, and their rectangles in twips.
    QWidget* picSplitter() const { return m_bar; }
    QWidget* picMover() const { return m_mover; }
    QRectF barRect() const { return m_barRect; }
    QRectF ghostRect() const { return m_ghostRect; }

Q_SIGNALS:
    void Resize();
    void SplitComplete();
    void SplitMove();
    void SplitBegin();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncSize();
    void placeGhostAtPosition();
    void setBar(const QRectF& r);
    void setGhost(const QRectF& r);
    void markChanged(const QString& key) { m_changed.insert(key); }
    static QRect toPixels(const QRectF& twipsRect);

    SplitterGeometry m_geo;
    QPointer<QWidget> m_first, m_second;
    QWidget* m_bar;
    QWidget* m_mover;
    QRectF m_barRect, m_ghostRect;
    uint32_t m_color = 0x8000000Fu;
    bool m_userMode = true;
    bool m_dragging = false;
    QSet<QString> m_changed;
};
