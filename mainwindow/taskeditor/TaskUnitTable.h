#pragma once
// The task units by task id: 0 is the message panel shown while no task is chosen, 1 to 16 the tasks
// (Flip ... Red-eye correction, the ids of the task records).
#include "mainwindow/taskeditor/TaskUnit.h"
#include <array>
#include <memory>

class TaskUnitTable {
public:
    TaskUnitTable(TaskEditor& editor, TaskPanelControls& controls);
    ~TaskUnitTable();

    // The unit of the task id; null for an id that is no task.
    TaskUnit* unit(int32_t taskType) const;

    // Every unit's panel, then the common panel under them, stacked in picDialog.
    void buildTaskPanels();
    void connectHandlers();

private:
    static constexpr int kCount = 17;
    std::array<std::unique_ptr<TaskUnit>, kCount> m_units;
    TaskPanelControls& c;
};
