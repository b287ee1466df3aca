/*
 * Runs the brightness panel: one level slider with its label and three colour channel boxes. A
 * changed level or tick marks the task as changed. Settings are loaded into the controls by
 * resetOptions and written back by storeOptions, while readValues hands the current state to the
 * task.
 */
#include "mainwindow/taskeditor/BrightnessTask.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/taskeditor/PanelBuilder.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include <QCheckBox>
#include <QSlider>

using namespace panelbuild;

void BrightnessTask::buildPanel()
{
    // Creates the slider, label and boxes that the other methods use, so it has to run before
    // them.
    levelPanel(c.picBrightness, c.sldBrightness, "sldBrightness", c.lblBrightessValue, "lblBrightessValue", c.chkBrRed,
               "chkBrRed", c.chkBrGreen, "chkBrGreen", c.chkBrBlue, "chkBrBlue");
}

void BrightnessTask::connectHandlers()
{
    // The toggled signal also fires when code changes a tick, so resetOptions can reach these
    // handlers too.
    connect(c.chkBrRed, &QCheckBox::toggled, this, &BrightnessTask::chkBrRed_Click);
    connect(c.chkBrGreen, &QCheckBox::toggled, this, &BrightnessTask::chkBrGreen_Click);
    connect(c.chkBrBlue, &QCheckBox::toggled, this, &BrightnessTask::chkBrBlue_Click);
    connect(c.sldBrightness, &QSlider::valueChanged, this, &BrightnessTask::sldBrightness_Change);
    connect(c.sldBrightness, &QSlider::sliderMoved, this, &BrightnessTask::sldBrightness_Scroll);
}

// The value label follows the slider; a change marks the task, the drag only shows the value.
void BrightnessTask::sldBrightness_Change()
{
    c.lblBrightessValue->setText(QString::number(c.sldBrightness->value()));
    markChanged();
}

void BrightnessTask::sldBrightness_Scroll()
{
    // During a drag the handle position can be ahead of value() if tracking is off.
    c.lblBrightessValue->setText(QString::number(c.sldBrightness->sliderPosition()));
}

void BrightnessTask::chkBrRed_Click() { markChanged(); }
void BrightnessTask::chkBrGreen_Click() { markChanged(); }
void BrightnessTask::chkBrBlue_Click() { markChanged(); }

bool BrightnessTask::resetOptions(const EditSettingsRecord& s)
{
    c.sldBrightness->setValue(s.Brightness.Value);
    // Covers the case where the slider already had this value and setValue sends no signal.
    c.lblBrightessValue->setText(QString::number(c.sldBrightness->value()));
    // Any stored number other than 0 ticks the box.
    c.chkBrRed->setChecked(s.Brightness.AllowRed != 0);
    c.chkBrGreen->setChecked(s.Brightness.AllowGreen != 0);
    c.chkBrBlue->setChecked(s.Brightness.AllowBlue != 0);
    return true;
}

void BrightnessTask::storeOptions(EditSettingsRecord& s) const
{
    s.Brightness.Value = int16_t(c.sldBrightness->value());
    s.Brightness.AllowRed = checkValue(c.chkBrRed);
    s.Brightness.AllowGreen = checkValue(c.chkBrGreen);
    s.Brightness.AllowBlue = checkValue(c.chkBrBlue);
}

void BrightnessTask::readValues(TaskPanelValues& v) const
{
    v.brightness = c.sldBrightness->value();
    // The order is red, green, blue.
    v.brightnessChannels = {c.chkBrRed->isChecked(), c.chkBrGreen->isChecked(), c.chkBrBlue->isChecked()};
}
