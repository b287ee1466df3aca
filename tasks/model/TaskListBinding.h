#pragma once
// Keeps a list view showing the rows of the task basket: the master form as lvEditBatch holds them (text
// = task id, tag = task key, sub-items 1 to 17 = p1 to p17) or the display form of lvEdit and
// lvEditPreview (text = task name, small icon = task key). The list is written only from the basket, so
// the three lists never differ in length or order from it or from each other.
#include "tasks/model/TaskBasket.h"
#include <QObject>
#include <QPointer>

class ListView;

class TaskListBinding : public QObject {
    Q_OBJECT
public:
    enum Form { Master, Display };
    TaskListBinding(TaskBasket& basket, ListView& list, Form form, QObject* parent = nullptr);
    // Writes every row again from the basket.
    void refill();

private:
    void fillRow(int index);
    TaskBasket& m_basket;
    QPointer<ListView> m_list;
    Form m_form;
};
