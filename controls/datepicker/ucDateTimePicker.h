#pragma once
// ucDateTimePicker: a one-line date box with a drop button that opens a month calendar below it.
// Hosts set and read DateSelected, switch it with setEnabled, and handle DateChanged, which is raised
// before the new date is stored (a handler still reads the previous DateSelected) and only when the
// calendar day changes. Texts are formatted with DescriptionFormat over the widget's locale(); a typed
// all-numeric date is read in the order that format shows, so what is shown reads back as the same day.
#include "controls/datepicker/CalendarModel.h"
#include "controls/datepicker/CalendarPanel.h"
#include "controls/datepicker/DatePickerPropertyBag.h"

#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace datepicker {
class DatePickerHooks;
}

class ucDateTimePicker : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QDateTime DateSelected READ DateSelected WRITE setDateSelected)
    Q_PROPERTY(int FirstDayOfWeek READ FirstDayOfWeek WRITE setFirstDayOfWeek)
    Q_PROPERTY(bool ShortDayNames READ ShortDayNames WRITE setShortDayNames)
    Q_PROPERTY(QString DescriptionFormat READ DescriptionFormat WRITE setDescriptionFormat)
    Q_PROPERTY(bool UseHandCursor READ UseHandCursor WRITE setUseHandCursor)
    Q_PROPERTY(bool ShowNonMonthDays READ ShowNonMonthDays WRITE setShowNonMonthDays)

public:
    static constexpr int kHeight = 20;
    static inline const QColor kHighlightColour{251, 230, 148};
    static inline const QColor kSelectionFrameColour{187, 85, 3};

    explicit ucDateTimePicker(QWidget* parent = nullptr);
    ~ucDateTimePicker() override;

    QDateTime DateSelected() const { return m_dateSelected; }
    // The zero date (or a null value) selects today.
    void setDateSelected(const QDateTime& value);
    QDateTime HighlightedDate() const { return m_model.highlightedDate(); }
    void setHighlightedDate(const QDateTime& value);
    QDateTime ViewDate() const { return m_model.viewDate(); }
    void setViewDate(const QDateTime& value);
    // 0 = the locale's first day, 1 = Sunday ... 7 = Saturday; other values are taken modulo 7.
    int FirstDayOfWeek() const { return m_model.firstDayOfWeek(); }
    void setFirstDayOfWeek(int value);
    bool ShortDayNames() const { return m_model.shortDayNames(); }
    void setShortDayNames(bool value);
    // Reads "d mmm yyyy" (and keeps it) while no format is set.
    QString DescriptionFormat();
    void setDescriptionFormat(const QString& value);
    bool UseHandCursor() const { return m_useHandCursor; }
    void setUseHandCursor(bool value);
    bool ShowNonMonthDays() const { return m_model.showNonMonthDays(); }
    void setShowNonMonthDays(bool value);
    // Enabled and Font are QWidget's own isEnabled/setEnabled and font/setFont.
    bool Enabled() const { return isEnabled(); }
    // 0 classic; the named Windows visual styles (1..3) never exist here.
    int CurrentTheme() const;

    // The host's stored settings: a new instance's values, reading a stored instance, saving it.
    void InitProperties();
    void ReadProperties(const datepicker::PropertyBag& bag);
    void WriteProperties(datepicker::PropertyBag& bag) const;
    // Marks of the properties changed through their setters.
    datepicker::PropertyBag& propertyBag() { return m_propertyBag; }

    bool isCalendarOpen() const { return m_calendarOpen; }
    bool isMonthListOpen() const { return m_monthListOpen; }
    bool isThemed() const { return m_themed; }
    void openCalendar();
    // Closes the month list, then the panel.
    void closeCalendar();
    void pressOK();
    void pressToday();
    QColor headerColour() const { return m_headerColour; }
    QColor frameColour() const { return m_frameColour; }
    QString descriptionText();
    datepicker::CalendarModel& calendar() { return m_model; }

    // Reactions to the watched windows' events; called by the hooks, not for hosts.
    void zSubclass_Proc(QObject* window, QEvent* event);

    // Constituent parts, named as the host's designer knows them.
    QLineEdit* Text1 = nullptr;
    datepicker::ThemedButton* picDrop = nullptr;
    QToolButton* btnDrop = nullptr;
    datepicker::CalendarPanel* picCanvas = nullptr;
    datepicker::MonthListBox* picListBox = nullptr;
    datepicker::ThemedButton* picOK = nullptr;
    datepicker::ThemedButton* picToday = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnToday = nullptr;
    QTimer* TimerMonthTicker = nullptr;

Q_SIGNALS:
    void DateChanged(const QDateTime& FromDate, const QDateTime& ToDate);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class datepicker::CalendarPanel;
    void prepareCalendar();
    void refreshCalendar();
    void placeCalendar();
    void layoutDropButton();
    void detectVisualStyles();
    void applyColours();
    void updateTextBox();
    void commitText();
    void dropClick();
    void checkFocusLeft();
    void hookHostWindow();
    void markChanged(const char* key);
    bool handlePartKey(QWidget* part, int key);
    // Panel input.
    void panelCellClicked(int cell);
    void panelPreviousMonth();
    void panelNextMonth();
    void panelDescriptionClicked();
    void titlePressed();
    void titleDragged(const QPoint& globalPos);
    void titleReleased();
    void openMonthList();
    void closeMonthList();
    void tickMonthList();

    datepicker::CalendarModel m_model;
    datepicker::PropertyBag m_propertyBag;
    datepicker::DatePickerHooks* m_hooks = nullptr;
    QPointer<QWidget> m_hookedHost;
    QDateTime m_dateSelected;
    QString m_descriptionFormat;
    bool m_useHandCursor = false;
    bool m_enabledProperty = true;
    bool m_calendarOpen = false;
    bool m_monthListOpen = false;
    bool m_themed = true;
    bool m_loading = false;
    QColor m_headerColour;
    QColor m_frameColour;
};
