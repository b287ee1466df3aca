#pragma once
// The widgets of the date picker's drop-down: the painted (themed) buttons, the calendar panel that paints
// the model's header, day grid and description line, and the month list. They only paint and pass mouse
// input to ucDateTimePicker, which owns the state.
#include <QRect>
#include <QString>
#include <QWidget>

class ucDateTimePicker;

namespace datepicker {

class CalendarModel;

// A push button or the drop button painted through the style in one of the theme states
// 1 normal, 2 hot, 3 pressed, 4 disabled.
class ThemedButton : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Push, Drop };
    ThemedButton(Kind kind, const QString& caption, QWidget* parent);
    int themeState() const { return m_state; }
    void setThemeState(int state);
    QString caption() const { return m_caption; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void pressed();
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void trackPointer(Qt::MouseButtons buttons);
    Kind m_kind;
    QString m_caption;
    int m_state = 1;
};

// Geometry of the panel's parts in pixels, from the font.
struct CalendarLayout {
    QRect monthHeader;  // picMonthHeaderBackground
    QRect title;        // lblDateTitle
    QRect leftArrow, rightArrow;
    QRect daysHeader;    // picDaysHeaderBackground
    QRect dayHeader[7];  // lblDOW
    QRect cell[42];      // lblDay
    QRect innerBorder;   // ShapeBorderSmall
    QRect description;   // lblDateDescription
    QRect today, ok;     // picToday / btnToday, picOK / btnOK
    QSize panel;         // ShapeBorderLarge
};
CalendarLayout layoutCalendar(const QFontMetrics& fm, const QStringList& dayHeaders, const QString& title);

class CalendarPanel : public QWidget {
    Q_OBJECT
public:
    CalendarPanel(ucDateTimePicker* owner, const CalendarModel& model);
    const CalendarLayout& geometry() const { return m_layout; }
    void relayout();
    int cellAt(const QPoint& p) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;

private:
    bool overHandTarget(const QPoint& p) const;
    ucDateTimePicker* m_owner;
    const CalendarModel& m_model;
    CalendarLayout m_layout;
    bool m_titleHeld = false;
};

class MonthListBox : public QWidget {
    Q_OBJECT
public:
    MonthListBox(const CalendarModel& model, QWidget* parent);
    int rowHeight() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const CalendarModel& m_model;
};

}
