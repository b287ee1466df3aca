/*
 * Places an image widget inside a viewport and moves it by way of two scroll bars.
 * subSetScrollBars() fixes the size, the position and the range of the bars; the two scroll
 * routines then turn a bar's value into a negative offset of the widget. Dragging changes only the
 * bars' values, and its state is a single record shared by the whole process, so one pan can run
 * at a time.
 */
#include "foundation/input/ViewHelpers.h"
#include "platform/imagebox/box/ImageBox.h"
#include "core/Conversions.h"
#include "core/ErrorTrap.h"
#include "core/Interaction.h"
#include "platform/listview/ListView.h"
#include "core/Twips.h"
#include "core/VbError.h"
#include <QApplication>
#include <QScrollBar>
#include <QWidget>

PreviewBox::~PreviewBox() = default;

namespace {
// Ties go to the even number: 150.5 gives 150 and 49.5 gives 50.
int halfEven(double v) { return int(conv::roundHalfEven(v)); }

struct PanState {
    bool active = false;
    QPointF start;
};
PanState& pan()
{
    static PanState s;
    return s;
}
}

void subSetScrollBars(QWidget* viewport, PreviewBox& box, QScrollBar* hbar, QScrollBar* vbar)
{
    QWidget* b = box.widget();
    b->hide();
    // The fitted size is worked out from the widget's current size, so the box must fill the
    // viewport before ImgViewWidth() and ImgViewHeight() are asked.
    b->resize(viewport->size());
    const int w = box.ImgFitToView() ? box.ImgViewWidth() : box.ImgWidth();
    const int h = box.ImgFitToView() ? box.ImgViewHeight() : box.ImgHeight();
    b->resize(w, h);
    const QSize inner = viewport->contentsRect().size();
    // An inner width of 800 and an image of 500 leave 150 on the left; an image that is as wide or
    // wider starts at 0.
    const int x = inner.width() > w ? halfEven((inner.width() - w) / 2.0) : 0;
    const int y = inner.height() > h ? halfEven((inner.height() - h) / 2.0) : 0;
    b->move(viewport->contentsRect().left() + x, viewport->contentsRect().top() + y);
    hbar->setEnabled(b->width() > inner.width());
    vbar->setEnabled(b->height() > inner.height());
    // The maximum is the overhang; a bar whose image fits stays at 0 (and disabled).
    vbar->setRange(0, std::max(0, int(int16_t(std::clamp(b->height() - inner.height(), -32768, 32767)))));
    // An overhang of 40000 is held to 32767, and a negative one, from an image that fits, becomes
    // 0.
    hbar->setRange(0, std::max(0, int(int16_t(std::clamp(b->width() - inner.width(), -32768, 32767)))));
    b->show();
}

void subScrollVertical(QWidget* box, QScrollBar* vbar)
{
    ignoringErrors([&] { box->move(box->x(), -vbar->value()); });
}

void subScrollHorizontal(QWidget* box, QScrollBar* hbar)
{
    ignoringErrors([&] { box->move(-hbar->value(), box->y()); });
}

void subCenterInContainer(QWidget* container, QWidget* picture)
{
    ignoringErrors([&] {
        const QSize c = container->contentsRect().size();
        const QSize inner = picture->contentsRect().size();
        const QSize outer = picture->size();
        // The test uses the picture's inner size but the offset its outer size. With a container
        // of 400, an inner width of 398 and an outer width of 402, x is -1, so the frame hangs
        // over equally on both sides.
        const int x = inner.width() > c.width() ? 0 : halfEven((c.width() - outer.width()) / 2.0);
        const int y = inner.height() > c.height() ? 0 : halfEven((c.height() - outer.height()) / 2.0);
        // Positions count from the container's inner area, as its children's always have (inside a frame).
        picture->move(container->contentsRect().topLeft() + QPoint(x, y));
    });
}

void subBeginPan(const QPointF& startPixels)
{
    pan().active = true;
    pan().start = startPixels;
}

void subPanPreview(QWidget*, double X, double Y, QScrollBar* hbar, QScrollBar* vbar)
{
    ignoringErrors([&] {
        if (!pan().active)
            return;
        // The start was recorded in pixels, so the twips are converted before the two are
        // compared.
        const double px = conv::roundHalfEven(X / twips::kPerPixel);
        const double py = conv::roundHalfEven(Y / twips::kPerPixel);
        // With the bar at 50, the start at 200 and the pointer at 180, the new value is 70. The
        // start stays as recorded for the whole drag.
        if (hbar && hbar->isEnabled())
            hbar->setValue(conv::toInteger(hbar->value() + pan().start.x() - px));
        if (vbar && vbar->isEnabled())
            vbar->setValue(conv::toInteger(vbar->value() + pan().start.y() - py));
    });
}

void subEndPan()
{
    ignoringErrors([] {
        // Qt keeps override cursors on a stack, so one restore would only uncover the cursor
        // below.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        pan().active = false;
    });
}

bool fncPanActive() { return pan().active; }

bool fncListViewFullRowSelect(ListView* list, bool enable, bool showErrors)
{
    try {
        // Raised inside the try, so a null list ends in the handler below and returns false like
        // other failures.
        if (!list)
            vbRaise(vb::errObjectRequired);
        const unsigned style = list->extendedStyle();
        list->setExtendedStyle(enable ? (style | lvw::lvsFullRowSelect) : (style & ~unsigned(lvw::lvsFullRowSelect)));
        return true;
    } catch (const VbError& e) {
        if (showErrors)
            MsgBox(e.description(), vbmsg::vbCritical);
        return false;
    } catch (...) {
        return false;
    }
}

void subInitCommonControls() {}

// The adapter keeps only a reference, so the ImageBox must outlive it.
QWidget* ImageBoxPreview::widget() { return &m_box; }
bool ImageBoxPreview::ImgFitToView() const { return m_box.ImgFitToView(); }
int ImageBoxPreview::ImgViewWidth() const { return m_box.ImgViewWidth(); }
int ImageBoxPreview::ImgViewHeight() const { return m_box.ImgViewHeight(); }
int ImageBoxPreview::ImgWidth() const { return m_box.ImgWidth(); }
int ImageBoxPreview::ImgHeight() const { return m_box.ImgHeight(); }
