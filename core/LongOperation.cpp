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
        bCancelProcess = 0;
        m_cancelled = true;
    }
    return m_cancelled;
}
