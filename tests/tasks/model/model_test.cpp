/*
 * Exercises one basket of tasks shown by several list models at once. The models keep no separate
 * order: each change goes through the basket, and the tests then read it back through the models.
 * Basket positions count from 1 while model rows count from 0, and changes are refused while a
 * replay runs.
 */
#include "tasks/model/TaskBasket.h"
#include "tasks/model/TaskListModel.h"
#include "tasks/record/TaskValues.h"
#include "core/VbError.h"
#include <gtest/gtest.h>

namespace {
TaskRecord rec(int id, const char* key)
{
    return makeTaskRecord(id, QString::fromLatin1(key), TaskParams{QStringLiteral("p1 of %1").arg(id)});
}
}

TEST(TaskBasket, ThreeListsAlwaysShowTheSameRows)
{
    // The models refer to the basket, so it is declared first and destroyed last.
    TaskBasket basket;
    TaskListModel batch(basket, TaskListModel::Master);
    TaskListModel edit(basket, TaskListModel::Display);
    TaskListModel preview(basket, TaskListModel::Display);
    ASSERT_TRUE(basket.append(rec(3, "resize")));
    ASSERT_TRUE(basket.append(rec(8, "crop")));
    ASSERT_TRUE(basket.append(rec(12, "canvas")));
    for (QAbstractItemModel* m : {static_cast<QAbstractItemModel*>(&batch), static_cast<QAbstractItemModel*>(&edit),
                                  static_cast<QAbstractItemModel*>(&preview)})
        EXPECT_EQ(m->rowCount(), 3);
    // A Master list shows the id in column 0 and the parameters from column 1 on; a Display list
    // shows the task name worked out from the id.
    EXPECT_EQ(batch.index(1, 0).data().toString(), QStringLiteral("8"));
    EXPECT_EQ(batch.index(1, 1).data().toString(), QStringLiteral("p1 of 8"));
    EXPECT_EQ(batch.index(1, 0).data(TaskListModel::TagRole).toString(), QStringLiteral("crop"));
    EXPECT_EQ(batch.columnCount(), 18);
    QStringList names;
    for (int i = 0; i < 3; ++i)
        names << edit.index(i, 0).data().toString();
    EXPECT_EQ(names, (QStringList{"Resize", "Crop", "Canvas"}));
    EXPECT_EQ(preview.index(2, 0).data(TaskListModel::IconKeyRole).toString(), QStringLiteral("canvas"));

    // Position 2 is the crop task, so canvas moves up to model row 1.
    basket.removeAt(2);
    EXPECT_EQ(edit.rowCount(), 2);
    EXPECT_EQ(preview.index(1, 0).data().toString(), QStringLiteral("Canvas"));
    basket.replaceAll({rec(99, "odd")});
    EXPECT_EQ(batch.rowCount(), 1);
    EXPECT_EQ(edit.index(0, 0).data().toString(), QString());  // an id outside 1 to 15 has no name
    basket.clear();
    EXPECT_EQ(preview.rowCount(), 0);
}

TEST(TaskBasket, ChangesAreRefusedWhileAReplayRuns)
{
    TaskBasket basket;
    basket.append(rec(1, "flip"));
    {
        // The guard blocks changes for as long as it is in scope. Position 1 exists, so the false
        // from removeAt can only come from the guard, and the append after the block shows that
        // the basket opens again.
        TaskReplayGuard running;
        EXPECT_FALSE(basket.append(rec(2, "rotate")));
        EXPECT_FALSE(basket.removeAt(1));
        EXPECT_FALSE(basket.clear());
        EXPECT_FALSE(basket.replaceAll({}));
    }
    EXPECT_EQ(basket.count(), 1);
    EXPECT_TRUE(basket.append(rec(2, "rotate")));
}

// Moving a row changes the order of every list at once (the replay's order), in either direction.
TEST(TaskBasket, AMovedRowMovesInEveryList)
{
    TaskBasket basket;
    TaskListModel batch(basket, TaskListModel::Master);
    TaskListModel edit(basket, TaskListModel::Display);
    for (auto [id, key] : {std::pair{3, "resize"}, {8, "crop"}, {12, "canvas"}, {4, "blur"}})
        ASSERT_TRUE(basket.append(rec(id, key)));
    const auto ids = [&] {
        QStringList out;
        for (const TaskRecord& r : basket.rows())
            out << r.strId;
        return out;
    };
    const auto shown = [&](const QAbstractItemModel& m) {
        QStringList out;
        for (int i = 0; i < m.rowCount(); ++i)
            out << m.index(i, 0).data().toString();
        return out;
    };
    // Each case starts from the order the previous one left. The target is the row's final
    // position: moving 1 to 3 turns 3, 8, 12, 4 into 8, 12, 3, 4. Moving a row onto itself
    // succeeds and changes nothing.
    struct Case {
        int from, to;
        QStringList expected;
    } cases[] = {
        {1, 3, {"8", "12", "3", "4"}}, {3, 1, {"3", "8", "12", "4"}}, {4, 3, {"3", "8", "4", "12"}},
        {2, 2, {"3", "8", "4", "12"}}, {1, 4, {"8", "4", "12", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from * 10 + c.to);
        ASSERT_TRUE(basket.move(c.from, c.to));
        EXPECT_EQ(ids(), c.expected);
        EXPECT_EQ(shown(batch), c.expected);
        QStringList names;
        for (const QString& id : c.expected)
            names << fncGetTaskName(id.toInt());
        EXPECT_EQ(shown(edit), names);
    }
    // With four rows, valid positions are 1 to 4; others raise an error, unlike a refusal during a
    // replay, which returns false.
    EXPECT_THROW(basket.move(0, 1), VbError);
    EXPECT_THROW(basket.move(1, 5), VbError);
}
