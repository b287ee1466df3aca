/*
 * Counts the live LongOperation objects in one process-wide integer, which busy() and, through it,
 * the command gate read. Each yield runs pending events, and it is during these that a handler can
 * set the cancel flag to -1.
 */
#include "core/LongOperation.h"
#include "core/Globals.h"
#include <QCoreApplication>

ProgressSink::~ProgressSink() = default;

namespace {
int& depth()
{
    static int d = 0;
    return d;
}
}

LongOperation::LongOperation()
{
    bCancelProcess = 0;
    ++depth();
    m_ownsGuard = true;
}

LongOperation::~LongOperation()
{
    if (m_ownsGuard)
        --depth();
}

bool LongOperation::busy() { return depth() > 0; }

bool LongOperation::yieldAndCheckCancel()
{
    QCoreApplication::processEvents();
    if (bCancelProcess == -1) {
        // The flag is consumed here, but m_cancelled stays true, so later calls still report the
        // stop.
        bCancelProcess = 0;
        m_cancelled = true;
    }
    return m_cancelled;
}

namespace commandgate {
namespace {
std::function<void(const QString&)>& notice()
{
    static std::function<void(const QString&)> n;
    return n;
}
}

QString refusalText()
{
    return QStringLiteral("Busy: another operation is running. Wait until it ends (or cancel it), then try again.");
}

void setRefusalNotice(std::function<void(const QString&)> n) { notice() = std::move(n); }

bool admit()
{
    if (!LongOperation::busy())
        return true;
    if (notice())
        notice()(refusalText());
    return false;
}
}
