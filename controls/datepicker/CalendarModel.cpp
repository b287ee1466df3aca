/*
 * Turns a highlighted date and a separately shown date into day cells, texts and a month list.
 * Changes to either date go through its setter, which refills the grid from the shown date. Marks
 * are not stored but worked out on request from the cell's date, the highlight and the clock. The
 * locale and option setters only store their value, so refresh() must follow before the cells
 * reflect them, and the cells are blank until the first fill. The month list works apart from the
 * grid until applyMonthList() hands the chosen row to setViewDate().
 */
#include "controls/datepicker/CalendarModel.h"

#include "controls/datepicker/DatePickerFormat.h"

#include <QtGlobal>
#include <cmath>

namespace datepicker {

CalendarModel::CalendarModel() : m_clock([] { return QDate::currentDate(); }) {}

int CalendarModel::effectiveFirstDayOfWeek() const
{
    // 0 and values outside 1..7 fall back to the locale.
    return m_firstDayOfWeek >= 1 && m_firstDayOfWeek <= 7 ? m_firstDayOfWeek : firstDayOfWeekOf(m_locale);
}

bool CalendarModel::setHighlightedDate(const QDateTime& v)
{
    if (v == m_highlighted)
        return false;
    m_highlighted = v;
    // A null date is accepted too: the view becomes null with it and viewDate() then falls back to
    // today.
    m_view = v;
    refresh();
    return true;
}

QDateTime CalendarModel::viewDate() const { return m_view.isValid() ? m_view : QDateTime(today(), QTime(0, 0)); }

bool CalendarModel::setViewDate(const QDateTime& v)
{
    if (v == m_view)
        return false;
    m_view = v;
    refresh();
    return true;
}

void CalendarModel::refresh() { fillDayGrid(); }

void CalendarModel::fillDayGrid(int month, int year)
{
    const QDate view = viewDate().date();
    if (month == 0)
        month = view.month();
    if (year == 0)
        year = view.year();
    if (month < 1 || month > 12)
        return;
    const QDate first(year, month, 1);
    // Column of the 1st counted from the first day of the week (Sunday = 1 numbering on both sides).
    const int firstVbDay = first.dayOfWeek() % 7 + 1;
    // Adding 7 keeps the difference from going negative. 1 January 2005 is a Saturday (7); with
    // Monday (2) first, (7 - 2 + 7) % 7 = 5 cells come before it. The lead is at most 6, so even
    // 31 days end by cell 37 of 42.
    const int lead = (firstVbDay - effectiveFirstDayOfWeek() + 7) % 7;

    // A cell that is not shown gets a null date, which is what keeps markOf() and clickCell() from
    // acting on it.
    auto set = [this](int i, const QDate& d, bool grey, bool shown) {
        DayCell& c = m_cells[size_t(i)];
        c.grey = grey;
        c.date = shown ? d : QDate();
        c.caption = shown ? QString::number(d.day()) : QString();
        c.toolTip = shown ? m_locale.toString(d, QLocale::ShortFormat) : QString();
    };
    int i = 0;
    // The offset is negative here: with a lead of 5, cell 0 is the 1st minus 5 days.
    for (; i < lead; ++i)
        set(i, first.addDays(i - lead), true, m_showNonMonthDays);
    QDate d = first;
    for (; i < kCells && d.month() == month; ++i, d = d.addDays(1))
        set(i, d, false, true);
    // d already stands on the 1st of the next month when the loop above ends, so the count simply
    // goes on.
    for (; i < kCells; ++i, d = d.addDays(1))
        set(i, d, true, m_showNonMonthDays);
}

CellMark CalendarModel::markOf(int cell) const
{
    const QDate d = m_cells[size_t(cell)].date;
    if (!d.isValid())
        return CellMark::None;
    // Tested before today, so a highlighted today shows as highlighted. Only the dates are
    // compared, not the time.
    if (m_highlighted.isValid() && d == m_highlighted.date())
        return CellMark::Highlighted;
    if (d == today())
        return CellMark::Today;
    return CellMark::None;
}

int CalendarModel::highlightedCell() const
{
    for (int i = 0; i < kCells; ++i)
        if (markOf(i) == CellMark::Highlighted)
            return i;
    return -1;
}

QStringList CalendarModel::dayHeaders() const
{
    QStringList out;
    const int first = effectiveFirstDayOfWeek();
    for (int i = 0; i < 7; ++i) {
        // With Monday first (2), i = 0 gives 2, Qt's day 1, and i = 6 wraps to 1, Qt's day 7.
        const int vbDay = (first - 1 + i) % 7 + 1;     // 1 = Sunday
        const int qtDay = vbDay == 1 ? 7 : vbDay - 1;  // 7 = Sunday
        const QString name = m_locale.dayName(qtDay, QLocale::ShortFormat);
        out << (m_shortDayNames ? name.left(1) : name);
    }
    return out;
}

QString CalendarModel::title() const { return formatDate(viewDate(), QStringLiteral("mmmm yyyy"), m_locale); }

QString CalendarModel::description(const QString& picture) const
{
    return formatDate(m_highlighted, picture, m_locale);
}

// addMonths shortens the day where needed, and the shorter day stays: 31 January goes to 28
// February, then to 28 March.
void CalendarModel::previousMonth() { setViewDate(viewDate().addMonths(-1)); }
void CalendarModel::nextMonth() { setViewDate(viewDate().addMonths(1)); }
void CalendarModel::showToday() { setViewDate(QDateTime(today(), QTime(0, 0))); }
void CalendarModel::showHighlighted() { setViewDate(m_highlighted); }

bool CalendarModel::clickCell(int cell)
{
    if (cell < 0 || cell >= kCells || !m_cells[size_t(cell)].date.isValid())
        return false;
    setHighlightedDate(QDateTime(m_cells[size_t(cell)].date, QTime(0, 0)));
    return true;
}

KeyAction CalendarModel::handleKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: return KeyAction::Ok;
    case Qt::Key_Escape: return KeyAction::Close;
    // The keys step from the highlight, not from the shown month, so after browsing elsewhere they
    // bring the highlight's month back.
    case Qt::Key_PageUp: setHighlightedDate(m_highlighted.addMonths(-1)); return KeyAction::Moved;
    case Qt::Key_PageDown: setHighlightedDate(m_highlighted.addMonths(1)); return KeyAction::Moved;
    case Qt::Key_Left: setHighlightedDate(m_highlighted.addDays(-1)); return KeyAction::Moved;
    case Qt::Key_Right: setHighlightedDate(m_highlighted.addDays(1)); return KeyAction::Moved;
    case Qt::Key_Up: setHighlightedDate(m_highlighted.addDays(-7)); return KeyAction::Moved;
    case Qt::Key_Down: setHighlightedDate(m_highlighted.addDays(7)); return KeyAction::Moved;
    case Qt::Key_Home:
        setHighlightedDate(QDateTime(today(), QTime(0, 0)));
        // Needed when today is already highlighted but another month is shown: the setter then
        // returns early and leaves the view alone.
        showToday();
        return KeyAction::Moved;
    default: return KeyAction::None;
    }
}

