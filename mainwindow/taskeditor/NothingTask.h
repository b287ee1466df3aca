#pragma once
// No task chosen (task 0): the message panel picNothing with lblNothing, which the task pane fills. Only
// "Finish" works.
#include "mainwindow/taskeditor/TaskUnit.h"

class NothingTask : public TaskUnit {
public:
    using TaskUnit::TaskUnit;
    void buildPanel() override;
    bool resetOptions(const EditSettingsRecord& s) override;
};
