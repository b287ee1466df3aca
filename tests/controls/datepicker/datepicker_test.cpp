/*
 * Drives the whole date picker as a user would, with real key, mouse, focus and window events, and
 * checks its properties, signal and pop-up panel. A date reaches the control from code, from typed
 * text or from the panel, and all three ways end in DateSelected and the text box. In the panel
 * only the highlight and the view move until OK or a double click, and Escape drops the choice.
 * Most tests build a Host, whose clock is fixed; those that depend on the focus must call
 * showActive() first.
 */
#include "tests/support/TestEnv.h"
#include "core/OleColor.h"
#include "controls/datepicker/ucDateTimePicker.h"

#include <QApplication>
#include <QLineEdit>
#include <QMoveEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QToolButton>
#include <QTest>
#include <QVBoxLayout>

using datepicker::PropertyBag;

namespace {
QDateTime at(int y, int m, int d, int h = 0, int mi = 0) { return QDateTime(QDate(y, m, d), QTime(h, mi)); }
// A Wednesday; it is what the picker takes for today once Host has set the clock.
const QDate kToday(2005, 1, 19);

// A host window with a line edit before and after the picker.
struct Host {
    // The window is held by value and owns the three child widgets, so their pointers are valid as
    // long as the Host lives.
    QWidget window;
    QLineEdit* before;
    ucDateTimePicker* picker;
    QLineEdit* after;
    Host()
    {
        auto* layout = new QVBoxLayout(&window);
        // Qt's tab order follows the order of creation, so before, picker and after must be made
        // in this order for the Tab test.
        before = new QLineEdit(&window);
        picker = new ucDateTimePicker(&window);
        after = new QLineEdit(&window);
        layout->addWidget(before);
        layout->addWidget(picker);
        layout->addWidget(after);
        layout->addStretch();
        picker->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        // This is set after the picker is built, so the picker's first date still comes from the
        // real clock.
        picker->calendar().setClock([] { return kToday; });
        window.resize(300, 200);
    }
    // Keyboard focus exists only in an active window. A test that checks focusWidget(), or that
    // commits text by leaving the box, fails for no good reason without this wait.
    bool showActive()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }
};
}  // namespace

// Qt Test runs each private slot as a test of its own, except that a slot ending in _data supplies
// the rows for its namesake.
class TestDatePicker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dateChangedIsRaisedBeforeStoringAndOnlyForAnotherDay();
    void zeroDateBecomesToday();
    void firstDayOfWeekIsTakenModuloSeven();
    void descriptionFormatDrivesTheText();
    void typedTextIsCommittedOrRestored();
    void enabledFalseLocksTheControl();
    void heightStaysTwentyPixels();
    void tabSkipsTheDropButton();
    void propertyBagDefaultsAndMarks();
    void keyboardPicksADate();
    void hookReactions_data();
    void hookReactions();
    void monthListFromTheTitle();
    void classicStyleUsesPlainButtons();
};

void TestDatePicker::dateChangedIsRaisedBeforeStoringAndOnlyForAnotherDay()
{
    Host h;
    ucDateTimePicker& p = *h.picker;
    p.setDateSelected(at(2005, 1, 1));
    // Setting the start date has marked the property as changed; clearing that lets the checks
    // below see only what the later calls do.
    p.propertyBag().clearChanged();

    QList<QDateTime> seenInHandler;
    QList<QPair<QDateTime, QDateTime>> args;
    // The handler reads the property while the signal is being raised, which shows whether the new
    // value has been stored yet.
    connect(&p, &ucDateTimePicker::DateChanged, &p, [&](const QDateTime& from, const QDateTime& to) {
        args << qMakePair(from, to);
        seenInHandler << p.DateSelected();
    });

    p.setDateSelected(at(2005, 1, 1));  // the same value: nothing at all
    QVERIFY(args.isEmpty());
    QVERIFY(!p.propertyBag().isChanged("DateSelected"));

    p.setDateSelected(at(2005, 1, 1, 15, 30));  // same day, other time: not stored, not raised
    QVERIFY(args.isEmpty());
    QCOMPARE(p.DateSelected(), at(2005, 1, 1));
    // The highlight takes the new time even though the stored date keeps its own.
    QCOMPARE(p.HighlightedDate(), at(2005, 1, 1, 15, 30));

    // Another day is stored complete with its time, and both arguments of the signal carry full
    // values.
    p.setDateSelected(at(2005, 2, 3, 10, 0));
    QCOMPARE(args.size(), 1);
    QCOMPARE(args[0].first, at(2005, 1, 1));
    QCOMPARE(args[0].second, at(2005, 2, 3, 10, 0));
    QCOMPARE(seenInHandler[0], at(2005, 1, 1));  // the handler still reads the previous date
    QCOMPARE(p.DateSelected(), at(2005, 2, 3, 10, 0));
    QCOMPARE(p.Text1->text(), QString("3 Feb 2005"));
    QVERIFY(p.propertyBag().isChanged("DateSelected"));
}

