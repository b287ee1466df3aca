#pragma once
// Watches the windows the date picker must react to (its host window, itself and its painted buttons)
// and hands each of their events to the control, which only reacts: every window keeps its own handling.
#include <QList>
#include <QObject>
#include <QPointer>

class ucDateTimePicker;

namespace datepicker {

class DatePickerHooks : public QObject {
    Q_OBJECT
public:
    explicit DatePickerHooks(ucDateTimePicker* owner);
    ~DatePickerHooks() override;
    void hookWindow(QObject* window);
    void unhookWindow(QObject* window);
    // Last hooked window first.
    void unhookAll();
    bool isHooked(const QObject* window) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ucDateTimePicker* m_owner;
    QList<QPointer<QObject>> m_windows;
};

}
