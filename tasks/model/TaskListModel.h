#pragma once
// Item-model adapter of the task basket for a list view. The master form shows the rows as lvEditBatch
// holds them (text = task id, columns 1 to 17 = p1 to p17, TagRole = task key); the display form shows
// them as lvEdit and lvEditPreview do (text = task name, IconKeyRole = task key). Any number of views may
// watch one basket; they follow every change at once.
#include "tasks/model/TaskBasket.h"
#include <QAbstractTableModel>

class TaskListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Form { Master, Display };
    enum Role { TagRole = Qt::UserRole + 1, IconKeyRole };

    TaskListModel(TaskBasket& basket, Form form, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    TaskBasket& m_basket;
    Form m_form;
};