void TestDatePicker::zeroDateBecomesToday()
{
    Host h;
    h.picker->setDateSelected(at(2004, 5, 5));
    QSignalSpy spy(h.picker, &ucDateTimePicker::DateChanged);
    // This is the zero date, which stands for no date. It is replaced by today, and the signal is
    // raised once for that one change.
    h.picker->setDateSelected(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    QCOMPARE(h.picker->DateSelected(), at(2005, 1, 19));
    QCOMPARE(spy.size(), 1);
    h.picker->setDateSelected(at(2004, 5, 5));
    // An invalid date is treated in the same way as the zero date.
    h.picker->setDateSelected(QDateTime());
    QCOMPARE(h.picker->DateSelected(), at(2005, 1, 19));
}

void TestDatePicker::firstDayOfWeekIsTakenModuloSeven()
{
    Host h;
    struct Case {
        int in, stored;
    };
    // 8 wraps to 1 and 14 to 0, but 7 is kept as it is: reduced to 0 it would mean the locale's
    // first day instead of Saturday.
    for (const Case c : {Case{8, 1}, Case{7, 7}, Case{0, 0}, Case{14, 0}, Case{3, 3}}) {
        h.picker->setFirstDayOfWeek(c.in);
        QCOMPARE(h.picker->FirstDayOfWeek(), c.stored);
    }
}

void TestDatePicker::descriptionFormatDrivesTheText()
{
    Host h;
    ucDateTimePicker& p = *h.picker;
    p.setDateSelected(at(2005, 1, 1));
    p.setDescriptionFormat("dddd, mmmm d, yyyy");
    QCOMPARE(p.Text1->text(), QString("Saturday, January 1, 2005"));
    QCOMPARE(p.descriptionText(), QString("Saturday, January 1, 2005"));
    QVERIFY(p.propertyBag().isChanged("DescriptionFormat"));
    // An empty format brings the default back rather than showing an empty text.
    p.setDescriptionFormat(QString());
    QCOMPARE(p.DescriptionFormat(), QString("d mmm yyyy"));
    QCOMPARE(p.Text1->text(), QString("1 Jan 2005"));

    // The month name in the box comes from the picker's own locale, so "d mmmm yyyy" now gives
    // Januar.
    p.setLocale(QLocale(QLocale::German, QLocale::Germany));
    p.setDescriptionFormat("d mmmm yyyy");
    QCOMPARE(p.Text1->text(), QString("1 Januar 2005"));
}

void TestDatePicker::typedTextIsCommittedOrRestored()
{
    Host h;
    QVERIFY(h.showActive());
    ucDateTimePicker& p = *h.picker;
    p.setDateSelected(at(2005, 1, 1));
    QSignalSpy spy(&p, &ucDateTimePicker::DateChanged);
    // One text has the form of a date but names a day that does not exist, the other is no date at
    // all. Either way the box goes back to the stored date and no signal is raised.
    for (const char* bad : {"31 Feb 2005", "tomorrow"}) {
        p.Text1->setFocus();
        p.Text1->setText(QString::fromLatin1(bad));
        QTest::keyClick(p.Text1, Qt::Key_Return);
        QCOMPARE(p.Text1->text(), QString("1 Jan 2005"));
        QCOMPARE(p.DateSelected(), at(2005, 1, 1));
    }
    QCOMPARE(spy.size(), 0);
    p.Text1->setText("March 4, 2005");
    QTest::keyClick(p.Text1, Qt::Key_Return);
    QCOMPARE(p.DateSelected(), at(2005, 3, 4));
    QCOMPARE(p.Text1->text(), QString("4 Mar 2005"));
    // Leaving the box commits a typed date too.
    p.Text1->setText("5 Mar 2005");
    // setText() clears the modified flag that real typing would set, so it is set by hand before
    // the focus moves away.
    p.Text1->setModified(true);
    h.after->setFocus();
    QCOMPARE(p.DateSelected(), at(2005, 3, 5));
    // One signal for 4 March and one for 5 March; the refused texts added none.
    QCOMPARE(spy.size(), 2);
}

void TestDatePicker::enabledFalseLocksTheControl()
{
    Host h;
    QVERIFY(h.showActive());
    ucDateTimePicker& p = *h.picker;
    p.openCalendar();
    QVERIFY(p.isCalendarOpen());
    // Disabling has to close a panel that is already open, not just block the next opening.
    p.setEnabled(false);
    QVERIFY(!p.isCalendarOpen());
    QVERIFY(!p.Text1->isEnabled());
    // The drop button reports state 4 while disabled and 1 once it is enabled again.
    QCOMPARE(p.picDrop->themeState(), 4);
    QCOMPARE(p.frameColour(), ole::toQColor(ole::kButtonFace));
    QVERIFY(p.propertyBag().isChanged("Enabled"));
    // Three ways to open the panel are tried, the mouse, the Down key and a direct call, and a
    // disabled control must refuse them all.
    QTest::mouseClick(p.picDrop, Qt::LeftButton);
    QTest::keyClick(p.picDrop, Qt::Key_Down);
    p.openCalendar();
    QVERIFY(!p.isCalendarOpen());

    p.setEnabled(true);
    QCOMPARE(p.picDrop->themeState(), 1);
    QTest::mouseClick(p.picDrop, Qt::LeftButton);
    QVERIFY(p.isCalendarOpen());
    // A second click on the drop button closes the panel, so the button works as a toggle.
    QTest::mouseClick(p.picDrop, Qt::LeftButton);
    QVERIFY(!p.isCalendarOpen());
}

void TestDatePicker::heightStaysTwentyPixels()
{
    // The picker is a window of its own here, so no layout can be the reason for its height.
    ucDateTimePicker p;
    p.resize(200, 60);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    QCOMPARE(p.height(), 20);
    // The width of 200 is kept while the height goes back to 20. The button is 16 pixels square
    // with 2 pixels to spare on each side: 200 - 18 = 182.
    QCOMPARE(p.picDrop->geometry(), QRect(200 - 18, 2, 16, 16));
}

void TestDatePicker::tabSkipsTheDropButton()
{
    Host h;
    QVERIFY(h.showActive());
    // The picker counts as a single stop: Tab goes from the field before it to the text box and
    // then straight to the field after it, and Shift+Tab goes the same way back.
    h.before->setFocus();
    QTest::keyClick(h.before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), h.picker->Text1);
    QTest::keyClick(h.picker->Text1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), h.after);
    QTest::keyClick(h.after, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), h.picker->Text1);
    QTest::keyClick(h.picker->Text1, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), h.before);

    // With the panel open the focus is on the drop button; Shift+Tab still leads back past the control.
    h.picker->Text1->setFocus();
    QTest::keyClick(h.picker->Text1, Qt::Key_Down);
    QVERIFY(h.picker->isCalendarOpen());
    QCOMPARE(QApplication::focusWidget(), h.picker->picDrop);
    QTest::keyClick(h.picker->picDrop, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), h.picker->Text1);
    QTest::keyClick(h.picker->Text1, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), h.before);
    // The panel may close a little after the focus has moved, so the check is repeated until it
    // holds or times out.
    QTRY_VERIFY(!h.picker->isCalendarOpen());  // the focus left the control
}

