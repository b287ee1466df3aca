#include "tasks/model/TaskBasket.h"
#include "tasks/model/TaskListModel.h"
#include "tasks/record/TaskValues.h"
#include <gtest/gtest.h>

namespace {
TaskRecord rec(int id, const char* key)
{
    return makeTaskRecord(id, QString::fromLatin1(key), TaskParams{QStringLiteral("p1 of %1").arg(id)});
}
}

TEST(TaskBasket, ThreeListsAlwaysShowTheSameRows)
{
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
    EXPECT_EQ(batch.index(1, 0).data().toString(), QStringLiteral("8"));
    EXPECT_EQ(batch.index(1, 1).data().toString(), QStringLiteral("p1 of 8"));
    EXPECT_EQ(batch.index(1, 0).data(TaskListModel::TagRole).toString(), QStringLiteral("crop"));
    EXPECT_EQ(batch.columnCount(), 18);
    QStringList names;
    for (int i = 0; i < 3; ++i)
        names << edit.index(i, 0).data().toString();
    EXPECT_EQ(names, (QStringList{"Resize", "Crop", "Canvas"}));
    EXPECT_EQ(preview.index(2, 0).data(TaskListModel::IconKeyRole).toString(), QStringLiteral("canvas"));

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
        TaskReplayGuard running;
        EXPECT_FALSE(basket.append(rec(2, "rotate")));
        EXPECT_FALSE(basket.removeAt(1));
        EXPECT_FALSE(basket.clear());
        EXPECT_FALSE(basket.replaceAll({}));
    }
    EXPECT_EQ(basket.count(), 1);
    EXPECT_TRUE(basket.append(rec(2, "rotate")));
}