void CalendarModel::fillMonthList(const QDateTime& dIn)
{
    const QDateTime d = dIn;  // may be one of the rows being overwritten (the ticker passes row 2 or 4)
    for (int r = 0; r < kMonthRows; ++r) {
        // Each row counts from d itself, with d in row 3, so a day shortened in one month does not
        // carry over to the next row.
        const QDateTime rowDate = d.addMonths(r - 3);
        m_rows[size_t(r)] = {formatDate(rowDate, QStringLiteral("mmmm yyyy"), m_locale), rowDate};
    }
}

void CalendarModel::pointerInMonthList(int y, int rowHeight)
{
    m_ticker = Ticker::Stopped;
    if (rowHeight <= 0)
        return;
    // With 16 px rows, y = 25 gives 1.06 and so row 1. On a border the even row wins: y = 16 gives
    // 0.5 and row 0, y = 32 gives 1.5 and row 2.
    const int row = int(std::nearbyint(double(y) / rowHeight - 0.5));  // halves to even
    m_rowHighlight = qBound(0, row, kMonthRows - 1);
}

void CalendarModel::tick()
{
    // Row 2 is one month before the middle row, so refilling around it moves the whole list back
    // by one month. The highlight stays on its row and thus moves to another month.
    if (m_ticker == Ticker::Up)
        fillMonthList(m_rows[2].date);
    else if (m_ticker == Ticker::Down)
        fillMonthList(m_rows[4].date);
}

void CalendarModel::applyMonthList()
{
    m_ticker = Ticker::Stopped;
    // The highlight is -1 until the pointer has been in the list; the shown month then stays.
    if (m_rowHighlight >= 0)
        setViewDate(m_rows[size_t(m_rowHighlight)].date);
}

}
