#pragma once
// The one start of the page pipeline for every basket run (the multipage and single-page writers, the
// basket intake's thumbnails, the builders' JPEGs): the number of workers and the memory budget from the
// run's pipeline settings, the box settings the rows start from, and the copy of the task records the
// workers replay.
#include "foundation/settings/Settings.h"
#include "output/pagerun/PagePipeline.h"
#include "output/pagerun/TaskReplay.h"
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace pagerun {

// What a run hands the pipeline.
struct PipelineStart {
    QStringList paths;                     // the rows' files, in row order (the budget is estimated from them)
    const ImageCore* writerBox = nullptr;  // the first row starts from its settings; none: default settings
    // The replay the rows get when the run replays tasks (null when it replays none). A replay not bound to
    // records cannot run on the workers: the run then takes the one-thread road.
    const TaskReplay* replay = nullptr;
    std::function<void()> settle;  // runs on this thread just before the workers start
    // JPEG rows go into the document as their own bytes, never decoded (a PDF run of colour format 0 that
    // replays no tasks): such a row is counted as the buffer its check reads through, not as pixels.
    bool jpegsStayUndecoded = false;
    // The memory a row takes, when the run knows it better than the estimates above (a row that is also
    // recognised); and memory the run holds while it lasts (the recognisers), taken off the budget.
    std::function<qint64(int row)> rowBytes;
    qint64 heldByRun = 0;
};

// One row on a worker: its box (the row's settings applied) and scratch box, the row (0-based), the run's
// copy of the task records (null without replay), and the page to fill.
using PrepareRow = std::function<void(ImageCore& box, ImageCore& scratch, int row,
                                      const std::vector<TaskRecord>* records, PreparedPage& out)>;

// The pipeline of a run, or null for the one-thread road: one worker, fewer than two rows, or a replay
// the workers cannot run. With a replay, every row after the first starts from the settings one replay
// leaves on a box; the records are copied now, as the window's list may change while the run yields.
std::unique_ptr<PagePipeline> startPagePipeline(const PipelineSettingsRecord& settings, const PipelineStart& run,
                                                PrepareRow prepare);

// The bytes a run may hold in flight for the setting MemoryBudgetMB: that many MB, or when it is 0 (the
// default) a quarter of the memory this process may use (the machine's, or its control group's limit),
// between 512 MB and 4 GB. A fixed default left most cores idle on large photos, where one row holds
// 100-200 MB while it is decoded or turned.
qint64 memoryBudgetBytes(int32_t memoryBudgetMB);
// The same for a given amount of usable memory (0: unknown).
qint64 memoryBudgetBytes(int32_t memoryBudgetMB, qint64 usableMemory);

}  // namespace pagerun
