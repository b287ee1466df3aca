#pragma once
// The task records held by the rows of the hidden master task list (lvEditBatch): text = task id,
// tag = task key, sub-items 1..17 = p1..p17. The writers and builders take them when a run starts.
#include "tasks/record/TaskRecord.h"
#include <vector>

class ListView;

std::vector<TaskRecord> taskRecordsOf(const ListView* list);

class TaskBasket;
// The records of the task basket when there is one (the lists are its views), else those of the list.
std::vector<TaskRecord> taskRecordsOf(const TaskBasket* basket, const ListView* list);