void TestDatePicker::propertyBagDefaultsAndMarks()
{
    Host h;
    ucDateTimePicker& p = *h.picker;
    // A new instance.
    QCOMPARE(p.DescriptionFormat(), QString("d mmm yyyy"));
    QVERIFY(p.ShowNonMonthDays());
    QCOMPARE(p.FirstDayOfWeek(), 1);
    QVERIFY(!p.UseHandCursor());
    // The constructor ran before Host fixed the clock, so a new picker starts with the real
    // current day.
    QCOMPARE(p.DateSelected().date(), QDate::currentDate());
    QVERIFY(p.propertyBag().changedKeys().isEmpty());

    p.setDateSelected(at(2005, 1, 1));
    p.setShortDayNames(true);
    PropertyBag stored;
    p.WriteProperties(stored);
    // The fallback passed to each read is a value that would fail the check, so the test passes
    // only if the key was really stored.
    QCOMPARE(stored.readProperty("FirstDayOfWeek", -1).toInt(), 1);
    QCOMPARE(stored.readProperty("ShowNonMonthDays", false).toBool(), true);
    QCOMPARE(stored.readProperty("UseHandCursor", true).toBool(), false);
    QVERIFY(!stored.contains("Enabled"));  // equal to its default: not stored
    QVERIFY(!stored.contains("Font"));
    QCOMPARE(stored.readProperty("DateSelected", QDateTime()).toDateTime(), at(2005, 1, 1));

    Host other;
    other.picker->ReadProperties(stored);
    QCOMPARE(other.picker->DateSelected(), at(2005, 1, 1));
    QVERIFY(other.picker->ShortDayNames());
    QCOMPARE(other.picker->DescriptionFormat(), QString("d mmm yyyy"));
    // A value that was read back and differs from its default counts as changed, just as if it had
    // been set in code.
    QVERIFY(other.picker->propertyBag().isChanged("ShortDayNames"));

    // A stored instance with nothing stored takes the read defaults.
    Host empty;
    empty.picker->ReadProperties(PropertyBag());
    // The defaults for reading differ from those of a new picker: first day 0 instead of 1, other
    // months' days hidden instead of shown, and the hand cursor on instead of off. The missing
    // date becomes today by the fixed clock.
    QCOMPARE(empty.picker->FirstDayOfWeek(), 0);
    QVERIFY(!empty.picker->ShowNonMonthDays());
    QVERIFY(empty.picker->UseHandCursor());
    QCOMPARE(empty.picker->DescriptionFormat(), QString("d mmm yyyy"));
    QCOMPARE(empty.picker->DateSelected(), at(2005, 1, 19));
}

