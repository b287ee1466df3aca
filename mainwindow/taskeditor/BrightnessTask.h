#pragma once
// Brightness (task 6): the level, 0 to 100, and the colour channels it changes.
#include "mainwindow/taskeditor/TaskUnit.h"

class BrightnessTask : public TaskUnit {
public:
    using TaskUnit::TaskUnit;
    void buildPanel() override;
    void connectHandlers() override;
    bool resetOptions(const EditSettingsRecord& s) override;
    void storeOptions(EditSettingsRecord& s) const override;
    void readValues(TaskPanelValues& v) const override;

    void sldBrightness_Change();
    void sldBrightness_Scroll();
    void chkBrRed_Click();
    void chkBrGreen_Click();
    void chkBrBlue_Click();
};
