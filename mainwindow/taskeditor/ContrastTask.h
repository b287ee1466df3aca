#pragma once
// Contrast (task 5): the level, 0 to 100, and the colour channels it changes.
#include "mainwindow/taskeditor/TaskUnit.h"

class ContrastTask : public TaskUnit {
public:
    using TaskUnit::TaskUnit;
    void buildPanel() override;
    void connectHandlers() override;
    bool resetOptions(const EditSettingsRecord& s) override;
    void storeOptions(EditSettingsRecord& s) const override;
    void readValues(TaskPanelValues& v) const override;

    void sldContrast_Change();
    void sldContrast_Scroll();
    void chkConRed_Click();
    void chkConGreen_Click();
    void chkConBlue_Click();
};