// Walks through one whole choice by keyboard, then a cancelled one, then one by mouse, all on the
// same picker, so each part starts from the date that the part before it left.
void TestDatePicker::keyboardPicksADate()
{
    Host h;
    QVERIFY(h.showActive());
    ucDateTimePicker& p = *h.picker;
    p.setDateSelected(at(2005, 1, 31));
    QList<QPair<QDateTime, QDateTime>> args;
    QList<QDateTime> seen;
    connect(&p, &ucDateTimePicker::DateChanged, &p, [&](const QDateTime& from, const QDateTime& to) {
        args << qMakePair(from, to);
        seen << p.DateSelected();
    });

    p.Text1->setFocus();
    QTest::keyClick(p.Text1, Qt::Key_Down);
    QVERIFY(p.isCalendarOpen());
    QVERIFY(p.picCanvas->isVisible());
    QVERIFY(p.picCanvas->isWindow());
    // The panel is a window of its own, placed at the picker's lower left corner and overlapping
    // its bottom edge by one pixel.
    QCOMPARE(p.picCanvas->pos(), p.mapToGlobal(QPoint(0, p.height() - 1)));
    // The focus goes to the drop button and not to the panel, which is why the keys below are sent
    // to picDrop.
    QCOMPARE(QApplication::focusWidget(), p.picDrop);

    QTest::keyClick(p.picDrop, Qt::Key_PageDown);  // 28 Feb 2005
    QTest::keyClick(p.picDrop, Qt::Key_Right);     // 1 Mar
    QTest::keyClick(p.picDrop, Qt::Key_Down);      // 8 Mar
    QCOMPARE(p.HighlightedDate(), at(2005, 3, 8));
    QCOMPARE(p.ViewDate().date().month(), 3);
    QCOMPARE(p.descriptionText(), QString("8 Mar 2005"));
    QVERIFY(args.isEmpty());  // nothing is chosen before OK

    QTest::keyClick(p.picDrop, Qt::Key_Return);
    QCOMPARE(args.size(), 1);
    QCOMPARE(args[0].first, at(2005, 1, 31));
    QCOMPARE(args[0].second, at(2005, 3, 8));
    // During the signal the property still holds the old date; the new one is stored afterwards.
    QCOMPARE(seen[0], at(2005, 1, 31));
    QCOMPARE(p.DateSelected(), at(2005, 3, 8));
    QVERIFY(!p.isCalendarOpen());
    // Closing the panel gives the focus back to the text box, so the next Down key opens it again.
    QCOMPARE(QApplication::focusWidget(), p.Text1);
    QCOMPARE(p.Text1->text(), QString("8 Mar 2005"));

    // Escape closes without choosing; Home highlights today.
    QTest::keyClick(p.Text1, Qt::Key_Down);
    QTest::keyClick(p.picDrop, Qt::Key_Home);
    // Home moves the highlight only; Escape then drops it, and 8 March stays selected.
    QCOMPARE(p.HighlightedDate(), at(2005, 1, 19));
    QTest::keyClick(p.picDrop, Qt::Key_Escape);
    QVERIFY(!p.isCalendarOpen());
    QCOMPARE(p.DateSelected(), at(2005, 3, 8));
    QCOMPARE(args.size(), 1);

    // A click on a grey day shows its month; the double click that follows chooses the day clicked.
    QTest::keyClick(p.Text1, Qt::Key_Down);
    // March 2005 starts on a Tuesday, so with Sunday first two February days lead the grid.
    const QPoint cell0 = p.picCanvas->geometry().cell[0].center();  // 27 Feb 2005
    // This click switches the panel to February, where the same point now shows 30 January. The
    // double click must still choose 27 February, the day first clicked.
    QTest::mouseClick(p.picCanvas, Qt::LeftButton, {}, cell0);
    QCOMPARE(p.HighlightedDate(), at(2005, 2, 27));
    QCOMPARE(p.ViewDate().date().month(), 2);
    // The event is built by hand because QTest::mouseDClick() would send further presses of its
    // own and so click the new cell 0 first.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, cell0, p.picCanvas->mapToGlobal(cell0), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(p.picCanvas, &dbl);
    QVERIFY(!p.isCalendarOpen());
    QCOMPARE(p.DateSelected(), at(2005, 2, 27));
}

