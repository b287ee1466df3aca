/*
 * Shows a grab of the screen full size and lets the user outline a part of it, which is cropped
 * and handed to the owner. Clicks and moves on the image go through the OnImg methods to a
 * SelectionEditor that shares intSelectionState with this window: 1 is armed for a new outline, 3
 * is a finished one. ShowPicture() starts a round; a toolbar button or a double click ends it in
 * subAccept() or subCancel(). An accept that finds nothing to cut leaves the picker open and armed
 * again.
 */
#include "mainwindow/acquisition/fCaptureRectangle.h"
#include "mainwindow/acquisition/Acquisition.h"
#include "mainwindow/mousetools/SelectionEditor.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/screengrab/modCapture.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace {
// The four toolbar pictures: new selection, take it, hide the toolbar, cancel.
QIcon barIcon(int i)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(30, 30, 30), 2);
    switch (i) {
    case 0:
        pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        p.drawRect(3, 4, 14, 12);
        break;
    case 1:
        pen.setColor(QColor(20, 130, 40));
        pen.setWidth(3);
        p.setPen(pen);
        p.drawPolyline(QPolygon({QPoint(3, 10), QPoint(8, 15), QPoint(17, 4)}));
        break;
    case 2:
        p.setPen(pen);
        p.drawPolyline(QPolygon({QPoint(4, 13), QPoint(10, 6), QPoint(16, 13)}));
        break;
    default:
        pen.setColor(QColor(180, 30, 30));
        pen.setWidth(3);
        p.setPen(pen);
        p.drawLine(4, 4, 16, 16);
        p.drawLine(16, 4, 4, 16);
        break;
    }
    return QIcon(pm);
}
}

