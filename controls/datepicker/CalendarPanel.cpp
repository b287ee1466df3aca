/*
 * Paints the calendar panel, its buttons and the month list, and passes mouse input on to the
 * owning picker. Geometry is computed once by layoutCalendar() and kept in the panel, and
 * painting, hit testing, tooltips and button placement all read that same copy. The panel and the
 * list hold the model by const reference: they read it while painting and never change it, so
 * clicks go to the owner. After a change that affects the texts or the font, relayout() has to run
 * before the rectangles fit again.
 */
#include "controls/datepicker/CalendarPanel.h"

#include "controls/datepicker/CalendarModel.h"
#include "core/OleColor.h"
#include "controls/datepicker/ucDateTimePicker.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

namespace datepicker {

namespace {
constexpr uint32_t kGreyText = 0x80000011u;
// Pixels between neighbouring day cells, across and down.
constexpr int kGap = 2;

QColor windowColour() { return ole::toQColor(0x80000005u); }
}  // namespace

// ---- painted buttons ----

ThemedButton::ThemedButton(Kind kind, const QString& caption, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_caption(caption)
{
    // Without tracking, moves arrive only while a button is held and the hover look would never
    // appear.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, false);
}

void ThemedButton::setThemeState(int state)
{
    // Pointer moves call this constantly, so a repaint is asked for only when the look changes.
    if (state == m_state)
        return;
    m_state = state;
    update();
}

QSize ThemedButton::sizeHint() const
{
    const QFontMetrics fm(font());
    return {qMax(44, fm.horizontalAdvance(m_caption) + 16), qMax(17, fm.height() + 4)};
}

void ThemedButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // State 0 is painted like 1, the plain look. 2 is hovered, 3 pressed and 4 disabled.
    const int state = m_state == 0 ? 1 : m_state;
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.rect = rect();
    // initFrom() copies the widget's real hover and focus flags. They are removed so that m_state
    // alone decides the look.
    opt.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus | QStyle::State_Sunken);
    if (state == 4)
        opt.state &= ~QStyle::State_Enabled;
    if (state == 2)
        opt.state |= QStyle::State_MouseOver;
    opt.state |= state == 3 ? QStyle::State_Sunken : QStyle::State_Raised;
    // The drop button has an arrow instead of a caption and gets no focus frame, so it returns
    // before both.
    if (m_kind == Kind::Drop) {
        p.fillRect(rect(), parentWidget() ? parentWidget()->palette().color(QPalette::Base) : Qt::white);
        style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &opt, &p, this);
        QStyleOption arrow = opt;
        arrow.rect = rect().adjusted(3, 4, -3, -4);
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
        return;
    }
    p.fillRect(rect(), parentWidget() ? windowColour() : Qt::white);
    opt.text = m_caption;
    style()->drawControl(QStyle::CE_PushButton, &opt, &p, this);
    // Drawn by hand because the focus flag was taken out of the option above.
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void ThemedButton::trackPointer(Qt::MouseButtons buttons)
{
    if (m_state == 4)
        return;
    // The look follows the held buttons, so dragging back onto the button presses it again.
    setThemeState(buttons & Qt::LeftButton ? 3 : 2);
}

void ThemedButton::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    trackPointer(e->buttons());
    Q_EMIT pressed();
}

void ThemedButton::mouseMoveEvent(QMouseEvent* e)
{
    // Qt keeps sending moves to the widget while a button is held, even from outside it, which is
    // how a drag off the button is noticed.
    if (rect().contains(e->position().toPoint()))
        trackPointer(e->buttons());
    else if (m_state != 4)
        setThemeState(1);
}

void ThemedButton::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const bool inside = rect().contains(e->position().toPoint());
    if (m_state != 4)
        setThemeState(inside ? 2 : 1);
    // Releasing outside cancels the click.
    if (inside)
        Q_EMIT clicked();
}

void ThemedButton::focusInEvent(QFocusEvent* e)
{
    // paintEvent() draws the focus frame from hasFocus(), so gaining focus needs a repaint.
    update();
    QWidget::focusInEvent(e);
}

void ThemedButton::focusOutEvent(QFocusEvent* e)
{
    update();
    QWidget::focusOutEvent(e);
}

