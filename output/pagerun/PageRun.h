#pragma once
// What the basket runs share: the task replay (TaskReplay.h), the progress and cancel handling of a run
// over rows, and the form in which two paths of one file compare equal.
#include "core/LongOperation.h"
#include "output/pagerun/TaskReplay.h"
#include <QString>

namespace pagerun {

// A run over rows: clears the cancel flag and holds the busy guard for its lifetime, shows the progress
// range 0..rowCount on the sink, yields once per row and hides the bar at its end.
class RowRun {
public:
    RowRun(ProgressSink& progress, int rowCount);
    ~RowRun();
    RowRun(const RowRun&) = delete;
    RowRun& operator=(const RowRun&) = delete;
    // Yields once; false when the user asked to stop (the flag is cleared then).
    bool nextRow();
    void rowDone(int row);

private:
    ProgressSink& m_progress;
    LongOperation m_op;
};

// Absolute and cleaned, links resolved when the file exists.
QString comparablePath(const QString& path);

}  // namespace pagerun
