/*
 * Runs the date picker: a text box, a drop button, a pop-up calendar and a month list over one
 * CalendarModel. The model holds the highlighted date and the month in view, while m_dateSelected
 * holds the confirmed date; clicks and keys move the highlight, and pressOK or commitText carries
 * a date over through setDateSelected. Keys and focus changes of the child widgets arrive through
 * eventFilter, events of the host window and the painted buttons through DatePickerHooks and
 * zSubclass_Proc. m_calendarOpen and m_monthListOpen record which pop-up is showing, and the open
 * and close methods keep them in step with the widgets.
 */
#include "controls/datepicker/ucDateTimePicker.h"

#include "controls/datepicker/DatePickerFormat.h"
#include "controls/datepicker/DatePickerHooks.h"
#include "core/OleColor.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

using namespace datepicker;

namespace {
constexpr uint32_t kWhite = 0xFFFFFFu;

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
           || key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_NumLock;
}
}  // namespace

ucDateTimePicker::ucDateTimePicker(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kHeight);
    // Qt then does not clear the background before painting, so paintEvent has to fill the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_model.setLocale(locale());

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFrame(false);
    // Giving the focus to the control itself puts it in the text box.
    setFocusProxy(Text1);
    setFocusPolicy(Qt::StrongFocus);

    // The drop button stays out of the Tab chain: Tab and Shift+Tab go from the text box straight to the
    // host's neighbouring controls. It takes the focus in code while the calendar is open.
    picDrop = new ThemedButton(ThemedButton::Kind::Drop, QString(), this);
    picDrop->setObjectName(QStringLiteral("picDrop"));
    picDrop->setFocusPolicy(Qt::ClickFocus);
    btnDrop = new QToolButton(picDrop);
    btnDrop->setObjectName(QStringLiteral("btnDrop"));
    btnDrop->setArrowType(Qt::DownArrow);
    btnDrop->setFocusPolicy(Qt::ClickFocus);
    connect(picDrop, &ThemedButton::clicked, this, &ucDateTimePicker::dropClick);
    connect(btnDrop, &QToolButton::clicked, this, &ucDateTimePicker::dropClick);

    picCanvas = new CalendarPanel(this, m_model);
    picCanvas->setObjectName(QStringLiteral("picCanvas"));
    picOK = new ThemedButton(ThemedButton::Kind::Push, QStringLiteral("OK"), picCanvas);
    picOK->setObjectName(QStringLiteral("picOK"));
    picToday = new ThemedButton(ThemedButton::Kind::Push, QStringLiteral("Today"), picCanvas);
    picToday->setObjectName(QStringLiteral("picToday"));
    btnOK = new QPushButton(QStringLiteral("OK"), picCanvas);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnToday = new QPushButton(QStringLiteral("Today"), picCanvas);
    btnToday->setObjectName(QStringLiteral("btnToday"));
    for (QWidget* w : {static_cast<QWidget*>(picOK), static_cast<QWidget*>(btnOK)})
        w->setToolTip(QStringLiteral("Confirm your selection"));
    for (QWidget* w : {static_cast<QWidget*>(picToday), static_cast<QWidget*>(btnToday)})
        w->setToolTip(QStringLiteral("Show today"));
    for (QWidget* w : {static_cast<QWidget*>(picOK), static_cast<QWidget*>(picToday), static_cast<QWidget*>(btnOK),
                       static_cast<QWidget*>(btnToday)})
        w->setFocusPolicy(Qt::StrongFocus);
    connect(picOK, &ThemedButton::clicked, this, &ucDateTimePicker::pressOK);
    connect(btnOK, &QPushButton::clicked, this, &ucDateTimePicker::pressOK);
    connect(picToday, &ThemedButton::clicked, this, &ucDateTimePicker::pressToday);
    connect(btnToday, &QPushButton::clicked, this, &ucDateTimePicker::pressToday);

    picListBox = new MonthListBox(m_model, this);
    picListBox->setObjectName(QStringLiteral("picListBox"));
    // What a screen reader says of the picker's parts.
    setAccessibleName(QStringLiteral("Date"));
    setAccessibleDescription(QStringLiteral("Type a date or open the calendar"));
    Text1->setAccessibleName(QStringLiteral("Date"));
    for (QWidget* w : {static_cast<QWidget*>(picDrop), static_cast<QWidget*>(btnDrop)}) {
        w->setAccessibleName(QStringLiteral("Open calendar"));
        w->setAccessibleDescription(QStringLiteral("Shows the calendar to pick a date"));
    }
    picCanvas->setAccessibleName(QStringLiteral("Calendar"));
    picListBox->setAccessibleName(QStringLiteral("Months"));
    picListBox->setFocusPolicy(Qt::StrongFocus);

    TimerMonthTicker = new QTimer(this);
    TimerMonthTicker->setObjectName(QStringLiteral("TimerMonthTicker"));
    TimerMonthTicker->setInterval(400);
    connect(TimerMonthTicker, &QTimer::timeout, this, &ucDateTimePicker::tickMonthList);

    for (QWidget* part : {static_cast<QWidget*>(Text1), static_cast<QWidget*>(picDrop), static_cast<QWidget*>(btnDrop),
                          static_cast<QWidget*>(picOK), static_cast<QWidget*>(picToday), static_cast<QWidget*>(btnOK),
                          static_cast<QWidget*>(btnToday), static_cast<QWidget*>(picListBox)})
        part->installEventFilter(this);

    // picOK, picToday and picDrop now carry two filters. Qt runs the one installed last first, and
    // since the hooks return false, eventFilter still gets the same events afterwards.
    m_hooks = new DatePickerHooks(this);
    m_hooks->hookWindow(picOK);
    m_hooks->hookWindow(picToday);
    m_hooks->hookWindow(picDrop);
    m_hooks->hookWindow(this);
    // Does nothing while the control is its own window; showEvent and a change of parent try
    // again.
    hookHostWindow();

    // Set directly, so that setDateSelected in InitProperties finds the same value and returns
    // without emitting DateChanged.
    m_dateSelected = QDateTime(m_model.today(), QTime(0, 0));
    detectVisualStyles();
    applyColours();
    InitProperties();
    prepareCalendar();
    layoutDropButton();
    // The setters above have marked keys as changed; clearing them leaves the host with later
    // changes only.
    m_propertyBag.clearChanged();
}