// ---- layout ----

CalendarLayout layoutCalendar(const QFontMetrics& fm, const QStringList& dayHeaders, const QString& title)
{
    // Everything is derived from the cell size and stacked from top to bottom, so each block
    // depends on the one above it.
    CalendarLayout g;
    int widest = fm.horizontalAdvance(QStringLiteral("30"));
    for (const QString& h : dayHeaders)
        widest = qMax(widest, fm.horizontalAdvance(h));
    // The design cell is 22 x 15 pixels; a larger font widens the grid instead of clipping its texts.
    const int cw = qMax(22, widest + 8);
    const int ch = qMax(15, fm.height() + 2);
    // Seven cells and six gaps: at the smallest cell width of 22 this is 7 * 22 + 6 * 2 = 166,
    // which makes the strip 175 and the panel 183 wide.
    const int gridW = 7 * cw + 6 * kGap;

    const int stripW = gridW + 9;
    g.monthHeader = QRect(5, 4, stripW - 2, ch + 4);
    const int titleW = qMax(100, fm.horizontalAdvance(title) + 8);
    const int titleH = qMax(16, fm.height());
    g.title = QRect(g.monthHeader.left() + (g.monthHeader.width() - titleW) / 2,
                    g.monthHeader.top() + (g.monthHeader.height() - titleH) / 2, titleW, titleH);
    const int arrowTop = g.monthHeader.top() + (g.monthHeader.height() - 13) / 2;
    g.leftArrow = QRect(g.monthHeader.left() + 4, arrowTop, 11, 13);
    // QRect::right() is the last pixel inside the rectangle, so an 11 px arrow ending 4 px before
    // it starts at right - 14. This mirrors the left arrow.
    g.rightArrow = QRect(g.monthHeader.right() - 4 - 10, arrowTop, 11, 13);

    g.daysHeader = QRect(4, g.monthHeader.bottom() + 1, stripW, ch + 4);
    const int cellLeft = g.daysHeader.left() + 5 - 1;
    for (int k = 0; k < 7; ++k)
        g.dayHeader[k] = QRect(cellLeft + k * (cw + kGap), g.daysHeader.top() + 2, cw, ch);
    const int cellTop = g.daysHeader.bottom() + 1 + kGap;
    // Cells run row by row: cell 8 is column 1 of row 1, one cell and one gap in from the left and
    // from the top. cellAt() returns the same index that the model uses.
    for (int i = 0; i < 42; ++i)
        g.cell[i] = QRect(cellLeft + (i % 7) * (cw + kGap), cellTop + (i / 7) * (ch + kGap), cw, ch);
    const int gridBottom = g.cell[41].bottom();
    g.innerBorder = QRect(4, g.daysHeader.top() + 2, stripW, gridBottom + 5 - (g.daysHeader.top() + 2));

    const int buttonTop = g.innerBorder.bottom() + 4;
    // Both buttons take the width of the wider caption. The minimums and padding match
    // ThemedButton::sizeHint(), so change them together.
    const int buttonW =
        qMax(44, qMax(fm.horizontalAdvance(QStringLiteral("Today")), fm.horizontalAdvance(QStringLiteral("OK"))) + 16);
    const int buttonH = qMax(17, fm.height() + 4);
    g.today = QRect(g.innerBorder.left(), buttonTop, buttonW, buttonH);
    // The + 1 makes up for right() being inclusive and sets the button flush with the border.
    g.ok = QRect(g.innerBorder.right() + 1 - buttonW, buttonTop, buttonW, buttonH);
    // Leaves two free pixels on either side, between the text and each button.
    g.description = QRect(g.today.right() + 3, buttonTop, g.ok.left() - g.today.right() - 5, buttonH);
    g.panel = QSize(stripW + 8, buttonTop + buttonH + 4);
    return g;
}

// ---- panel ----

CalendarPanel::CalendarPanel(ucDateTimePicker* owner, const CalendarModel& model)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), m_owner(owner), m_model(model)
{
    // Showing the panel leaves the active window active.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Qt doesn't clear the background with this attribute, so paintEvent() must fill the whole
    // rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Needed for the hand cursor, which changes on moves with no button held.
    setMouseTracking(true);
    hide();
}

