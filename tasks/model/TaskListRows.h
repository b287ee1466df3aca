#pragma once
// The task records held by the rows of the hidden master task list (lvEditBatch): text = task id,
// tag = task key, sub-items 1..17 = p1..p17. The writers and builders take them when a run starts.
#include "tasks/record/TaskRecord.h"
#include <vector>

class ListView;

std::vector<TaskRecord> taskRecordsOf(const ListView* list);
