/*
 * Turns the rows of a list control back into task records, or takes them from the basket when one
 * is given.
 */
#include "tasks/model/TaskListRows.h"
#include "platform/listview/ListView.h"
#include "tasks/model/TaskBasket.h"

std::vector<TaskRecord> taskRecordsOf(const ListView* list)
{
    std::vector<TaskRecord> records;
    if (!list)
        return records;
    for (int i = 1; i <= list->Count(); ++i) {
        const ListItem* row = list->Item(i);
        TaskRecord r;
        r.strId = row->Text();
        r.strKey = row->Tag();
        for (int n = 1; n <= kTaskParamCount; ++n)
            r.param(n) = row->SubItem(n);
        records.push_back(std::move(r));
    }
    return records;
}

std::vector<TaskRecord> taskRecordsOf(const TaskBasket* basket, const ListView* list)
{
    // Either way the caller gets its own copy, which later edits do not reach.
    return basket ? basket->rows() : taskRecordsOf(list);
}
