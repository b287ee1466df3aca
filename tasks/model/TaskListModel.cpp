/*
 * Translates the basket's paired signals into Qt's begin and end calls and reads every cell
 * straight from the basket. Because no rows are copied, the begin call has to run while the basket
 * still has its old content and the end call once it has the new.
 */
#include "tasks/model/TaskListModel.h"

TaskListModel::TaskListModel(TaskBasket& basket, Form form, QObject* parent)
    : QAbstractTableModel(parent), m_basket(basket), m_form(form)
{
    // Basket positions start at 1 and model rows at 0: an append to three rows announces 4, which
    // becomes row 3.
    connect(&basket, &TaskBasket::aboutToInsert, this,
            [this](int first, int last) { beginInsertRows({}, first - 1, last - 1); });
    connect(&basket, &TaskBasket::inserted, this, [this] { endInsertRows(); });
    connect(&basket, &TaskBasket::aboutToRemove, this, [this](int i) { beginRemoveRows({}, i - 1, i - 1); });
    connect(&basket, &TaskBasket::removed, this, [this] { endRemoveRows(); });
    // Moving 1 to 3 gives destination 3, while moving 3 to 1 gives 0.
    connect(&basket, &TaskBasket::aboutToMove, this, [this](int from, int to) {
        // Qt counts the destination before the move: a row moved down goes before the row after its place.
        beginMoveRows({}, from - 1, from - 1, {}, to > from ? to : to - 1);
    });
    connect(&basket, &TaskBasket::moved, this, [this] { endMoveRows(); });
    connect(&basket, &TaskBasket::aboutToReset, this, [this] { beginResetModel(); });
    connect(&basket, &TaskBasket::wasReset, this, [this] { endResetModel(); });
}

int TaskListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_basket.count(); }

int TaskListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : (m_form == Master ? 1 + kTaskParamCount : 1);
}

QVariant TaskListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_basket.count())
        return {};
    const TaskRecord& r = m_basket.rows()[size_t(index.row())];
    // Both key roles answer in either form and for any column.
    if (role == TagRole || role == IconKeyRole)
        return r.strKey;
    if (role != Qt::DisplayRole)
        return {};
    if (m_form == Display)
        return fncGetTaskName(r.strId.trimmed().toInt());
    return index.column() == 0 ? r.strId : r.param(index.column());
}
