#pragma once
// Add text (task 10): the text in a font, size, style and colour, on a background colour or transparent,
// at one of nine positions (horizontal or vertical, aligned) or at a clicked position at an angle. The
// text box shows the chosen font as a sample.
#include "mainwindow/taskeditor/TaskUnit.h"
#include <QFont>

class TextTask : public TaskUnit {
public:
    using TaskUnit::TaskUnit;
    void buildPanel() override;
    void connectHandlers() override;
    bool resetOptions(const EditSettingsRecord& s) override;
    void storeOptions(EditSettingsRecord& s) const override;
    void clampBoxes() override;
    void readValues(TaskPanelValues& v) const override;

    void txtDraw_Change();
    void ComboFontFamily_Click();
    void comboFontSize_Click();
    bool comboFontSize_KeyPress(QChar KeyAscii) const;
    void comboFontSize_Change();
    void comboFontSize_LostFocus();
    void chkTextBold_Click();
    void chkTextItalic_Click();
    void chkTextUnderline_Click();
    void cmdTextColor_Click();
    void cmdTextBackground_Click();
    void chkTransparent_Click();
    void cboPosition_Click();
    void OptTextOrientation_Click(int Index);
    void OptTextAlignment_Click(int Index);
    bool txtTextAngle_KeyPress(QChar KeyAscii) const;
    void txtTextAngle_Change();
    void txtTextAngle_LostFocus();
    void vsbTextAngle_Change();
    void chkAntiAlias_Click();
    void ComboFilter_Click();

private:
    void connectFontSize();
    // Marks the task and gives the sample's font the style the box shows.
    void restyleSample(void (QFont::*set)(bool), const QCheckBox* box);
};
