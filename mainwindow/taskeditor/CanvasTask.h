#pragma once
// Canvas (task 12): room added on each side, in the back colour of the common panel.
#include "mainwindow/taskeditor/TaskUnit.h"

class CanvasTask : public TaskUnit {
public:
    using TaskUnit::TaskUnit;
    void buildPanel() override;
    void connectHandlers() override;
    bool resetOptions(const EditSettingsRecord& s) override;
    void storeOptions(EditSettingsRecord& s) const override;
    void clampBoxes() override;
    void readValues(TaskPanelValues& v) const override;

    // Index 0 "Y1" top, 1 "X1" left, 2 "X2" right, 3 "Y2" bottom.
    bool txtCanvasCustom_KeyPress(int Index, QChar KeyAscii) const;
    void txtCanvasCustom_Change(int Index);
    void txtCanvasCustom_LostFocus(int Index);
};
