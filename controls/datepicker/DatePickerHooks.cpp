/*
 * Puts one event filter on a list of windows and passes their events to the owner's zSubclass_Proc
 * until the windows are unhooked or the object is destroyed.
 */
#include "controls/datepicker/DatePickerHooks.h"

#include "controls/datepicker/ucDateTimePicker.h"

namespace datepicker {

DatePickerHooks::DatePickerHooks(ucDateTimePicker* owner) : QObject(nullptr), m_owner(owner) {}

DatePickerHooks::~DatePickerHooks() { unhookAll(); }

void DatePickerHooks::hookWindow(QObject* window)
{
    if (!window || isHooked(window))
        return;
    window->installEventFilter(this);
    m_windows << window;
}

void DatePickerHooks::unhookWindow(QObject* window)
{
    // Runs backwards so that removeAt does not shift entries still to be checked.
    for (qsizetype i = m_windows.size() - 1; i >= 0; --i) {
        if (m_windows[i] == window) {
            if (m_windows[i])
                m_windows[i]->removeEventFilter(this);
            m_windows.removeAt(i);
        }
    }
}

void DatePickerHooks::unhookAll()
{
    while (!m_windows.isEmpty()) {
        QPointer<QObject> w = m_windows.takeLast();
        // The QPointer is null if the window has already been destroyed.
        if (w)
            w->removeEventFilter(this);
    }
}

bool DatePickerHooks::isHooked(const QObject* window) const
{
    for (const auto& w : m_windows)
        if (w == window)
            return true;
    return false;
}

bool DatePickerHooks::eventFilter(QObject* watched, QEvent* event)
{
    m_owner->zSubclass_Proc(watched, event);
    // Returning false lets the watched window handle the event itself.
    return false;
}

}
