#pragma once
// Red-eye correction (task 16): the eye region is marked as an ellipse on the preview; the correction is
// kept in the image but never recorded in the task basket.
#include "mainwindow/taskeditor/TaskUnit.h"

class RedEyeTask : public TaskUnit {
public:
    using TaskUnit::TaskUnit;
    void buildPanel() override;
    void connectHandlers() override;
    bool resetOptions(const EditSettingsRecord& s) override;

    void chkRedEye_Click();
};
