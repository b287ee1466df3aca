/*
 * Keeps the records in one vector and wraps each change in a pair of signals, one before the
 * vector is touched and one after, so views can follow it. The mutators test in a fixed order: a
 * running replay refuses with false, then bad positions raise, and only then is the change
 * announced. A raised error therefore never leaves a view waiting for the second signal.
 */
#include "tasks/model/TaskBasket.h"
#include "tasks/record/TaskValues.h"
#include "core/VbError.h"

TaskBasket::TaskBasket(QObject* parent) : QObject(parent) {}

const TaskRecord& TaskBasket::row(int index) const
{
    if (index < 1 || index > count())
        vbRaise(vb::errIndexOutOfBounds, QStringLiteral("Index out of bounds"));
    return m_rows[size_t(index - 1)];
}

bool TaskBasket::append(const TaskRecord& record)
{
    if (taskReplayRunning())
        return false;
    Q_EMIT aboutToInsert(count() + 1, count() + 1);
    m_rows.push_back(record);
    Q_EMIT inserted();
    return true;
}

bool TaskBasket::removeAt(int index)
{
    if (taskReplayRunning())
        return false;
    if (index < 1 || index > count())
        vbRaise(vb::errIndexOutOfBounds, QStringLiteral("Index out of bounds"));
    Q_EMIT aboutToRemove(index);
    m_rows.erase(m_rows.begin() + (index - 1));
    Q_EMIT removed();
    return true;
}

bool TaskBasket::move(int from, int to)
{
    if (taskReplayRunning())
        return false;
    if (from < 1 || from > count() || to < 1 || to > count())
        vbRaise(vb::errIndexOutOfBounds, QStringLiteral("Index out of bounds"));
    if (from == to)
        return true;
    Q_EMIT aboutToMove(from, to);
    // The target counts in the shortened vector: moving 1 to 3 in A B C first leaves B C, then
    // inserts at offset 2 and gives B C A.
    TaskRecord r = std::move(m_rows[size_t(from - 1)]);
    m_rows.erase(m_rows.begin() + (from - 1));
    m_rows.insert(m_rows.begin() + (to - 1), std::move(r));
    Q_EMIT moved();
    return true;
}

bool TaskBasket::clear() { return replaceAll({}); }

bool TaskBasket::replaceAll(std::vector<TaskRecord> records)
{
    if (taskReplayRunning())
        return false;
    Q_EMIT aboutToReset();
    m_rows = std::move(records);
    Q_EMIT wasReset();
    return true;
}