void CalendarPanel::relayout()
{
    // The title is part of the measurement, so a wider month name can move its rectangle and with
    // it the clickable areas.
    m_layout = layoutCalendar(fontMetrics(), m_model.dayHeaders(), m_model.title());
    resize(m_layout.panel);
    m_owner->picToday->setGeometry(m_layout.today);
    m_owner->btnToday->setGeometry(m_layout.today);
    m_owner->picOK->setGeometry(m_layout.ok);
    m_owner->btnOK->setGeometry(m_layout.ok);
    update();
}

int CalendarPanel::cellAt(const QPoint& p) const
{
    // The gaps between cells belong to no cell and give -1.
    for (int i = 0; i < CalendarModel::kCells; ++i)
        if (m_layout.cell[i].contains(p))
            return i;
    return -1;
}

void CalendarPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor header = m_owner->headerColour();
    const QColor black(0, 0, 0);
    p.fillRect(rect(), windowColour());

    p.setPen(header);
    // A one-pixel pen draws the right and bottom edges just outside the given rectangle, so it is
    // shrunk by one to stay visible.
    p.drawRect(QRect(QPoint(0, 0), m_layout.panel).adjusted(0, 0, -1, -1));
    p.drawRect(m_layout.innerBorder.adjusted(0, 0, -1, -1));

    p.fillRect(m_layout.monthHeader, Qt::white);
    p.setPen(black);
    p.drawText(m_layout.title, Qt::AlignCenter, m_model.title());
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.palette.setColor(QPalette::ButtonText, black);
    arrow.palette.setColor(QPalette::WindowText, black);
    arrow.rect = m_layout.leftArrow;
    style()->drawPrimitive(QStyle::PE_IndicatorArrowLeft, &arrow, &p, this);
    arrow.rect = m_layout.rightArrow;
    style()->drawPrimitive(QStyle::PE_IndicatorArrowRight, &arrow, &p, this);

    p.fillRect(m_layout.daysHeader, header);
    const QStringList headers = m_model.dayHeaders();
    // value() gives an empty string for a missing header where indexing would be out of range.
    for (int k = 0; k < 7; ++k)
        p.drawText(m_layout.dayHeader[k], Qt::AlignCenter, headers.value(k));

    const auto& cells = m_model.cells();
    const QColor grey = ole::toQColor(kGreyText);
    int selected = -1;
    for (int i = 0; i < CalendarModel::kCells; ++i) {
        const CellMark mark = m_model.markOf(i);
        QColor bg = windowColour();
        if (mark == CellMark::Highlighted) {
            bg = ucDateTimePicker::kHighlightColour;
            // Remembered so that the frame can be drawn after the loop, on top of the cell's fill
            // and text.
            selected = i;
        } else if (mark == CellMark::Today) {
            bg = header;
        }
        p.fillRect(m_layout.cell[i], bg);
        p.setPen(cells[size_t(i)].grey ? grey : black);
        p.drawText(m_layout.cell[i], Qt::AlignCenter, cells[size_t(i)].caption);
    }
    if (selected >= 0) {
        p.setPen(ucDateTimePicker::kSelectionFrameColour);
        p.drawRect(m_layout.cell[selected].adjusted(0, 0, -1, -1));
    }
    p.setPen(black);
    p.drawText(m_layout.description, Qt::AlignCenter, m_owner->descriptionText());
}

bool CalendarPanel::overHandTarget(const QPoint& pt) const
{
    const int cell = cellAt(pt);
    // A cell decides alone: one without a caption keeps the normal cursor.
    if (cell >= 0)
        return !m_model.cells()[size_t(cell)].caption.isEmpty();
    if (m_layout.title.contains(pt) || m_layout.description.contains(pt) || m_layout.leftArrow.contains(pt)
        || m_layout.rightArrow.contains(pt))
        return true;
    // The hand also covers the header around the arrows: with the left arrow at x = 9 to 19, it
    // shows up to x = 28. Presses count further in, up to the edge of the title.
    if (m_layout.monthHeader.contains(pt))
        return pt.x() < m_layout.leftArrow.right() + 10 || pt.x() > m_layout.rightArrow.left() - 10;
    return false;
}

