#pragma once
// Negative, "Invert" in the task pane (task 11): no options; the message panel says so. Chosen, it is
// ready for Preview at once.
#include "mainwindow/taskeditor/TaskUnit.h"

class NegativeTask : public TaskUnit {
public:
    using TaskUnit::TaskUnit;
    // Its panel is the message panel that NothingTask builds.
    void buildPanel() override {}
    bool resetOptions(const EditSettingsRecord& /*s*/) override { return true; }
};