ucDateTimePicker::~ucDateTimePicker()
{
    closeCalendar();
    // The hooks have no QObject parent, so nothing else deletes them. They must go while this
    // object is still whole, because their filter calls back into it.
    delete m_hooks;
    m_hooks = nullptr;
}

// ---- properties ----

void ucDateTimePicker::markChanged(const char* key) { m_propertyBag.markChanged(QString::fromLatin1(key)); }

// The path by which a new date becomes the selected one. A value equal to the current one returns
// at once, so callers that need the text box rewritten regardless must call updateTextBox
// themselves, as commitText does.
void ucDateTimePicker::setDateSelected(const QDateTime& valueIn)
{
    if (valueIn == m_dateSelected)
        return;
    // The zero date or a null value selects today, so the calendar has a real date to show.
    QDateTime value = isZeroDate(valueIn) ? QDateTime(m_model.today(), QTime(0, 0)) : valueIn;
    if (m_dateSelected.date() != value.date()) {
        const QDateTime from = m_dateSelected;
        // Emitted before m_dateSelected is assigned: while the slots run, the control still holds
        // the old date, and the new one is known only from the argument.
        Q_EMIT DateChanged(from, value);
        m_dateSelected = value;
    }
    // Highlight and view follow the selection, so the calendar shows the month of the new date.
    m_model.setHighlightedDate(value);
    m_model.setViewDate(value);
    refreshCalendar();
    updateTextBox();
    markChanged("DateSelected");
}

void ucDateTimePicker::setHighlightedDate(const QDateTime& value)
{
    if (m_model.setHighlightedDate(value))
        refreshCalendar();
}

void ucDateTimePicker::setViewDate(const QDateTime& value)
{
    if (m_model.setViewDate(value))
        refreshCalendar();
}

void ucDateTimePicker::setFirstDayOfWeek(int value)
{
    if (value == m_model.firstDayOfWeek())
        return;
    // Values above 7 wrap round, so 8 becomes 1; 0 stays 0 and is passed on to the model.
    if (value < 1 || value > 7)
        value %= 7;
    m_model.setFirstDayOfWeek(value);
    markChanged("FirstDayOfWeek");
    prepareCalendar();
    refreshCalendar();
}

void ucDateTimePicker::setShortDayNames(bool value)
{
    if (value == m_model.shortDayNames())
        return;
    m_model.setShortDayNames(value);
    markChanged("ShortDayNames");
    prepareCalendar();
}

