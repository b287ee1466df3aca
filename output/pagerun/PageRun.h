#pragma once
// What the basket runs share beyond the multipage writers' page load and copy name (modMultiPage.h):
// the task replay bound to the task processor, the progress and cancel handling of a run over rows, and
// the form in which two paths of one file compare equal.
#include "core/LongOperation.h"
#include "tasks/record/TaskRecord.h"
#include "output/multipage/modMultiPage.h"
#include <QString>
#include <vector>

class ImageCore;

namespace pagerun {

// The task basket replayed in batch mode on each page: the records and the task processor's own scratch
// box (frmFrameDummy's ibTemp). Both must outlive the replay; with either missing nothing is replayed.
TaskReplay bindTaskReplay(const std::vector<TaskRecord>* records, ImageCore* scratchBox);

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
