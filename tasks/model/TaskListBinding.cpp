/*
 * Copies basket rows into a list control and repeats this as the basket signals changes. An append
 * adds the rows the list lacks, a removal deletes one row, and a move or reset rebuilds the list.
 */
#include "tasks/model/TaskListBinding.h"
#include "platform/listview/ListView.h"

TaskListBinding::TaskListBinding(TaskBasket& basket, ListView& list, Form form, QObject* parent)
    : QObject(parent), m_basket(basket), m_list(&list), m_form(form)
{
    connect(&basket, &TaskBasket::inserted, this, [this] {
        // The QPointer turns null when the list is destroyed, so later basket changes are ignored.
        if (!m_list)
            return;
        for (int i = m_list->Count() + 1; i <= m_basket.count(); ++i)
            fillRow(i);
    });
    connect(&basket, &TaskBasket::aboutToRemove, this, [this](int index) {
        // Runs before the basket erases its row, while the index still means the same row in both.
        if (m_list && index >= 1 && index <= m_list->Count())
            m_list->Remove(index);
    });
    connect(&basket, &TaskBasket::wasReset, this, [this] { refill(); });
    connect(&basket, &TaskBasket::moved, this, [this] { refill(); });
    refill();
}

void TaskListBinding::refill()
{
    if (!m_list)
        return;
    m_list->Clear();
    for (int i = 1; i <= m_basket.count(); ++i)
        fillRow(i);
}

void TaskListBinding::fillRow(int index)
{
    const TaskRecord& r = m_basket.row(index);
    if (m_form == Master) {
        ListItem* item = m_list->Add(0, {}, r.strId);
        item->setTag(r.strKey);
        for (int n = 1; n <= kTaskParamCount; ++n)
            item->setSubItem(n, r.param(n));
    } else {
        m_list->Add(0, {}, fncGetTaskName(r.strId.trimmed().toInt()), {}, r.strKey);
    }
}