QString ucDateTimePicker::DescriptionFormat()
{
    // An empty picture would make formatDate write the general date, so the default is filled in
    // on first use. This is why the getter is not const.
    if (m_descriptionFormat.isEmpty())
        m_descriptionFormat = QStringLiteral("d mmm yyyy");
    return m_descriptionFormat;
}

void ucDateTimePicker::setDescriptionFormat(const QString& value)
{
    if (value == m_descriptionFormat)
        return;
    m_descriptionFormat = value;
    markChanged("DescriptionFormat");
    // The same picture serves the description line and the text box, so both are redrawn. It also
    // decides how typed numbers are read, see commitText.
    picCanvas->update();
    updateTextBox();
}

void ucDateTimePicker::setUseHandCursor(bool value)
{
    if (value == m_useHandCursor)
        return;
    m_useHandCursor = value;
    markChanged("UseHandCursor");
    for (QWidget* w : {static_cast<QWidget*>(picOK), static_cast<QWidget*>(picToday)}) {
        if (value)
            w->setCursor(Qt::PointingHandCursor);
        else
            w->unsetCursor();
    }
}

void ucDateTimePicker::setShowNonMonthDays(bool value)
{
    if (value == m_model.showNonMonthDays())
        return;
    m_model.setShowNonMonthDays(value);
    markChanged("ShowNonMonthDays");
    refreshCalendar();
}

int ucDateTimePicker::CurrentTheme() const
{
    // The three named styles of the original platform cannot be active here.
    return 0;
}

QString ucDateTimePicker::descriptionText() { return m_model.description(DescriptionFormat()); }

// ---- property bag ----

void ucDateTimePicker::InitProperties()
{
    m_loading = true;
    setDescriptionFormat(QStringLiteral("d mmm yyyy"));
    setShowNonMonthDays(true);
    setFirstDayOfWeek(1);
    setDateSelected(QDateTime(m_model.today(), QTime(0, 0)));
    setEnabled(true);
    m_loading = false;
}

// The defaults here must match those in WriteProperties. A value equal to its default is not
// stored, so a different default on this side would bring back another value. Loading goes through
// the setters, so it marks keys as changed and can emit DateChanged.
void ucDateTimePicker::ReadProperties(const PropertyBag& bag)
{
    const QDateTime today(m_model.today(), QTime(0, 0));
    const QFont ambient = parentWidget() ? parentWidget()->font() : QApplication::font();
    setFirstDayOfWeek(bag.readProperty(QStringLiteral("FirstDayOfWeek"), 0).toInt());
    setShortDayNames(bag.readProperty(QStringLiteral("ShortDayNames"), false).toBool());
    setDescriptionFormat(bag.readProperty(QStringLiteral("DescriptionFormat"), QString()).toString());
    setUseHandCursor(bag.readProperty(QStringLiteral("UseHandCursor"), true).toBool());
    setDateSelected(bag.readProperty(QStringLiteral("DateSelected"), today).toDateTime());
    setShowNonMonthDays(bag.readProperty(QStringLiteral("ShowNonMonthDays"), false).toBool());
    setEnabled(bag.readProperty(QStringLiteral("Enabled"), true).toBool());
    setFont(bag.readProperty(QStringLiteral("Font"), ambient).value<QFont>());
    prepareCalendar();
    layoutDropButton();
}

void ucDateTimePicker::WriteProperties(PropertyBag& bag) const
{
    const QDateTime today(m_model.today(), QTime(0, 0));
    const QFont ambient = parentWidget() ? parentWidget()->font() : QApplication::font();
    bag.writeProperty(QStringLiteral("FirstDayOfWeek"), m_model.firstDayOfWeek(), 0);
    bag.writeProperty(QStringLiteral("ShortDayNames"), m_model.shortDayNames(), false);
    bag.writeProperty(QStringLiteral("DescriptionFormat"), m_descriptionFormat, QString());
    bag.writeProperty(QStringLiteral("UseHandCursor"), m_useHandCursor, true);
    // Today is the default, so a selection of today is not stored: a bag written on the 5th with
    // the 5th selected gives the 6th when it is read on the 6th.
    bag.writeProperty(QStringLiteral("DateSelected"), m_dateSelected, today);
    bag.writeProperty(QStringLiteral("ShowNonMonthDays"), m_model.showNonMonthDays(), false);
    // Writes the control's own setting rather than isEnabled(), which is also false when only a
    // parent is disabled.
    bag.writeProperty(QStringLiteral("Enabled"), m_enabledProperty, true);
    bag.writeProperty(QStringLiteral("Font"), font(), ambient);
}