fCaptureRectangle::fCaptureRectangle(Acquisition& owner)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_owner(owner)
{
    setObjectName(QStringLiteral("fCaptureRectangle"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    ImageBox1 = new ImageBox(this);
    ImageBox1->setObjectName(QStringLiteral("ImageBox1"));
    ImageBox1->ImgZoom(100);
    // The box's double clicks are caught by eventFilter(); its presses, moves and releases arrive
    // through the signals connected below.
    ImageBox1->installEventFilter(this);
    Toolbar1 = new QWidget(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setAutoFillBackground(true);
    picPosition = new QWidget(Toolbar1);
    auto* row = new QHBoxLayout(picPosition);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (int i = 0; i < 4; ++i) {
        cmdBar[size_t(i)] = new QToolButton(picPosition);
        cmdBar[size_t(i)]->setObjectName(QStringLiteral("cmdBar%1").arg(i));
        cmdBar[size_t(i)]->setIcon(barIcon(i));
        cmdBar[size_t(i)]->setIconSize(QSize(20, 20));
        cmdBar[size_t(i)]->setAutoRaise(true);
        row->addWidget(cmdBar[size_t(i)]);
        connect(cmdBar[size_t(i)], &QToolButton::clicked, this, [this, i] { cmdBar_Click(int16_t(i)); });
    }
    editor = std::make_unique<SelectionEditor>(*this, *ImageBox1, intSelectionState, lngMouseMode);
    // The pointer is the application's override cursor. An existing one is changed rather than
    // stacked, so that the single restore for the arrow is enough to get the normal pointer back.
    editor->setPointer = [](Qt::CursorShape s) {
        if (s == Qt::ArrowCursor)
            QApplication::restoreOverrideCursor();
        else if (QApplication::overrideCursor())
            QApplication::changeOverrideCursor(s);
        else
            QApplication::setOverrideCursor(s);
    };
    connect(ImageBox1, &ImageBox::MouseDown, this, [this](int b, int s, int x, int y) { OnImgMouseDown(b, s, x, y); });
    connect(ImageBox1, &ImageBox::MouseMove, this, [this](int b, int, int x, int y) { OnImgMouseMove(b, x, y); });
    connect(ImageBox1, &ImageBox::MouseUp, this, [this](int b, int s, int x, int y) { OnImgMouseUp(b, s, x, y); });
    setMouseTracking(true);
    // Comes last, as it places the image box and the toolbar made above and arms the first
    // selection.
    Form_Load();
}

fCaptureRectangle::~fCaptureRectangle()
{
    // Override cursors belong to the whole application and would outlast this window, so the stack
    // is emptied.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void fCaptureRectangle::Form_Load()
{
    const QSize screen = modCapture::screenSize();
    setGeometry(0, 0, screen.width(), screen.height());
    intSelectionState = 0;
    ImageBox1->ImgDrawMode = 15;
    ImageBox1->ImgDrawStyle = 1;
    ImageBox1->setGeometry(0, 0, screen.width(), screen.height());
    picPosition->adjustSize();
    picPosition->move(5, 5);
    // Ten more than the button row, which stands at 5, 5: a margin of five pixels above and below.
    Toolbar1->setGeometry(0, 0, screen.width(), picPosition->height() + 10);
    cmdBar_Click(0);
    Toolbar1->setVisible(true);
    Toolbar1->raise();
}

void fCaptureRectangle::ShowPicture(const QImage& cPic)
{
    QCoreApplication::processEvents();
    ImageBox1->ImgBitmapHandle(cPic);
    ImageBox1->ImgZoom(100);
    showFullScreen();
    raise();
    activateWindow();
    // An outline left from an earlier grab is cleared, and a new one can be drawn at once.
    cmdBar_Click(0);
}

void fCaptureRectangle::cmdBar_Click(int16_t Index)
{
    switch (Index) {
    case 0:
        // Only a finished outline has to be cleared; from any other state the selection is simply
        // armed again.
        if (intSelectionState == 3)
            editor->subClearSelection();
        intSelectionState = 1;
        break;
    case 1: subAccept(); break;
    case 2: Toolbar1->setVisible(!Toolbar1->isVisible()); break;
    case 3: subCancel(); break;
    default: break;
    }
}

void fCaptureRectangle::subCancel()
{
    hide();
    editor->setPointer(Qt::ArrowCursor);
    m_owner.subRestoreMainWindow();
    // Comes last, so that nothing here uses the picker after the owner has been told to unload it.
    m_owner.unloadRegionPicker();
}

bool fCaptureRectangle::subCropToSelection()
{
    const SelectionRectangle r = SelectionRect;
    // The outline covers x1..x2 and y1..y2 whichever way it was dragged; the cut is that area, clamped to
    // the grab.
    QRect cut(QPoint(qMin(r.x1, r.x2), qMin(r.y1, r.y2)), QPoint(qMax(r.x1, r.x2), qMax(r.y1, r.y2)));
    cut &= QRect(QPoint(0, 0), QSize(ImageBox1->ImgWidth(), ImageBox1->ImgHeight()));
    // A rectangle one pixel high still counts as drawn; a single point does not. This is read
    // before subClearSelection(), because the editor works on the same state.
    const bool drawn = intSelectionState >= 3 && (r.x1 != r.x2 || r.y1 != r.y2);
    editor->subClearSelection();
    if (!drawn || cut.isEmpty() || !ImageBox1->ImgHasImage())
        return false;
    lastCut = cut;
    // QRect's right and bottom are the last pixels inside, while the selection takes excluded
    // edges: x 10 to 19 is passed as 10 and 20 and gives a width of 10.
    ImageBox1->ImgSelectRectangle(cut.left(), cut.top(), cut.right() + 1, cut.bottom() + 1);
    ImageBox1->ImgCropToSelection();
    return true;
}

void fCaptureRectangle::subAccept()
{
    editor->setPointer(Qt::ArrowCursor);
    if (!subCropToSelection()) {
        // An empty region takes nothing: a new selection is armed.
        intSelectionState = 1;
        return;
    }
    hide();
    // Hands over the cropped picture itself, unlike the dialog's capturePicture(), which passes
    // only a mode.
    m_owner.capturePicture(2, ImageBox1->ImgPicture());
    if (QWidget* main = m_owner.controls().mainWindow)
        main->show();
}

void fCaptureRectangle::OnImgMouseDown(int, int, int X, int Y) { editor->mouseDown(X, Y); }

void fCaptureRectangle::OnImgMouseMove(int, int X, int Y)
{
    // Only the bare window's top edge brings the toolbar back (Form_MouseMove): over the image it
    // would cover a rectangle drawn across the top of the screen.
    m_lastMouse = QPoint(X, Y);
    editor->mouseMove(X, Y);
}

void fCaptureRectangle::OnImgMouseUp(int, int, int, int) { editor->mouseUp(); }

// A double click where the hit test gives 9 on a finished outline accepts it; any other one shows
// or hides the toolbar and puts the normal pointer back.
void fCaptureRectangle::OnImgDoubleClick()
{
    // Only a hit tested now, on the outline shown now, accepts: a hover result kept from an earlier
    // selection never takes an empty region.
    if (intSelectionState == 3 && editor->intSelectionHit == 9
        && editor->hitTest(m_lastMouse.x(), m_lastMouse.y()) == 9) {
        subAccept();
        return;
    }
    Toolbar1->setVisible(!Toolbar1->isVisible());
    editor->setPointer(Qt::ArrowCursor);
}

// Reached by a double click on the bare window; one on the image goes to OnImgDoubleClick()
// instead.
void fCaptureRectangle::Form_DblClick() { subCancel(); }

void fCaptureRectangle::Form_MouseMove(int, int, int, int Y)
{
    if (Y < 10)
        Toolbar1->setVisible(true);
}

void fCaptureRectangle::mouseDoubleClickEvent(QMouseEvent*) { Form_DblClick(); }

void fCaptureRectangle::mouseMoveEvent(QMouseEvent* event)
{
    Form_MouseMove(ImageBox::vbButtons(event->buttons()), 0, int(event->position().x()), int(event->position().y()));
}

bool fCaptureRectangle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ImageBox1 && event->type() == QEvent::MouseButtonDblClick) {
        auto* me = static_cast<QMouseEvent*>(event);
        // The hit is then tested where the double click fell, not where the last reported move
        // was.
        m_lastMouse = me->position().toPoint();
        OnImgDoubleClick();
        // The event ends here: passed on to the window, it would reach mouseDoubleClickEvent() and
        // cancel the picker.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
