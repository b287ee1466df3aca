#pragma once
// The long-operation helper shared by the listing, the basket intake, the writers, printing, the task
// replay and the builders: one yield per item, the cancel flag, and a busy guard so that no second long
// command (and no window close) runs inside a running one.
#include <QString>
#include <functional>
#include <utility>

// Where a long operation reports its progress (the status window, a main-window bar, or nothing).
class ProgressSink {
public:
    virtual ~ProgressSink();
    virtual void setTitle(const QString&) {}
    virtual void setMessage(const QString&) {}
    virtual void setRange(int /*maximum*/) {}
    virtual void setValue(int) {}
    virtual void setBarVisible(bool) {}
    // Shows the sink's window for the whole operation (true) and takes it away at its end (false).
    virtual void setShown(bool) {}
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

// The one door of the user's commands. While a long operation runs, a command that changes the basket
// or the task basket, writes files or starts a run is refused: it does nothing, the refusal notice (the
// main window's status bar) says why, and the running operation goes on as if nothing was asked.
namespace commandgate {
// What a refusal says.
QString refusalText();
// Where refusals are told (one notice for the run; an empty function tells nothing).
void setRefusalNotice(std::function<void(const QString&)> notice);
// True when a command may start now; otherwise tells the refusal and returns false.
bool admit();
// The handler behind the door: it runs only when admit() lets it. Callable with exactly the arguments
// the handler takes, so a signal with more arguments connects as to the handler itself.
template <class F> auto guarded(F handler)
{
    return [handler = std::move(handler)](
               auto&&... args) -> decltype(std::declval<const F&>()(std::forward<decltype(args)>(args)...), void()) {
        if (admit())
            handler(std::forward<decltype(args)>(args)...);
    };
}
}