// ---- text box ----

void ucDateTimePicker::updateTextBox()
{
    Text1->setText(formatDate(m_dateSelected, DescriptionFormat(), locale()));
    // Text written by the control does not count as edited, so losing the focus commits only what
    // the user typed.
    Text1->setModified(false);
    Text1->setCursorPosition(0);
}

void ucDateTimePicker::commitText()
{
    // Typed numbers follow the order of the picture if it shows all three as numbers: with
    // "dd/mm/yyyy", "3/4/2005" is 3 April even in a month-first locale.
    const auto typed = parseDate(Text1->text(), locale(), pictureNumericOrder(DescriptionFormat(), locale()));
    // Text that is no date falls back to the highlighted date.
    setDateSelected(typed ? *typed : m_model.highlightedDate());
    // Needed although setDateSelected also writes the text: that call returns early when the date
    // is unchanged, which would leave "1/1/2005" standing instead of the formatted form.
    updateTextBox();
}

// Returns true when the key is used up here and false when the widget should handle it itself.
// What a key does depends on which part has the focus; a disabled control leaves all keys alone.
bool ucDateTimePicker::handlePartKey(QWidget* part, int key)
{
    if (!isEnabled())
        return false;
    if (part == Text1) {
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            const auto typed = parseDate(Text1->text(), locale(), pictureNumericOrder(DescriptionFormat(), locale()));
            // With the calendar open, Enter works in two steps. If the 5th is highlighted and the
            // 10th is typed, the first Enter moves the highlight to the 10th; the second finds
            // both equal and confirms. With the calendar closed, or with unreadable text, the text
            // is committed at once.
            if (typed && m_calendarOpen) {
                if (typed->date() == m_model.highlightedDate().date())
                    pressOK();
                else
                    setHighlightedDate(*typed);
            } else {
                commitText();
            }
            return true;
        }
        case Qt::Key_Up: closeCalendar(); return true;
        case Qt::Key_Down:
            // The drop button takes the keys that move through the days, so Down hands it the
            // focus.
            if (m_calendarOpen)
                picDrop->setFocus(Qt::OtherFocusReason);
            else
                openCalendar();
            return true;
        default: return false;
        }
    }
    if (part == picDrop || part == btnDrop) {
        // Tab must still move the focus, and pressing Shift or Ctrl alone must not open the
        // calendar.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab || isModifierKey(key))
            return false;
        if (!m_calendarOpen) {
            openCalendar();
            return true;
        }
        // The model interprets the key and changes its own state; only the resulting action is
        // carried out here. A key it has no use for goes on to the widget.
        switch (m_model.handleKey(key)) {
        case KeyAction::Ok: pressOK(); return true;
        case KeyAction::Close:
            closeCalendar();
            Text1->setFocus(Qt::OtherFocusReason);
            return true;
        case KeyAction::Moved: refreshCalendar(); return true;
        case KeyAction::None: return false;
        }
        return false;
    }
    if (part == picOK || part == btnOK || part == picToday || part == btnToday) {
        if (!m_calendarOpen)
            return false;
        const bool isOk = part == picOK || part == btnOK;
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (isOk)
                pressOK();
            else
                pressToday();
            return true;
        case Qt::Key_Escape: closeCalendar(); return true;
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down: {
            const bool back = key == Qt::Key_Left || key == Qt::Key_Up;
            // Arrow keys move between the buttons by sending a Tab or Backtab to the same part.
            // That event passes through this filter again, matches no case in this switch and so
            // reaches the widget, which moves the focus.
            QKeyEvent tab(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                          back ? Qt::ShiftModifier : Qt::NoModifier);
            QCoreApplication::sendEvent(part, &tab);
            return true;
        }
        default: return false;
        }
    }
    return false;
}

bool ucDateTimePicker::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* part = qobject_cast<QWidget*>(watched);
    if (!part)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: return handlePartKey(part, static_cast<QKeyEvent*>(event)->key());
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A pop-up such as the text box's context menu takes the focus only for a while, so the
        // half-typed text is left alone.
        if (part == Text1 && Text1->isModified() && reason != Qt::PopupFocusReason)
            commitText();
        // The new focus widget is known only once the focus change is complete.
        QTimer::singleShot(0, this, &ucDateTimePicker::checkFocusLeft);
        return false;
    }
    case QEvent::FocusIn:
        if (part == picOK || part == picToday) {
            picOK->update();
            picToday->update();
        }
        return false;
    default: return false;
    }
}

