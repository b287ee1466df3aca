#pragma once
// Sizing, centring, scrolling and panning of the preview's image box inside its viewport, full-row
// selection of list views and the common-controls initialisation. All sizes are pixels.
#include <QPointF>
#include <QSize>

class QWidget;
class QScrollBar;
class ListView;

// What the view helpers need of the imaging control: its widget and its view members.
class PreviewBox {
public:
    virtual ~PreviewBox();
    virtual QWidget* widget() = 0;
    virtual bool ImgFitToView() const = 0;
    virtual int ImgViewWidth() const = 0;  // displayed size when fitting, for the widget's current size
    virtual int ImgViewHeight() const = 0;
    virtual int ImgWidth() const = 0;  // the image's own size
    virtual int ImgHeight() const = 0;
};

// The imaging control as the view helpers see it.
class ImageBox;
class ImageBoxPreview : public PreviewBox {
public:
    explicit ImageBoxPreview(ImageBox& box) : m_box(box) {}
    QWidget* widget() override;
    bool ImgFitToView() const override;
    int ImgViewWidth() const override;
    int ImgViewHeight() const override;
    int ImgWidth() const override;
    int ImgHeight() const override;

private:
    ImageBox& m_box;
};

// Sizes the box to the shown image, centres it when smaller than the viewport, sets both bars.
// Errors reach the caller.
void subSetScrollBars(QWidget* viewport, PreviewBox& box, QScrollBar* hbar, QScrollBar* vbar);
void subScrollVertical(QWidget* box, QScrollBar* vbar);
void subScrollHorizontal(QWidget* box, QScrollBar* hbar);
// Centres the picture in the container on each axis on which it is not larger.
void subCenterInContainer(QWidget* container, QWidget* picture);

// Pan of the preview by dragging: subBeginPan records the start (pixels) and switches the pan on,
// subPanPreview (X and Y in twips, as the mouse handlers pass them) scrolls the enabled bars while it is
// on, subEndPan switches it off and restores the pointer.
void subBeginPan(const QPointF& startPixels);
void subPanPreview(QWidget* box, double X, double Y, QScrollBar* hbar, QScrollBar* vbar);
void subEndPan();
bool fncPanActive();

// Switches full-row selection on or off, keeping the list's other extended styles; False on error
// (shown in a message only when showErrors).
bool fncListViewFullRowSelect(ListView* list, bool enable, bool showErrors);
// Qt's widgets need no library initialisation; kept so start-up reads as it always did.
void subInitCommonControls();
