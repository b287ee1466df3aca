#pragma once
// The program-wide values of the task editor and the two image snapshots.
#include "tasks/record/TaskRecord.h"
#include <QVariant>
#include <cstdint>

// Selected task: 0 none, 1 to 15 a task id, 16 red-eye correction.
extern int32_t lngTaskType;
// Lower-case key of the selected task.
extern QString strTaskKey;
// Parameters of the selected task ([0] is p1); emptied when a task is chosen, filled by the Preview.
extern TaskParams strTaskParam;
// 0 explorer view (lvEdit shown), 1 edit view (lvEditPreview shown).
extern int32_t lngEditMode;

// Snapshots of the preview box, values of its ImgExportVariant(2) (in memory, image and metadata, sharing
// the pixels with the box until one side changes them): the shown image as loaded, from which every replay
// on the preview starts, and the shown image after the last confirmed task, the base of every Preview.
extern QVariant vntOriginalImage;
extern QVariant vntImageSnapshot;

// Empties the parameters (a new task was chosen).
void clearTaskParams();

// True while a task replay runs (it yields to the event loop once per row): task basket commands and a
// second replay are refused meanwhile.
bool taskReplayRunning();

// Held by a running replay.
class TaskReplayGuard {
public:
    TaskReplayGuard();
    ~TaskReplayGuard();
    TaskReplayGuard(const TaskReplayGuard&) = delete;
    TaskReplayGuard& operator=(const TaskReplayGuard&) = delete;
};