// Closes the pop-ups once the focus has gone to a widget outside the picker. It runs from a zero
// timer, by which time they may already be closed, hence the first check.
void ucDateTimePicker::checkFocusLeft()
{
    if (!m_calendarOpen && !m_monthListOpen)
        return;
    QWidget* f = QApplication::focusWidget();
    // The drop buttons must be in this list: a click on btnDrop moves the focus there, and if that
    // closed the calendar, the click that follows would make dropClick open it again.
    const QWidget* allowed[] = {picToday, btnToday, picOK, btnOK, picDrop, btnDrop, Text1, picListBox};
    for (const QWidget* w : allowed)
        if (f == w)
            return;
    // A window manager may activate the pop-up itself when it is clicked; the focus is still ours.
    QWidget* active = QApplication::activeWindow();
    if (!f && (active == picCanvas || active == picListBox))
        return;
    closeCalendar();
}

// ---- drop button, opening and closing ----

void ucDateTimePicker::dropClick()
{
    if (!isEnabled())
        return;
    if (m_calendarOpen) {
        closeCalendar();
        Text1->setFocus(Qt::OtherFocusReason);
    } else {
        openCalendar();
    }
}

void ucDateTimePicker::openCalendar()
{
    if (!isEnabled())
        return;
    // Drops a highlight that was moved earlier but never confirmed.
    m_model.setHighlightedDate(m_dateSelected);
    prepareCalendar();
    refreshCalendar();
    // Must be set before placeCalendar, which returns at once while the flag is false.
    m_calendarOpen = true;
    placeCalendar();
    picOK->setThemeState(1);
    picToday->setThemeState(1);
    // From here the arrow keys reach the model through handlePartKey. If the text box held edited
    // text, losing the focus commits it, and the open calendar moves to that date.
    picDrop->setFocus(Qt::OtherFocusReason);
}

void ucDateTimePicker::placeCalendar()
{
    if (!m_calendarOpen)
        return;
    // Starts one pixel above the control's lower edge, so the two borders overlap. The position is
    // global and must be worked out again whenever the host window moves.
    picCanvas->move(mapToGlobal(QPoint(0, height() - 1)));
    picCanvas->show();
    picCanvas->raise();
}

void ucDateTimePicker::closeCalendar()
{
    // The month list goes first, while m_calendarOpen is still true, so the focus passes to the
    // drop button before the calendar is hidden. Callers that want it in the text box set it
    // afterwards.
    closeMonthList();
    if (!m_calendarOpen)
        return;
    picCanvas->hide();
    m_calendarOpen = false;
}

void ucDateTimePicker::pressOK()
{
    setDateSelected(m_model.highlightedDate());
    closeCalendar();
    Text1->setFocus(Qt::OtherFocusReason);
}

void ucDateTimePicker::pressToday()
{
    // Only the model moves; m_dateSelected stays as it is until the choice is confirmed.
    m_model.showToday();
    refreshCalendar();
}

// ---- calendar panel ----

void ucDateTimePicker::prepareCalendar()
{
    picCanvas->setFont(font());
    picListBox->setFont(font());
    picOK->setFont(font());
    picToday->setFont(font());
    btnOK->setFont(font());
    btnToday->setFont(font());
    picCanvas->relayout();
    picListBox->resize(picListBox->sizeHint());
}

void ucDateTimePicker::refreshCalendar() { picCanvas->update(); }

void ucDateTimePicker::panelCellClicked(int cell)
{
    if (m_model.clickCell(cell))
        refreshCalendar();
}

void ucDateTimePicker::panelPreviousMonth()
{
    m_model.previousMonth();
    refreshCalendar();
}

void ucDateTimePicker::panelNextMonth()
{
    m_model.nextMonth();
    refreshCalendar();
}

void ucDateTimePicker::panelDescriptionClicked()
{
    m_model.showHighlighted();
    refreshCalendar();
}

// The month list serves one press of the mouse: this fills and opens it, titleDragged follows the
// pointer, and titleReleased applies the choice and closes it.
void ucDateTimePicker::titlePressed()
{
    m_model.fillMonthList(m_model.viewDate());
    openMonthList();
}

