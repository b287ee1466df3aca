#pragma once
// Resize (task 3): to a width and height ("Resize", the boxes keep the ratio of the image the edit view
// was entered with when "Retain Ratio" is checked) or by a percentage ("Scale"), with or without
// resampling.
#include "mainwindow/taskeditor/TaskUnit.h"

class ResizeTask : public TaskUnit {
public:
    using TaskUnit::TaskUnit;
    void buildPanel() override;
    void connectHandlers() override;
    bool resetOptions(const EditSettingsRecord& s) override;
    void storeOptions(EditSettingsRecord& s) const override;
    void readValues(TaskPanelValues& v) const override;

    void optResize_Click(int Index);
    static bool txtResizeWidth_KeyPress(QChar KeyAscii);
    static bool txtResizeHeight_KeyPress(QChar KeyAscii);
    void txtResizeWidth_Change();
    void txtResizeHeight_Change();
    void txtScale_Change();
    void chkResizeRatio_Click();
    void chkResizeResample_Click();

private:
    void resizeBoxChanged(QLineEdit* self, QLineEdit* other, bool& ownFlag, bool& otherFlag, bool width);
};
