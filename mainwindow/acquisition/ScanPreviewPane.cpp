/*
 * Draws the preview scan in an image box and lets the user drag the area to scan on it, turning
 * pixel corners into fractions of the view and back. The image box's mouse signals go through the
 * three mouse methods to a SelectionEditor, which shares intSelectionState with this object; 1
 * waits for a drag, 3 is a finished outline with handles. mouseUp() reports a new area through
 * areaChosen, while showArea() draws one without reporting it, so an area set by the window does
 * not come back as a change.
 */
#include "mainwindow/acquisition/ScanPreviewPane.h"
#include "mainwindow/mousetools/SelectionEditor.h"
#include "platform/imagebox/box/ImageBox.h"
#include <QVBoxLayout>
#include <algorithm>

namespace {
// A press and release closer than this is a click, not an area.
constexpr int kLeastDrag = 3;
}

ScanPreviewPane::ScanPreviewPane(QWidget* parent) : QFrame(parent)
{
    // A sunken frame shows where the preview goes before there is one.
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ibPreview = new ImageBox(this);
    ibPreview->setObjectName(QStringLiteral("ibPreview"));
    ibPreview->ImgFitToView(true);
    ibPreview->ImgDrawMode = 15;
    ibPreview->ImgDrawStyle = 1;
    layout->addWidget(ibPreview);
    editor = std::make_unique<SelectionEditor>(*this, *ibPreview, intSelectionState, lngMouseMode);
    editor->setPointer = [this](Qt::CursorShape s) { ibPreview->setCursor(s); };
    connect(ibPreview, &ImageBox::MouseDown, this, [this](int, int, int x, int y) { mouseDown(x, y); });
    connect(ibPreview, &ImageBox::MouseMove, this, [this](int, int, int x, int y) { mouseMove(x, y); });
    connect(ibPreview, &ImageBox::MouseUp, this, [this](int, int, int, int) { mouseUp(); });
    setMouseTracking(true);
    ibPreview->setMouseTracking(true);
}

ScanPreviewPane::~ScanPreviewPane() = default;

bool ScanPreviewPane::hasPreview() const { return ibPreview->ImgHasImage(); }

void ScanPreviewPane::showPreview(const QImage& bed)
{
    editor->subClearSelection();
    ibPreview->ImgBitmapHandle(bed);
    ibPreview->ImgFitToView(true);
    intSelectionState = 1;
    if (!m_shownArea.isEmpty())
        showArea(m_shownArea);
}

void ScanPreviewPane::showArea(const QRectF& part)
{
    // Stored before the test below, so that an area given before there is a preview is drawn later
    // by showPreview().
    m_shownArea = part;
    if (!hasPreview() || (intSelectionState >= 2 && intSelectionState != 3))
        return;
    const QSize view = ibPreview->viewSize();
    editor->subClearSelection();
    const QRectF p = part.normalized();
    SelectionRect.x1 = int16_t(std::lround(p.left() * view.width()));
    SelectionRect.y1 = int16_t(std::lround(p.top() * view.height()));
    // The right and bottom fractions lie one pixel past the last covered one, hence the minus one:
    // on a view 300 wide, 0.5 gives 149 and 1.0 gives 299.
    SelectionRect.x2 = int16_t(std::clamp(int(std::lround(p.right() * view.width())) - 1, 0, view.width() - 1));
    SelectionRect.y2 = int16_t(std::clamp(int(std::lround(p.bottom() * view.height())) - 1, 0, view.height() - 1));
    intSelectionState = 2;
    editor->drawOutline();
    intSelectionState = 3;
    editor->subSetSelectionHandles();
    editor->subDrawSelectionHandles();
}

void ScanPreviewPane::mouseDown(int X, int Y)
{
    if (!hasPreview())
        return;
    if (intSelectionState == 3 && editor->hitTest(X, Y) == 0) {
        // Outside the area and its handles: a new area starts here.
        editor->subClearSelection();
        intSelectionState = 1;
    }
    if (intSelectionState == 3)
        editor->intSelectionHit = int16_t(editor->hitTest(X, Y));
    editor->mouseDown(X, Y);
}

void ScanPreviewPane::mouseMove(int X, int Y)
{
    if (!hasPreview())
        return;
    const QSize view = ibPreview->viewSize();
    // A drag past the edge stops at the last pixel. The inner max keeps the upper bound at 0 for
    // an empty view, as std::clamp needs low <= high.
    editor->mouseMove(std::clamp(X, 0, std::max(0, view.width() - 1)),
                      std::clamp(Y, 0, std::max(0, view.height() - 1)));
}

void ScanPreviewPane::mouseUp()
{
    if (!hasPreview())
        return;
    editor->mouseUp();
    if (intSelectionState != 3)
        return;
    const SelectionRectangle& r = SelectionRect;
    if (std::abs(r.x2 - r.x1) < kLeastDrag || std::abs(r.y2 - r.y1) < kLeastDrag) {
        showArea(m_shownArea);  // a click: the area stays as it was
        return;
    }
    const QSize view = ibPreview->viewSize();
    // The plus one undoes the minus one of showArea(): x 0 to 149 on a view 300 wide gives 0 to
    // 0.5. Min and max allow for a drag to the left or upwards.
    const QRectF part(
        QPointF(double(std::min(r.x1, r.x2)) / view.width(), double(std::min(r.y1, r.y2)) / view.height()),
        QPointF(double(std::max(r.x1, r.x2) + 1) / view.width(), double(std::max(r.y1, r.y2) + 1) / view.height()));
    m_shownArea = part;
    if (areaChosen)
        areaChosen(part);
}
