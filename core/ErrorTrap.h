#pragma once
// Step-numbered error trapping. A trapping procedure records its step as it goes; when something throws,
// the step becomes the line number handed to the global error handler, and the procedure returns its
// failure value:
//
//   return runTrapped(QStringLiteral("modX.fncY"), false, [&](ErrorTrap& t) {
//       t.step(1); ...
//       t.step(2); ...
//       return true;
//   });
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>

// (description, number, line, routine): installed by the foundation's error handler at start-up.
using GlobalErrorHandler = std::function<void(const QString&, int32_t, int32_t, const QString&)>;
void setGlobalErrorHandlerHook(GlobalErrorHandler handler);
// Calls the installed handler; without one, writes the error to stderr.
void reportToGlobalErrorHandler(const QString& description, int32_t number, int32_t line,
                                const QString& routine);

// Number and description of any exception: VbError keeps its own, std::bad_alloc is 7, others 5... .
void describeException(const std::exception_ptr& e, int32_t& number, QString& description);

class ErrorTrap {
public:
    explicit ErrorTrap(QString routine) : m_routine(std::move(routine)) {}
    void step(int32_t n) { m_step = n; }
    int32_t line() const { return m_step; }
    const QString& routine() const { return m_routine; }
    // Hands the exception to the global error handler with the current step as its line.
    void report(const std::exception_ptr& e) const;

private:
    QString m_routine;
    int32_t m_step = 0;
};

template <class R, class F>
R runTrapped(const QString& routine, R failure, F&& body)
{
    ErrorTrap trap(routine);
    try {
        return body(trap);
    } catch (...) {
        trap.report(std::current_exception());
        return failure;
    }
}

template <class F>
void runTrappedSub(const QString& routine, F&& body)
{
    ErrorTrap trap(routine);
    try {
        body(trap);
    } catch (...) {
        trap.report(std::current_exception());
    }
}

// Runs the body and swallows any error (for the small handlers that ignore their errors and go on).
template <class F>
void ignoringErrors(F&& body)
{
    try {
        body();
    } catch (...) {
    }
}