void CalendarPanel::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !m_owner->isEnabled())
        return;
    const QPoint pt = e->position().toPoint();
    // The title is tested before the arrows because it lies inside the month header, whose
    // remaining parts on both sides act as previous and next month.
    if (m_layout.title.contains(pt)) {
        // From here until the release, moves go to the month list instead of the cursor check.
        m_titleHeld = true;
        if (m_owner->UseHandCursor())
            setCursor(Qt::PointingHandCursor);
        m_owner->titlePressed();
        return;
    }
    if (m_layout.leftArrow.contains(pt) || (m_layout.monthHeader.contains(pt) && pt.x() < m_layout.title.left())) {
        m_owner->panelPreviousMonth();
        return;
    }
    if (m_layout.rightArrow.contains(pt) || (m_layout.monthHeader.contains(pt) && pt.x() > m_layout.title.right())) {
        m_owner->panelNextMonth();
        return;
    }
    if (m_layout.description.contains(pt)) {
        m_owner->panelDescriptionClicked();
        return;
    }
    const int cell = cellAt(pt);
    if (cell >= 0)
        m_owner->panelCellClicked(cell);
}

void CalendarPanel::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    if (m_titleHeld) {
        // Global coordinates, because the month list is a window of its own with another origin.
        m_owner->titleDragged(e->globalPosition().toPoint());
        return;
    }
    if (m_owner->UseHandCursor() && overHandTarget(pt))
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void CalendarPanel::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !m_titleHeld)
        return;
    // Cleared before the call, so that moves arriving while the owner handles the release are no
    // longer taken as a drag.
    m_titleHeld = false;
    m_owner->titleReleased();
}

void CalendarPanel::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !m_owner->isEnabled())
        return;
    // The first press of the pair has already gone to panelCellClicked(), so only the confirmation
    // is left. The cell is looked up in the grid as it stands now, which may show another month
    // than at the first press.
    const int cell = cellAt(e->position().toPoint());
    if (cell >= 0 && m_model.cells()[size_t(cell)].date.isValid())
        m_owner->pressOK();
}

bool CalendarPanel::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(e);
        const int cell = cellAt(help->pos());
        QString tip;
        if (cell >= 0)
            tip = m_model.cells()[size_t(cell)].toolTip;
        else if (m_layout.description.contains(help->pos()))
            tip = QStringLiteral("The currently highlighted date. Press OK to select this date.");
        // Hides a tip still open from the previous cell when the pointer rests where there is
        // none.
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(e);
}

// ---- month list ----

MonthListBox::MonthListBox(const CalendarModel& model, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), m_model(model)
{
    // The list opens while the title is held, so it must not take activation from the window in
    // use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    hide();
}

// Painting and the size hint share this height; mapping a pointer position to a row needs the same
// value.
int MonthListBox::rowHeight() const { return qMax(16, fontMetrics().height() + 2); }

QSize MonthListBox::sizeHint() const
{
    // Measures the twelve month names with a four-digit year rather than the rows now listed, so
    // the width stays the same while the list scrolls.
    int widest = 0;
    for (int m = 1; m <= 12; ++m)
        widest = qMax(widest, fontMetrics().horizontalAdvance(m_model.locale().monthName(m, QLocale::LongFormat)
                                                              + QStringLiteral(" 0000")));
    // The extra 2 is the one-pixel frame on each side: rows of 16 px give 7 * 16 + 2 = 114 in
    // height.
    return {qMax(100, widest + 12) + 2, CalendarModel::kMonthRows * rowHeight() + 2};
}

void MonthListBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), windowColour());
    const int rh = rowHeight();
    for (int r = 0; r < CalendarModel::kMonthRows; ++r) {
        // Rows start at 1 and are two pixels narrower than the window, which leaves the frame
        // free.
        const QRect row(1, 1 + r * rh, width() - 2, rh);
        // A highlight of -1 matches no row, so nothing is lit.
        const bool lit = r == m_model.monthListHighlight();
        p.fillRect(row, lit ? QColor(0, 0, 0) : windowColour());
        p.setPen(lit ? QColor(255, 255, 255) : QColor(0, 0, 0));
        p.drawText(row, Qt::AlignCenter, m_model.monthRows()[size_t(r)].caption);
    }
    p.setPen(QColor(0, 0, 0));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}
