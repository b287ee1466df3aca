#pragma once
// Watermark/merge (task 9): a picture file merged at a clicked position, centred, tiled or wrapped, with
// a transparency and a transparent colour, which can be picked from the thumbnail.
#include "mainwindow/taskeditor/TaskUnit.h"

class QMouseEvent;

class WatermarkTask : public TaskUnit {
public:
    using TaskUnit::TaskUnit;
    void buildPanel() override;
    void connectHandlers() override;
    bool resetOptions(const EditSettingsRecord& s) override;
    void storeOptions(EditSettingsRecord& s) const override;
    void readValues(TaskPanelValues& v) const override;

    void cmdSelectMerge_Click();
    // Shows the picture file as the thumbnail, keeps its path in the thumbnail's Tag, marks the task.
    void subLoadWatermarkImage(const QString& path);
    void cboMergeStyle_Click();
    void cboMergeStyle_Change();
    void sldWatermarkTransparency_Change();
    void sldWatermarkTransparency_Scroll();
    void chkWatermarkTransparent_Click();
    void picWatermarkTransparentColor_Click();
    void chkWatermarkTransparentColor_Click();
    void picWatermarkImage_MouseMove(QMouseEvent* event);
    void picWatermarkImage_MouseUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
