#pragma once
// What the main window hands to single-page output and printing: its basket rows and task records as
// plain values.
#include "output/basket/BasketEntry.h"
#include "tasks/record/TaskRecord.h"
#include <vector>

class ListView;

namespace mainsinglepage {
// The basket rows of lvPages, in list order.
std::vector<BasketEntry> basketRows(const ListView* lvPages);
// The task records of the hidden master list lvEditBatch (text = id, tag = key, sub-items 1..17 = p1..p17).
std::vector<TaskRecord> taskRecords(const ListView* lvEditBatch);
}
