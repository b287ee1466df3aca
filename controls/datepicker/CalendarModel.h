#pragma once
// What the date picker's calendar panel shows and how its keys, clicks and month list move it, with no
// window: the 42 day cells of the shown month, the day headers, the title and description texts, the
// highlighted and the shown date, and the month list with its ticker. The widgets only paint this.
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace datepicker {

struct DayCell {
    QString caption;    // the day number, or empty
    QDate date;         // the cell's value; a null date makes the cell inert
    bool grey = false;  // a day of the neighbouring month (or an empty cell)
    QString toolTip;    // the date in the locale's short format, or empty
};

struct MonthRow {
    QString caption;  // "January 2005"
    QDateTime date;
};

enum class CellMark { None, Today, Highlighted };

// What a key on the open panel asks of the control.
enum class KeyAction { None, Moved, Ok, Close };

// Where the pointer is relative to the open month list while the title is held.
enum class Ticker { Stopped, Up, Down };

class CalendarModel {
public:
    static constexpr int kCells = 42;
    static constexpr int kMonthRows = 7;

    CalendarModel();

    void setLocale(const QLocale& locale) { m_locale = locale; }
    const QLocale& locale() const { return m_locale; }
    // Tests fix "today" here; the default is the system clock.
    void setClock(std::function<QDate()> clock) { m_clock = std::move(clock); }
    QDate today() const { return m_clock(); }

    // 0 = the locale's first day, 1 = Sunday ... 7 = Saturday.
    void setFirstDayOfWeek(int v) { m_firstDayOfWeek = v; }
    int firstDayOfWeek() const { return m_firstDayOfWeek; }
    int effectiveFirstDayOfWeek() const;
    void setShowNonMonthDays(bool v) { m_showNonMonthDays = v; }
    bool showNonMonthDays() const { return m_showNonMonthDays; }
    void setShortDayNames(bool v) { m_shortDayNames = v; }
    bool shortDayNames() const { return m_shortDayNames; }

    QDateTime highlightedDate() const { return m_highlighted; }
    // Also shows that date's month; false when the value did not change.
    bool setHighlightedDate(const QDateTime& v);
    // The shown month's date; today while none was set.
    QDateTime viewDate() const;
    bool setViewDate(const QDateTime& v);

    // Grid, title, description source and marks for the shown month.
    void refresh();
    // Fills the 42 cells; 0 for month or year takes that of the shown date; a month outside 1..12 does nothing.
    void fillDayGrid(int month = 0, int year = 0);
    const std::array<DayCell, kCells>& cells() const { return m_cells; }
    CellMark markOf(int cell) const;
    int highlightedCell() const;  // -1 when the highlighted day is not in the grid
    QStringList dayHeaders() const;
    QString title() const;
    QString description(const QString& picture) const;

    // Navigation: the shown month moves, the highlight stays.
    void previousMonth();
    void nextMonth();
    void showToday();
    void showHighlighted();  // the description line's click
    // A click on a cell with a value highlights it (and shows its month); false for an inert cell.
    bool clickCell(int cell);
    KeyAction handleKey(int qtKey);

    // Month list: row r holds date + (r - 3) months.
    void fillMonthList(const QDateTime& d);
    const std::array<MonthRow, kMonthRows>& monthRows() const { return m_rows; }
    int monthListHighlight() const { return m_rowHighlight; }
    // Pointer inside the list at y pixels below its top: that row is highlighted and the ticker stops.
    void pointerInMonthList(int y, int rowHeight);
    // Pointer beside the list (stops), or above or below it (the ticker runs that way).
    void pointerOutsideMonthList(Ticker direction) { m_ticker = direction; }
    Ticker ticker() const { return m_ticker; }
    void stopTicker() { m_ticker = Ticker::Stopped; }
    void tick();  // one month up or down
    // The release on the title: the highlighted row's month is shown.
    void applyMonthList();

private:
    QLocale m_locale;
    std::function<QDate()> m_clock;
    int m_firstDayOfWeek = 1;
    bool m_showNonMonthDays = true;
    bool m_shortDayNames = false;
    QDateTime m_highlighted;
    QDateTime m_view;
    std::array<DayCell, kCells> m_cells;
    std::array<MonthRow, kMonthRows> m_rows;
    int m_rowHighlight = -1;
    Ticker m_ticker = Ticker::Stopped;
};

}
