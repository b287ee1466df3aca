/*
 * Declares the blur unit, whose overrides build the panel, connect it and move its single value
 * between slider, settings and task values.
 */
#pragma once
// Blur (task 4): the strength, 1 to 10.
#include "mainwindow/taskeditor/TaskUnit.h"

class BlurTask : public TaskUnit {
public:
    using TaskUnit::TaskUnit;
    void buildPanel() override;
    void connectHandlers() override;
    bool resetOptions(const EditSettingsRecord& s) override;
    void storeOptions(EditSettingsRecord& s) const override;
    void readValues(TaskPanelValues& v) const override;

    void sldBlur_Change();
    void sldBlur_Scroll();
};
