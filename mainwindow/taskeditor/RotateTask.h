#pragma once
// Rotate (task 2): the angle box with its spin control and four preset angles, resampling, and the back
// colour of the common panel for the corners the turn uncovers.
#include "mainwindow/taskeditor/TaskUnit.h"

class RotateTask : public TaskUnit {
public:
    using TaskUnit::TaskUnit;
    void buildPanel() override;
    void connectHandlers() override;
    bool resetOptions(const EditSettingsRecord& s) override;
    void storeOptions(EditSettingsRecord& s) const override;
    void clampBoxes() override;
    void readValues(TaskPanelValues& v) const override;

    bool txtDegrees_KeyPress(QChar KeyAscii) const;
    void txtDegrees_Change();
    void txtDegrees_LostFocus();
    void sbDegrees_Change();
    void cmdAngle_Click(int Index);
    void chkRotateResample_Click();
};
