#pragma once
// Frame (task 13): one of eight frame pictures (optionally on added canvas) or a band of the back colour
// of the common panel.
#include "mainwindow/taskeditor/TaskUnit.h"

class FrameTask : public TaskUnit {
public:
    using TaskUnit::TaskUnit;
    void buildPanel() override;
    void connectHandlers() override;
    bool resetOptions(const EditSettingsRecord& s) override;
    void storeOptions(EditSettingsRecord& s) const override;
    void clampBoxes() override;
    void readValues(TaskPanelValues& v) const override;

    void OptFrameStyle_Click(int Index);
    void OptFrameImage_Click(int Index);
    void chkFrameImageResizeCanvas_Click();
    bool txtFrameSize_KeyPress(QChar KeyAscii) const;
    void txtFrameSize_Change();
    void txtFrameSize_LostFocus();
    void vsFrameSize_Change();
};
