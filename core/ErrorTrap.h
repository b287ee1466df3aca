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
#include "core/VbError.h"
#include <QString>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <utility>

// (description, number, line, routine): installed by the foundation's error handler at start-up.
using GlobalErrorHandler = std::function<void(const QString&, int32_t, int32_t, const QString&)>;
void setGlobalErrorHandlerHook(GlobalErrorHandler handler);
// Calls the installed handler; without one, writes the error to stderr.
void reportToGlobalErrorHandler(const QString& description, int32_t number, int32_t line, const QString& routine);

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

template <class R, class F> R runTrapped(const QString& routine, R failure, F&& body)
{
    ErrorTrap trap(routine);
    try {
        return body(trap);
    } catch (...) {
        trap.report(std::current_exception());
        return failure;
    }
}

template <class F> void runTrappedSub(const QString& routine, F&& body)
{
    ErrorTrap trap(routine);
    try {
        body(trap);
    } catch (...) {
        trap.report(std::current_exception());
    }
}

// The one form of "go on past these error numbers": runs body; when it raises a VbError whose number is
// one of numbers (any range of them, or a braced list), that error is dropped and the result is true.
// False when body ran through; any other error goes on up as it was raised.
template <class Numbers, class F> bool passOverErrors(const Numbers& numbers, F&& body)
{
    try {
        body();
        return false;
    } catch (const VbError& e) {
        if (std::find(std::begin(numbers), std::end(numbers), e.number()) == std::end(numbers))
            throw;
        return true;
    }
}
template <class F> bool passOverErrors(std::initializer_list<int32_t> numbers, F&& body)
{
    return passOverErrors<std::initializer_list<int32_t>>(numbers, std::forward<F>(body));
}

// Runs the body and swallows any error (for the small handlers that ignore their errors and go on).
template <class F> void ignoringErrors(F&& body)
{
    try {
        body();
    } catch (...) {
    }
}
