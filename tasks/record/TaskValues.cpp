/*
 * Defines the editor's shared values and counts the live replay guards; a replay counts as running
 * while at least one guard exists.
 */
#include "tasks/record/TaskValues.h"

int32_t lngTaskType = 0;
QString strTaskKey;
TaskParams strTaskParam;
int32_t lngEditMode = 0;
QVariant vntOriginalImage;
QVariant vntImageSnapshot;

void clearTaskParams() { strTaskParam = TaskParams(); }

namespace {
int& replayDepth()
{
    static int d = 0;
    return d;
}
}

bool taskReplayRunning() { return replayDepth() > 0; }
TaskReplayGuard::TaskReplayGuard() { ++replayDepth(); }
TaskReplayGuard::~TaskReplayGuard() { --replayDepth(); }
