/*
 * Lets the user set a contrast level and pick the colour channels it applies to. The controls live
 * in the shared c and are created by buildPanel, so that has to run before connectHandlers or any
 * method that touches them. User input ends in markChanged, while resetOptions loads the controls
 * from a settings record and storeOptions and readValues read them back out.
 */
#include "mainwindow/taskeditor/ContrastTask.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/taskeditor/PanelBuilder.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include <QCheckBox>
#include <QSlider>

using namespace panelbuild;

void ContrastTask::buildPanel()
{
    levelPanel(c.picContrast, c.sldContrast, "sldContrast", c.lblContrastValue, "lblContrastValue", c.chkConRed,
               "chkConRed", c.chkConGreen, "chkConGreen", c.chkConBlue, "chkConBlue");
}

void ContrastTask::connectHandlers()
{
    connect(c.chkConRed, &QCheckBox::toggled, this, &ContrastTask::chkConRed_Click);
    connect(c.chkConGreen, &QCheckBox::toggled, this, &ContrastTask::chkConGreen_Click);
    connect(c.chkConBlue, &QCheckBox::toggled, this, &ContrastTask::chkConBlue_Click);
    // valueChanged also fires for setValue calls from code; sliderMoved fires only while the user
    // drags the handle.
    connect(c.sldContrast, &QSlider::valueChanged, this, &ContrastTask::sldContrast_Change);
    connect(c.sldContrast, &QSlider::sliderMoved, this, &ContrastTask::sldContrast_Scroll);
}

// The value label follows the slider; a change marks the task, the drag only shows the value.
void ContrastTask::sldContrast_Change()
{
    c.lblContrastValue->setText(QString::number(c.sldContrast->value()));
    markChanged();
}

void ContrastTask::sldContrast_Scroll()
{
    // Reads sliderPosition because value() lags behind the handle during a drag when tracking is
    // off.
    c.lblContrastValue->setText(QString::number(c.sldContrast->sliderPosition()));
}

void ContrastTask::chkConRed_Click() { markChanged(); }
void ContrastTask::chkConGreen_Click() { markChanged(); }
void ContrastTask::chkConBlue_Click() { markChanged(); }

bool ContrastTask::resetOptions(const EditSettingsRecord& s)
{
    c.sldContrast->setValue(s.Contrast.Value);
    // Set here as well because setValue emits nothing when the value is unchanged. Reading back
    // from the slider shows the bounded value: a record holding 130 gives 100.
    c.lblContrastValue->setText(QString::number(c.sldContrast->value()));
    c.chkConRed->setChecked(s.Contrast.AllowRed != 0);
    c.chkConGreen->setChecked(s.Contrast.AllowGreen != 0);
    c.chkConBlue->setChecked(s.Contrast.AllowBlue != 0);
    return true;
}

void ContrastTask::storeOptions(EditSettingsRecord& s) const
{
    s.Contrast.Value = int16_t(c.sldContrast->value());
    s.Contrast.AllowRed = checkValue(c.chkConRed);
    s.Contrast.AllowGreen = checkValue(c.chkConGreen);
    s.Contrast.AllowBlue = checkValue(c.chkConBlue);
}

void ContrastTask::readValues(TaskPanelValues& v) const
{
    v.contrast = c.sldContrast->value();
    v.contrastChannels = {c.chkConRed->isChecked(), c.chkConGreen->isChecked(), c.chkConBlue->isChecked()};
}
