/*
 * Pins the fixed tables that turn a task id into its name, key and panel, and the record built
 * from such an id.
 */
#include "tasks/record/TaskRecord.h"
#include <gtest/gtest.h>

TEST(TaskRecord, TaskNames)
{
    // Id 16 has an empty name although the type table below knows it, so an empty name alone
    // doesn't mean an unknown id.
    const std::pair<int, const char*> cases[] = {
        {0, ""},       {16, ""},    {-1, ""},         {99, ""},       {1, "Orientation"},
        {3, "Resize"}, {8, "Crop"}, {11, "Negative"}, {12, "Canvas"}, {15, "Shadow"},
    };
    for (const auto& [id, name] : cases)
        EXPECT_EQ(fncGetTaskName(id), QString::fromLatin1(name)) << id;
}

TEST(TaskRecord, TypeTableKeysAndPanels)
{
    EXPECT_STREQ(taskTypeById(11)->key, "invert");
    EXPECT_STREQ(taskTypeById(11)->panel, "picNothing");
    EXPECT_STREQ(taskTypeById(1)->key, "flip");
    EXPECT_STREQ(taskTypeById(16)->panel, "picRedEye");
    EXPECT_EQ(taskTypeById(17), nullptr);
    const TaskRecord r = makeTaskRecord(12, QStringLiteral("canvas"), TaskParams{QStringLiteral("255")});
    EXPECT_EQ(r.strId, QStringLiteral("12"));
    EXPECT_EQ(r.param(1), QStringLiteral("255"));
    EXPECT_TRUE(r.param(17).isEmpty());
}