void ucDateTimePicker::openMonthList()
{
    const CalendarLayout& g = picCanvas->geometry();
    const QPoint headerTopLeft = picCanvas->mapToGlobal(g.monthHeader.topLeft());
    const int headerBottom = headerTopLeft.y() + g.monthHeader.height();
    const QSize size = picListBox->sizeHint();
    const int x = picCanvas->mapToGlobal(g.title.topLeft()).x();
    // Puts the middle row of the list over the header. With the header's bottom at 130, a list 112
    // high and rows of 16, y = 130 - 64 - 2 = 64; the list's middle is then at 120 and its middle
    // row ends at 128, two pixels above the header's bottom.
    const int y = headerBottom - (size.height() + picListBox->rowHeight()) / 2 - 2;
    picListBox->resize(size);
    picListBox->move(x, y);
    picListBox->show();
    picListBox->raise();
    picListBox->setFocus(Qt::OtherFocusReason);
    m_monthListOpen = true;
}

void ucDateTimePicker::titleDragged(const QPoint& globalPos)
{
    if (!m_monthListOpen)
        return;
    // The rectangle is compared with a global position, so this relies on the list being a window
    // of its own, as the global move in openMonthList does.
    const QRect r = picListBox->geometry();
    if (r.contains(globalPos)) {
        m_model.pointerInMonthList(globalPos.y() - r.top(), picListBox->rowHeight());
        TimerMonthTicker->stop();
    } else if (globalPos.x() < r.left() || globalPos.x() > r.right()) {
        // Beside the list nothing scrolls; only a pointer straight above or below it keeps the
        // ticker running.
        m_model.pointerOutsideMonthList(Ticker::Stopped);
        TimerMonthTicker->stop();
    } else {
        m_model.pointerOutsideMonthList(globalPos.y() < r.top() ? Ticker::Up : Ticker::Down);
        // Calling start() on a running timer begins its interval again, so without this check a
        // steadily moving pointer would keep holding off the next tick.
        if (!TimerMonthTicker->isActive())
            TimerMonthTicker->start();
    }
    picListBox->update();
}

void ucDateTimePicker::tickMonthList()
{
    m_model.tick();
    picListBox->update();
}

void ucDateTimePicker::titleReleased()
{
    // The choice is applied before the list closes and its ticker is stopped.
    m_model.applyMonthList();
    closeMonthList();
    refreshCalendar();
}

void ucDateTimePicker::closeMonthList()
{
    if (!m_monthListOpen)
        return;
    TimerMonthTicker->stop();
    m_model.stopTicker();
    picListBox->hide();
    m_monthListOpen = false;
    // Only while the calendar is open does the drop button need the focus back, so that the keys
    // work on the days again.
    if (m_calendarOpen)
        picDrop->setFocus(Qt::OtherFocusReason);
}

// ---- look ----

void ucDateTimePicker::detectVisualStyles()
{
    // The classic "Windows" style stands for a desktop without visual styles; every other style paints
    // the buttons itself.
    m_themed = style()->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) != 0;
    // One pair of buttons is shown and the other hidden. Both pairs are connected to the same
    // slots, so the rest of the code need not know which is in use.
    picOK->setVisible(m_themed);
    picToday->setVisible(m_themed);
    btnOK->setVisible(!m_themed);
    btnToday->setVisible(!m_themed);
    if (m_themed) {
        picOK->setThemeState(1);
        picToday->setThemeState(1);
    }
}

void ucDateTimePicker::applyColours()
{
    m_headerColour = ole::toQColor(ole::kButtonFace);  // CurrentTheme() is always 0 here
    m_frameColour = isEnabled() ? m_headerColour : ole::toQColor(ole::kButtonFace);
    update();
    picCanvas->update();
}

void ucDateTimePicker::layoutDropButton()
{
    // Leaves two pixels free above, below and to the right: a control 120 wide and 24 high gets a
    // button of 20 at x = 98, y = 2.
    const int side = height() - 4;
    const QRect r(width() - (2 + side), (height() - side) / 2, side, side);
    if (picDrop->geometry() != r)
        picDrop->setGeometry(r);
    picDrop->raise();
    if (m_themed) {
        btnDrop->hide();
    } else {
        // btnDrop is a child of picDrop, so its position counts from that button's corner and it
        // covers it completely.
        btnDrop->setGeometry(0, 0, side, side);
        btnDrop->show();
    }
    picDrop->update();
}

