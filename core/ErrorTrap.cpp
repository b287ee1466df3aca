/*
 * Turns a caught exception into an error number and text and sends them to one process-wide
 * handler. ErrorTrap::report drives this: describeException rethrows the stored exception to learn
 * its type, then reportToGlobalErrorHandler adds the recorded step and routine. With no handler
 * installed, the error goes to the Qt warning log instead.
 */
#include "core/ErrorTrap.h"
#include "core/VbError.h"
#include <QDebug>
#include <new>
#include <stdexcept>

namespace {
GlobalErrorHandler& handlerSlot()
{
    static GlobalErrorHandler h;
    return h;
}
}

void setGlobalErrorHandlerHook(GlobalErrorHandler handler) { handlerSlot() = std::move(handler); }

void reportToGlobalErrorHandler(const QString& description, int32_t number, int32_t line, const QString& routine)
{
    if (handlerSlot()) {
        handlerSlot()(description, number, line, routine);
        return;
    }
    qWarning().noquote() << "Error" << number << "-" << description << "in" << routine << "at step" << line;
}

void describeException(const std::exception_ptr& e, int32_t& number, QString& description)
{
    // The handlers are tried from top to bottom. std::bad_alloc and std::out_of_range must stay
    // above std::exception, their base class, or they would get its number instead.
    try {
        std::rethrow_exception(e);
    } catch (const VbError& err) {
        number = err.number();
        description = err.description();
    } catch (const std::bad_alloc&) {
        number = vb::errOutOfMemory;
        description = vb::defaultDescription(number);
    } catch (const std::out_of_range& err) {
        number = vb::errSubscriptOutOfRange;
        description = QString::fromUtf8(err.what());
    } catch (const std::exception& err) {
        number = vb::errInvalidProcedureCall;
        description = QString::fromUtf8(err.what());
    } catch (...) {
        number = vb::errUnexpected;
        description = vb::defaultDescription(number);
    }
}

void ErrorTrap::report(const std::exception_ptr& e) const
{
    int32_t number = 0;
    QString description;
    describeException(e, number, description);
    reportToGlobalErrorHandler(description, number, m_step, m_routine);
}