// Each row names something that happens around the open panel, whether the month list is open at
// the time, and whether the panel must survive it.
void TestDatePicker::hookReactions_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("monthList");
    QTest::addColumn<bool>("staysOpen");
    QTest::newRow("host left press") << "press-left" << false << false;
    QTest::newRow("host right press") << "press-right" << false << false;
    QTest::newRow("host middle press") << "press-middle" << false << true;
    QTest::newRow("host sizing") << "resize" << false << false;
    QTest::newRow("host move") << "move" << false << true;
    QTest::newRow("host move, month list") << "move" << true << true;
    QTest::newRow("host colours") << "palette" << false << true;
    QTest::newRow("control hidden") << "hide" << false << false;
    QTest::newRow("host left press, month list") << "press-left" << true << false;
}

// Runs once for each row, with a new Host each time, so one event cannot affect the next through
// the widgets.
void TestDatePicker::hookReactions()
{
    QFETCH(QString, event);
    QFETCH(bool, monthList);
    QFETCH(bool, staysOpen);
    Host h;
    QVERIFY(h.showActive());
    ucDateTimePicker& p = *h.picker;
    p.openCalendar();
    if (monthList) {
        // The button is pressed and not released, since the month list is open only while it is
        // held down.
        QTest::mousePress(p.picCanvas, Qt::LeftButton, {}, p.picCanvas->geometry().title.center());
        QVERIFY(p.isMonthListOpen());
    }
    QWidget& w = h.window;
    // This point lies in the stretch below the three fields, so the press reaches the host window
    // itself and none of its children.
    const QPoint empty(5, 190);
    if (event.startsWith("press")) {
        const Qt::MouseButton b = event == "press-left"    ? Qt::LeftButton
                                  : event == "press-right" ? Qt::RightButton
                                                           : Qt::MiddleButton;
        QTest::mouseClick(&w, b, {}, empty);
    } else if (event == "resize") {
        // Sizing the host closes the panel, whereas moving it makes the panel follow.
        w.resize(320, 220);
    } else if (event == "move") {
        w.move(w.pos() + QPoint(30, 40));
    } else if (event == "palette") {
        QPalette pal = w.palette();
        pal.setColor(QPalette::Button, QColor(10, 200, 10));
        QApplication::setPalette(pal);
        // A palette change reaches the widgets through events, so the colour is waited for rather
        // than checked at once.
        QTRY_COMPARE(p.headerColour(), QColor(10, 200, 10));
        QCOMPARE(p.frameColour(), QColor(10, 200, 10));
        // The palette belongs to the whole application. It has to be put back, or the later rows
        // and tests would run with the green buttons.
        QApplication::setPalette(QApplication::style()->standardPalette());
        QTRY_VERIFY(p.headerColour() != QColor(10, 200, 10));
    } else if (event == "hide") {
        p.hide();
    }
    QCOMPARE(p.isCalendarOpen(), staysOpen);
    QCOMPARE(p.picCanvas->isVisible(), staysOpen);
    // Moving the host closes an open month list although the panel itself stays.
    QVERIFY(!p.isMonthListOpen() || event.startsWith("press-middle"));
    // A panel that stays open must still sit at the picker's lower left corner, also after the
    // host has moved by 30 and 40 pixels.
    if (staysOpen)
        QCOMPARE(p.picCanvas->pos(), p.mapToGlobal(QPoint(0, p.height() - 1)));
}