void ucDateTimePicker::resizeEvent(QResizeEvent*)
{
    const int side = height() - 4;
    const int h = qMin(Text1->sizeHint().height(), height() - 4);
    // The text stops short of the drop button so typed text never runs under it.
    Text1->setGeometry(3, (height() - h) / 2, qMax(0, width() - 6 - side - 2), h);
    layoutDropButton();
}

void ucDateTimePicker::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ole::toQColor(kWhite));
    p.setPen(m_frameColour);
    // drawRect with a one-pixel pen reaches one pixel past the rectangle's width and height;
    // without the adjustment the right and bottom lines would fall outside the control.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ucDateTimePicker::showEvent(QShowEvent* event)
{
    // A ParentChange event reaches only the widget that was itself given a new parent. If a
    // container higher up moved to another window, this is where the new host is noticed.
    hookHostWindow();
    QWidget::showEvent(event);
}

void ucDateTimePicker::hookHostWindow()
{
    QWidget* host = window();
    // A control without a parent is its own window, and the constructor has hooked that already.
    if (host == this || host == m_hookedHost)
        return;
    if (m_hookedHost)
        m_hooks->unhookWindow(m_hookedHost);
    m_hookedHost = host;
    m_hooks->hookWindow(host);
}

void ucDateTimePicker::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::EnabledChange: {
        // WA_ForceDisabled is set when the control itself was disabled, not when it is only
        // disabled through a parent, so only its own setting is recorded and marked as changed.
        const bool own = !testAttribute(Qt::WA_ForceDisabled);
        if (own != m_enabledProperty) {
            m_enabledProperty = own;
            markChanged("Enabled");
        }
        if (isEnabled()) {
            picDrop->setThemeState(1);
            m_frameColour = m_headerColour;
        } else {
            picDrop->setThemeState(4);
            closeCalendar();
            m_frameColour = ole::toQColor(ole::kButtonFace);
        }
        update();
        break;
    }
    case QEvent::FontChange:
        // The attribute is set for a font given to this control; one inherited from the parent
        // updates the calendar but does not count as a changed property.
        if (testAttribute(Qt::WA_SetFont))
            markChanged("Font");
        prepareCalendar();
        break;
    case QEvent::LocaleChange:
        // The model supplies the names for the calendar, so it gets the new locale before the
        // layout is computed from them.
        m_model.setLocale(locale());
        prepareCalendar();
        updateTextBox();
        break;
    case QEvent::ParentChange: hookHostWindow(); break;
    case QEvent::StyleChange:
        detectVisualStyles();
        layoutDropButton();
        break;
    default: break;
    }
    QWidget::changeEvent(event);
}

// ---- reactions to the watched windows ----

void ucDateTimePicker::zSubclass_Proc(QObject* window, QEvent* event)
{
    // Events of the host window. Clicks and resizing close the calendar, while look changes
    // repaint it. The hooks pass on every event of that window, so types without a case here must
    // stay without effect.
    if (window == this->window() && window != this) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto b = static_cast<QMouseEvent*>(event)->button();
            if (b == Qt::LeftButton || b == Qt::RightButton)
                closeCalendar();
            break;
        }
        case QEvent::Resize: closeCalendar(); break;
        case QEvent::Move:
            // The calendar follows a moved window, but the month list is closed instead.
            closeMonthList();
            placeCalendar();
            break;
        case QEvent::PaletteChange:
        case QEvent::ApplicationPaletteChange:
        case QEvent::StyleChange:
        case QEvent::ThemeChange:
            applyColours();
            detectVisualStyles();
            layoutDropButton();
            refreshCalendar();
            break;
        default: break;
        }
        return;
    }
    if (window == this) {
        // The calendar stands at a global position, so it is closed explicitly when the control is
        // hidden.
        if (event->type() == QEvent::Hide && m_calendarOpen)
            closeCalendar();
        return;
    }
    // What remains comes from the painted buttons, where only the pointer leaving matters: it ends
    // the hot or pressed look. A disabled control is skipped so that the drop button keeps state
    // 4.
    if (event->type() != QEvent::Leave || !isEnabled())
        return;
    if (window == picOK) {
        picOK->setThemeState(1);
        picToday->update();
    } else if (window == picToday) {
        picToday->setThemeState(1);
        picOK->update();
    } else if (window == picDrop) {
        picDrop->setThemeState(1);
    }
}
