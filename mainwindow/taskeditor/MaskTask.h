#pragma once
// Mask (task 14): one of eight mask shapes, opaque or transparent at a level.
#include "mainwindow/taskeditor/TaskUnit.h"

class MaskTask : public TaskUnit {
public:
    using TaskUnit::TaskUnit;
    void buildPanel() override;
    void connectHandlers() override;
    bool resetOptions(const EditSettingsRecord& s) override;
    void storeOptions(EditSettingsRecord& s) const override;
    void readValues(TaskPanelValues& v) const override;

    void OptMask_Click(int Index);
    void chkMaskTransparent_Click();
    void sldMask_Change();
    void sldMask_Scroll();
};
