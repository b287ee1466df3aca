#pragma once
// Crop (task 8): a region dragged on the preview ("Mouse ") or typed in four boxes ("Key-in"), as a
// rectangle or an ellipse; the ellipse's outside takes the back colour of the common panel.
#include "mainwindow/taskeditor/TaskUnit.h"

class CropTask : public TaskUnit {
public:
    using TaskUnit::TaskUnit;
    void buildPanel() override;
    void connectHandlers() override;
    bool resetOptions(const EditSettingsRecord& s) override;
    void storeOptions(EditSettingsRecord& s) const override;
    void clampBoxes() override;
    void readValues(TaskPanelValues& v) const override;

    void optCropSelect_Click(int Index);
    void cmbCrop_Click();
    void chkCropMouse_Click();
    bool txtCropTop_KeyPress(QChar KeyAscii) const;
    bool txtCropLeft_KeyPress(QChar KeyAscii) const;
    bool txtCropRight_KeyPress(QChar KeyAscii) const;
    bool txtCropBot_KeyPress(QChar KeyAscii) const;
    void txtCropTop_Change();
    void txtCropLeft_Change();
    void txtCropRight_Change();
    void txtCropBot_Change();
    void txtCropTop_LostFocus();
    void txtCropLeft_LostFocus();
    void txtCropRight_LostFocus();
    void txtCropBot_LostFocus();
};
