/*
 * Owns the task units and finds them by task id. The constructor fills the table, handing each
 * unit the same editor and the same set of controls, so the units work on shared state. Panels
 * have to be built before handlers are connected: units such as the text task create their widgets
 * in the first step and attach signals to them in the second.
 */
#include "mainwindow/taskeditor/TaskUnitTable.h"
#include "mainwindow/taskeditor/BlurTask.h"
#include "mainwindow/taskeditor/BrightnessTask.h"
#include "mainwindow/taskeditor/CanvasTask.h"
#include "mainwindow/taskeditor/ContrastTask.h"
#include "mainwindow/taskeditor/CropTask.h"
#include "mainwindow/taskeditor/FlipTask.h"
#include "mainwindow/taskeditor/FrameTask.h"
#include "mainwindow/taskeditor/MaskTask.h"
#include "mainwindow/taskeditor/NegativeTask.h"
#include "mainwindow/taskeditor/NothingTask.h"
#include "mainwindow/taskeditor/RedEyeTask.h"
#include "mainwindow/taskeditor/ResizeTask.h"
#include "mainwindow/taskeditor/RotateTask.h"
#include "mainwindow/taskeditor/ShadowTask.h"
#include "mainwindow/taskeditor/SharpenTask.h"
#include "mainwindow/taskeditor/TextTask.h"
#include "mainwindow/taskeditor/WatermarkTask.h"
#include "tasks/record/TaskRecord.h"

TaskUnitTable::TaskUnitTable(TaskEditor& editor, TaskPanelControls& controls) : c(controls)
{
    // Slot 0 and the sixteen task ids together fill all 17 slots. The loops below call through
    // each pointer without a null test, so a new task needs both a larger kCount and a unit stored
    // here.
    m_units[0] = std::make_unique<NothingTask>(editor, controls);
    m_units[taskid::Flip] = std::make_unique<FlipTask>(editor, controls);
    m_units[taskid::Rotate] = std::make_unique<RotateTask>(editor, controls);
    m_units[taskid::Resize] = std::make_unique<ResizeTask>(editor, controls);
    m_units[taskid::Blur] = std::make_unique<BlurTask>(editor, controls);
    m_units[taskid::Contrast] = std::make_unique<ContrastTask>(editor, controls);
    m_units[taskid::Brightness] = std::make_unique<BrightnessTask>(editor, controls);
    m_units[taskid::Sharpen] = std::make_unique<SharpenTask>(editor, controls);
    m_units[taskid::Crop] = std::make_unique<CropTask>(editor, controls);
    m_units[taskid::Watermark] = std::make_unique<WatermarkTask>(editor, controls);
    m_units[taskid::Text] = std::make_unique<TextTask>(editor, controls);
    m_units[taskid::Negative] = std::make_unique<NegativeTask>(editor, controls);
    m_units[taskid::Canvas] = std::make_unique<CanvasTask>(editor, controls);
    m_units[taskid::Frame] = std::make_unique<FrameTask>(editor, controls);
    m_units[taskid::Mask] = std::make_unique<MaskTask>(editor, controls);
    m_units[taskid::Shadow] = std::make_unique<ShadowTask>(editor, controls);
    m_units[taskid::RedEye] = std::make_unique<RedEyeTask>(editor, controls);
}

TaskUnitTable::~TaskUnitTable() = default;

TaskUnit* TaskUnitTable::unit(int32_t taskType) const
{
    // The range test comes before the cast to size_t, which would turn -1 into a huge index. Ids 0
    // to 16 give a unit; -1 and 17 give null.
    return taskType >= 0 && taskType < kCount ? m_units[size_t(taskType)].get() : nullptr;
}

void TaskUnitTable::buildTaskPanels()
{
    for (const auto& u : m_units)
        u->buildPanel();
    // The common panel and the stacking come after the loop because they arrange what the units
    // have just built.
    buildCommonPanel(c);
    stackTaskPanels(c);
}

void TaskUnitTable::connectHandlers()
{
    for (const auto& u : m_units)
        u->connectHandlers();
}