void TestDatePicker::monthListFromTheTitle()
{
    Host h;
    QVERIFY(h.showActive());
    ucDateTimePicker& p = *h.picker;
    // The 15th exists in every month, so no step through the list changes the day.
    p.setDateSelected(at(2005, 3, 15));
    p.openCalendar();
    auto* panel = p.picCanvas;
    const QPoint title = panel->geometry().title.center();
    QTest::mousePress(panel, Qt::LeftButton, {}, title);
    QVERIFY(p.isMonthListOpen());
    QVERIFY(p.picListBox->isVisible());

    // Sends a move with the left button held to the panel, which got the press, even when the
    // point lies over the list or outside both windows. Points are given in global coordinates and
    // converted for the panel.
    auto drag = [&](const QPoint& global) {
        QMouseEvent move(QEvent::MouseMove, panel->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &move);
    };
    const QRect list = p.picListBox->geometry();
    const int rh = p.picListBox->rowHeight();
    drag(QPoint(list.center().x(), list.top() - 5));  // above: the ticker runs one month back per tick
    QVERIFY(p.TimerMonthTicker->isActive());
    QCOMPARE(p.TimerMonthTicker->interval(), 400);
    // The middle row starts at 15 March, so one tick of 400 ms brings it to 15 February. The
    // repeated check catches that state before the next tick.
    QTRY_COMPARE_WITH_TIMEOUT(p.calendar().monthRows()[3].date.date(), QDate(2005, 2, 15), 2000);
    // Five row heights plus half a row is the middle of row 5. Coming back into the list must stop
    // the ticker.
    drag(QPoint(list.center().x(), list.top() + 5 * rh + rh / 2));  // row 5
    QVERIFY(!p.TimerMonthTicker->isActive());
    // The date is read only now that the ticker has stopped, and is not written as a constant,
    // because the number of ticks depends on timing.
    const QDate row5 = p.calendar().monthRows()[5].date.date();
    // The release carries the title's position, yet row 5 is chosen: what counts is the row of the
    // last move.
    QMouseEvent release(QEvent::MouseButtonRelease, title, panel->mapToGlobal(title), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &release);
    QVERIFY(!p.isMonthListOpen());
    QVERIFY(!p.picListBox->isVisible());
    QCOMPARE(p.ViewDate().date(), row5);
    // The month list changes the month shown, never the highlighted date, and the panel stays open
    // for a day to be picked.
    QCOMPARE(p.HighlightedDate(), at(2005, 3, 15));
    QVERIFY(p.isCalendarOpen());
}

void TestDatePicker::classicStyleUsesPlainButtons()
{
    Host h;
    // setStyle() does not take ownership of the style, so the test keeps it alive for as long as
    // the picker uses it.
    std::unique_ptr<QStyle> classic(QStyleFactory::create("Windows"));
    QVERIFY(classic);
    // Without a theme the plain buttons (btnOK, btnDrop, btnToday) take the place of the drawn
    // ones such as picOK.
    h.picker->setStyle(classic.get());
    QVERIFY(h.showActive());
    QVERIFY(!h.picker->isThemed());
    h.picker->openCalendar();
    QVERIFY(h.picker->btnOK->isVisible());
    QVERIFY(!h.picker->picOK->isVisible());
    QVERIFY(h.picker->btnDrop->isVisible());
    QTest::mouseClick(h.picker->btnToday, Qt::LeftButton);
    // The Today button moves the view to the fixed clock's date.
    QCOMPARE(h.picker->ViewDate(), at(2005, 1, 19));
    h.picker->closeCalendar();
    // The style is declared after the Host and so is destroyed first; the picker must let go of it
    // before that.
    h.picker->setStyle(nullptr);
}

VT_QTEST_MAIN(TestDatePicker)
#include "datepicker_test.moc"
