/*
 * Declares the flip task, which overrides the panel, settings and value steps of TaskUnit and adds
 * one click handler for both buttons.
 */
#pragma once
// Flip (task 1): horizontal or vertical.
#include "mainwindow/taskeditor/TaskUnit.h"

class FlipTask : public TaskUnit {
public:
    using TaskUnit::TaskUnit;
    void buildPanel() override;
    void connectHandlers() override;
    bool resetOptions(const EditSettingsRecord& s) override;
    void storeOptions(EditSettingsRecord& s) const override;
    void readValues(TaskPanelValues& v) const override;

    void optFlip_Click(int Index);
};
