#pragma once
// The task basket: the one ordered list of task records behind the three task lists (the hidden master
// list lvEditBatch and the visible lvEdit and lvEditPreview). The lists are views of this model, so they
// can never differ in length or order. Positions are 1-based, as the lists number their rows.
//
// While a replay runs (taskReplayRunning()), every change is refused: the call returns false and the
// basket stays as it was.
#include "tasks/record/TaskRecord.h"
#include <QObject>
#include <vector>

class TaskBasket : public QObject {
    Q_OBJECT
public:
    explicit TaskBasket(QObject* parent = nullptr);

    int count() const { return int(m_rows.size()); }
    // Row at 1-based position; raises 35600 when out of range.
    const TaskRecord& row(int index) const;
    const std::vector<TaskRecord>& rows() const { return m_rows; }

    bool append(const TaskRecord& record);
    bool removeAt(int index);  // raises 35600 when out of range
    // Moves the row at from to position to (both 1-based; raises 35600 when out of range): the order of
    // the rows is the order of the replay.
    bool move(int from, int to);
    bool clear();
    // Replaces every row (a task basket file was opened).
    bool replaceAll(std::vector<TaskRecord> records);

Q_SIGNALS:
    void aboutToInsert(int first, int last);  // 1-based
    void inserted();
    void aboutToRemove(int index);
    void removed();
    void aboutToMove(int from, int to);  // 1-based
    void moved();
    void aboutToReset();
    void wasReset();

private:
    std::vector<TaskRecord> m_rows;
};
