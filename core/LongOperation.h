#pragma once
// The long-operation helper shared by the listing, the basket intake, the writers, printing, the task
// replay and the builders: one yield per item, the cancel flag, and a busy guard so that no second long
// command (and no window close) runs inside a running one.
#include <QString>
#include <functional>

// Where a long operation reports its progress (the status window, a main-window bar, or nothing).
class ProgressSink {
public:
    virtual ~ProgressSink();
    virtual void setTitle(const QString&) {}
    virtual void setMessage(const QString&) {}
    virtual void setRange(int /*maximum*/) {}
    virtual void setValue(int) {}
    virtual void setBarVisible(bool) {}
};

// A sink that shows nothing.
class NullProgress : public ProgressSink {};

class LongOperation {
public:
    LongOperation();   // clears bCancelProcess and takes the busy guard
    ~LongOperation();  // releases the guard
    LongOperation(const LongOperation&) = delete;
    LongOperation& operator=(const LongOperation&) = delete;

    // True while any long operation runs.
    static bool busy();
    // Yields to the event loop once and returns true when the user asked to stop (then clears the flag).
    bool yieldAndCheckCancel();
    bool cancelled() const { return m_cancelled; }

private:
    bool m_cancelled = false;
    bool m_ownsGuard = false;
};
