/*
 * Checks the calendar's date logic without any widget: the 42-cell month grid, the key handling,
 * the marks and the drop-down list of months. Each test builds a Fixture whose clock is fixed,
 * moves the highlight to a starting date and then reads the model back. Two dates run through the
 * tests: the highlighted date, which is the user's candidate, and the view date, which decides the
 * month shown. Keys and clicks on days move both, while the month arrows, showToday() and the
 * month list move the view alone.
 */
#include "controls/datepicker/CalendarModel.h"

#include <gtest/gtest.h>

using namespace datepicker;

namespace {
// Midnight of the given day; comparisons with it therefore also check that no time of day has
// crept in.
QDateTime at(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// A model with US English names, a fixed today (Wednesday, 19 January 2005) and weeks that start
// on Sunday unless told otherwise. First days count from 1 = Sunday to 7 = Saturday, and 0 leaves
// the choice to the locale.
struct Fixture {
    CalendarModel model;
    explicit Fixture(int firstDay = 1, QDate today = QDate(2005, 1, 19))
    {
        model.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        // The clock is injected so that Home, showToday() and the today mark give the same result
        // on whatever day the tests run.
        model.setClock([today] { return today; });
        model.setFirstDayOfWeek(firstDay);
    }
    Fixture& show(const QDateTime& d)
    {
        model.setHighlightedDate(d);
        return *this;
    }
};
}  // namespace

TEST(CalendarModel, January2005WithSundayFirst)
{
    Fixture f;
    f.show(at(2005, 1, 15));
    // The same reference is read again after refresh() below, so cells() has to hand out the live
    // array and not a copy.
    const auto& c = f.model.cells();
    // 1 January 2005 is a Saturday, the seventh column, so six days of December come first: 26 + 0
    // to 26 + 5.
    for (int i = 0; i <= 5; ++i) {
        EXPECT_EQ(c[i].date, QDate(2004, 12, 26 + i)) << i;
        EXPECT_TRUE(c[i].grey);
        EXPECT_EQ(c[i].caption, QString::number(26 + i));
        EXPECT_EQ(c[i].toolTip, f.model.locale().toString(c[i].date, QLocale::ShortFormat));
    }
    EXPECT_EQ(c[6].date, QDate(2005, 1, 1));
    EXPECT_FALSE(c[6].grey);
    EXPECT_EQ(c[36].date, QDate(2005, 1, 31));
    // Cell 36 holds the 31st, so i - 36 counts the trailing days 1 to 5 February up to the last of
    // the 42 cells.
    for (int i = 37; i <= 41; ++i) {
        EXPECT_EQ(c[i].date, QDate(2005, 2, i - 36)) << i;
        EXPECT_TRUE(c[i].grey);
    }

    // Without the neighbouring months' days their cells turn blank but stay in the grid, so the
    // 1st is still in cell 6.
    f.model.setShowNonMonthDays(false);
    f.model.refresh();
    EXPECT_FALSE(c[0].date.isValid());
    EXPECT_TRUE(c[0].caption.isEmpty());
    EXPECT_TRUE(c[0].toolTip.isEmpty());
    EXPECT_FALSE(f.model.clickCell(0));  // an empty cell is inert
    EXPECT_EQ(c[6].caption, "1");
    EXPECT_TRUE(c[41].caption.isEmpty());
}

// Months whose 1st falls on each weekday, with Sunday and with Monday as the first column.
TEST(CalendarModel, LeadingDaysForEveryWeekday)
{
    struct Case {
        int year, month;
        // How many grey days come before the 1st when Sunday is the first column.
        int leadSundayFirst;
    };
    const Case cases[] = {
        {2005, 5, 0},  // Sunday
        {2005, 8, 1},  // Monday
        {2005, 2, 2},  // Tuesday
        {2005, 6, 3},  // Wednesday
        {2005, 9, 4},  // Thursday
        {2005, 4, 5},  // Friday
        {2005, 1, 6},  // Saturday
    };
    for (const Case& k : cases) {
        for (int firstDay : {1, 2, 7}) {
            Fixture f(firstDay);
            f.show(at(k.year, k.month, 10));
            // Moves the lead to another first column; the + 7 keeps the remainder from going
            // negative. May 2005 has lead 0 with Sunday first; with Monday first it is (0 - 1 + 7)
            // % 7 = 6, with Saturday first (0 - 6 + 7) % 7 = 1.
            const int lead = (k.leadSundayFirst - (firstDay - 1) + 7) % 7;
            const auto& c = f.model.cells();
            EXPECT_EQ(c[lead].date, QDate(k.year, k.month, 1)) << k.month << " first " << firstDay;
            for (int i = 0; i < lead; ++i)
                EXPECT_TRUE(c[i].grey);
            // Every row starts on the configured first day (1 = Sunday).
            EXPECT_EQ(c[0].date.dayOfWeek() % 7 + 1, firstDay);
            // Neighbouring cells are one day apart across both month borders, so no day is missing
            // or shown twice.
            for (int i = 1; i < CalendarModel::kCells; ++i)
                EXPECT_EQ(c[i - 1].date.addDays(1), c[i].date);
        }
    }
}

TEST(CalendarModel, FebruariesAndLeapYears)
{
    struct Case {
        int year;
        int days;
    };
    // 2000 is a leap year because 400 divides it; 1900 is not, as 100 divides it and 400 does not.
    for (const Case k : {Case{2015, 28}, Case{2004, 29}, Case{2000, 29}, Case{1900, 28}}) {
        Fixture f;
        f.show(at(k.year, 2, 1));
        int inMonth = 0;
        // Days of the shown month are the ones that are not grey, so counting them gives the
        // length of the month.
        for (const DayCell& c : f.model.cells())
            inMonth += c.grey ? 0 : 1;
        EXPECT_EQ(inMonth, k.days) << k.year;
    }
    // February 2015 starts on a Sunday: cells 0..27, then 14 trailing days.
    Fixture f;
    f.show(at(2015, 2, 14));
    EXPECT_EQ(f.model.cells()[0].date, QDate(2015, 2, 1));
    EXPECT_EQ(f.model.cells()[27].date, QDate(2015, 2, 28));
    EXPECT_TRUE(f.model.cells()[28].grey);
    EXPECT_EQ(f.model.cells()[41].date, QDate(2015, 3, 14));
}

TEST(CalendarModel, FirstDayZeroFollowsTheLocale)
{
    Fixture us(0);
    EXPECT_EQ(us.model.effectiveFirstDayOfWeek(), 1);
    EXPECT_EQ(us.model.dayHeaders().first(), "Sun");
    Fixture de(0);
    de.model.setLocale(QLocale(QLocale::German, QLocale::Germany));
    // A German week starts on Monday, which is 2 in the model's count.
    EXPECT_EQ(de.model.effectiveFirstDayOfWeek(), 2);
    de.show(at(2005, 1, 3));
    EXPECT_EQ(de.model.cells()[5].date, QDate(2005, 1, 1));  // Saturday is the sixth column
}

TEST(CalendarModel, DayHeadersAndTitle)
{
    Fixture f(2);
    f.show(at(2005, 1, 15));
    EXPECT_EQ(f.model.dayHeaders(), QStringList({"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
    // Short names are single letters, so Tuesday and Thursday, or Saturday and Sunday, look alike
    // and only their place tells them apart.
    f.model.setShortDayNames(true);
    EXPECT_EQ(f.model.dayHeaders(), QStringList({"M", "T", "W", "T", "F", "S", "S"}));
    EXPECT_EQ(f.model.title(), "January 2005");
    EXPECT_EQ(f.model.description("d mmm yyyy"), "15 Jan 2005");
}

TEST(CalendarModel, KeysMoveTheHighlight)
{
    struct Case {
        QDateTime from;
        int key;
        QDateTime to;
        KeyAction action;
    };
    // A month step clamps to the last day of the target month: 31 January goes to 28 February, or
    // to the 29th in 2004. Left, Right, Up and Down step by one or seven days and cross month and
    // year ends. Home jumps to the fixture's today, while the keys for OK and Close, and unknown
    // keys, leave the date alone.
    const Case cases[] = {
        {at(2005, 1, 31), Qt::Key_PageDown, at(2005, 2, 28), KeyAction::Moved},
        {at(2004, 1, 31), Qt::Key_PageDown, at(2004, 2, 29), KeyAction::Moved},
        {at(2005, 3, 31), Qt::Key_PageUp, at(2005, 2, 28), KeyAction::Moved},
        {at(2005, 1, 1), Qt::Key_Left, at(2004, 12, 31), KeyAction::Moved},
        {at(2005, 12, 31), Qt::Key_Right, at(2006, 1, 1), KeyAction::Moved},
        {at(2005, 3, 3), Qt::Key_Up, at(2005, 2, 24), KeyAction::Moved},
        {at(2005, 2, 24), Qt::Key_Down, at(2005, 3, 3), KeyAction::Moved},
        {at(2005, 6, 6), Qt::Key_Home, at(2005, 1, 19), KeyAction::Moved},
        {at(2005, 6, 6), Qt::Key_Return, at(2005, 6, 6), KeyAction::Ok},
        {at(2005, 6, 6), Qt::Key_Space, at(2005, 6, 6), KeyAction::Ok},
        {at(2005, 6, 6), Qt::Key_Escape, at(2005, 6, 6), KeyAction::Close},
        {at(2005, 6, 6), Qt::Key_A, at(2005, 6, 6), KeyAction::None},
    };
    for (const Case& k : cases) {
        Fixture f;
        f.show(k.from);
        EXPECT_EQ(f.model.handleKey(k.key), k.action) << k.key;
        EXPECT_EQ(f.model.highlightedDate(), k.to) << k.key;
        // The shown month follows the highlight.
        EXPECT_EQ(f.model.viewDate().date().month(), k.to.date().month()) << k.key;
        // highlightedCell() must not be -1 here, as the cast would turn that into a huge index. It
        // holds because the view has followed the highlight.
        EXPECT_EQ(f.model.cells()[size_t(f.model.highlightedCell())].date, k.to.date());
    }
}

TEST(CalendarModel, KeysKeepTheTimeOfDay)
{
    Fixture f;
    f.show(QDateTime(QDate(2005, 1, 31), QTime(14, 30)));
    // The day is clamped from 31 to 28, but 14:30 has to survive the step.
    f.model.handleKey(Qt::Key_PageDown);
    EXPECT_EQ(f.model.highlightedDate(), QDateTime(QDate(2005, 2, 28), QTime(14, 30)));
}

TEST(CalendarModel, TodayShowsTheMonthAndKeepsTheHighlight)
{
    Fixture f;
    f.show(at(2004, 6, 15));
    f.model.showToday();
    EXPECT_EQ(f.model.viewDate(), at(2005, 1, 19));
    EXPECT_EQ(f.model.highlightedDate(), at(2004, 6, 15));
    EXPECT_EQ(f.model.description("d mmm yyyy"), "15 Jun 2004");
    // The January grid runs from 26 December to 5 February, so 15 June has no cell and the answer
    // is -1.
    EXPECT_EQ(f.model.highlightedCell(), -1);
    int todayCell = -1;
    // The cell is searched for by its mark rather than by a fixed index, which also proves that
    // today is marked.
    for (int i = 0; i < CalendarModel::kCells; ++i)
        if (f.model.markOf(i) == CellMark::Today)
            todayCell = i;
    EXPECT_EQ(f.model.cells()[size_t(todayCell)].date, QDate(2005, 1, 19));

    f.model.showHighlighted();  // the description line's click
    EXPECT_EQ(f.model.viewDate(), at(2004, 6, 15));
}

// One cell can be both today and highlighted, but it carries a single mark, and the highlight
// takes precedence.
TEST(CalendarModel, HighlightWinsOverToday)
{
    Fixture f;
    f.show(at(2005, 1, 19));
    const int cell = f.model.highlightedCell();
    ASSERT_GE(cell, 0);
    EXPECT_EQ(f.model.markOf(cell), CellMark::Highlighted);
}

TEST(CalendarModel, GreyDayClickMovesToItsMonth)
{
    Fixture f;
    f.show(at(2005, 1, 15));
    // Cell 0 is 26 December 2004. Clicking it rebuilds the grid for December, whose 1st is a
    // Wednesday, so three November days lead and cell 0 becomes 28 November.
    ASSERT_TRUE(f.model.clickCell(0));
    EXPECT_EQ(f.model.highlightedDate(), at(2004, 12, 26));
    EXPECT_EQ(f.model.viewDate().date().month(), 12);
    EXPECT_EQ(f.model.title(), "December 2004");
    EXPECT_EQ(f.model.cells()[0].date, QDate(2004, 11, 28));
}

TEST(CalendarModel, ArrowsChangeOnlyTheShownMonth)
{
    Fixture f;
    f.show(at(2005, 3, 31));
    f.model.previousMonth();
    EXPECT_EQ(f.model.viewDate(), at(2005, 2, 28));
    f.model.nextMonth();
    f.model.nextMonth();
    // Each step starts from the view date, not from the highlight: 31 March clamps to 28 February,
    // and the 28 is then kept through March to April.
    EXPECT_EQ(f.model.viewDate(), at(2005, 4, 28));
    EXPECT_EQ(f.model.highlightedDate(), at(2005, 3, 31));
}

TEST(CalendarModel, ViewDateIsTodayWhileUnset)
{
    Fixture f;
    // No highlight has been set in this test, so the month shown comes from the clock.
    EXPECT_EQ(f.model.viewDate(), at(2005, 1, 19));
}

TEST(CalendarModel, MonthListTickerAndRelease)
{
    Fixture f;
    f.show(at(2005, 3, 31));
    // Fills seven rows with the given month in the middle, row 3; row i is i - 3 months away and
    // its day is clamped, so row 2 is 28 February.
    f.model.fillMonthList(f.model.viewDate());
    const auto& rows = f.model.monthRows();
    EXPECT_EQ(rows[3].date, at(2005, 3, 31));
    EXPECT_EQ(rows[0].caption, "December 2004");
    EXPECT_EQ(rows[2].date, at(2005, 2, 28));
    EXPECT_EQ(rows[6].caption, "June 2005");

    // Pointer rows: the boundary between rows rounds halves to even.
    struct Row {
        int y;
        int row;
    };
    // The expected rows fit y / 16 - 0.5 rounded to the nearest whole: 16 gives 0.5 and goes to
    // the even 0, 17 gives 0.56 and goes to 1, 111 gives 6.44 and goes to 6.
    for (const Row r : {Row{0, 0}, Row{15, 0}, Row{16, 0}, Row{17, 1}, Row{56, 3}, Row{111, 6}}) {
        f.model.pointerInMonthList(r.y, 16);
        EXPECT_EQ(f.model.monthListHighlight(), r.row) << r.y;
        EXPECT_EQ(f.model.ticker(), Ticker::Stopped);
    }

    // Outside the list the direction is only remembered; the rows move when tick() is called, one
    // month each time. Here 31 March in the middle row becomes 28 February.
    f.model.pointerOutsideMonthList(Ticker::Up);
    f.model.tick();
    EXPECT_EQ(rows[3].date, at(2005, 2, 28));
    EXPECT_EQ(rows[0].caption, "November 2004");
    f.model.pointerOutsideMonthList(Ticker::Down);
    // Two ticks down bring the middle row from February to April.
    f.model.tick();
    f.model.tick();
    EXPECT_EQ(rows[3].caption, "April 2005");

    // 5 * 16 + 8 = 88 is the middle of row 5, two months after April. The day is 28 because the
    // earlier tick through February clamped it.
    f.model.pointerInMonthList(5 * 16 + 8, 16);  // row 5: June 2005
    f.model.applyMonthList();
    EXPECT_EQ(f.model.viewDate().date(), QDate(2005, 6, 28));
    // Choosing a month moves the view and leaves the highlighted date as it was.
    EXPECT_EQ(f.model.highlightedDate(), at(2005, 3, 31));
}
