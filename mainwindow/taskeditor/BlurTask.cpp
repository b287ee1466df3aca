/*
 * Connects the blur slider with its value label, the saved settings and the task values. Handlers
 * are connected after buildPanel has created the slider.
 */
#include "mainwindow/taskeditor/BlurTask.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/taskeditor/PanelBuilder.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include <QGridLayout>
#include <QSlider>

using namespace panelbuild;

void BlurTask::buildPanel()
{
    auto* g = grid(c.picBlur);
    c.sldBlur = slider("sldBlur", c.picBlur, 1, 10, 2);
    sliderRow(g, 0, c.sldBlur, c.lblBlur, "lblBlur", c.picBlur);
}

void BlurTask::connectHandlers()
{
    connect(c.sldBlur, &QSlider::valueChanged, this, &BlurTask::sldBlur_Change);
    connect(c.sldBlur, &QSlider::sliderMoved, this, &BlurTask::sldBlur_Scroll);
}

// The value label follows the slider; a change marks the task, the drag only shows the value.
void BlurTask::sldBlur_Change()
{
    c.lblBlur->setText(QString::number(c.sldBlur->value()));
    markChanged();
}

// Reads the handle position, because value() can lag behind it during a drag when tracking is off.
void BlurTask::sldBlur_Scroll() { c.lblBlur->setText(QString::number(c.sldBlur->sliderPosition())); }

bool BlurTask::resetOptions(const EditSettingsRecord& s)
{
    c.sldBlur->setValue(s.Blur.Value);
    // Set directly as well, since setValue emits no signal when the value is unchanged.
    c.lblBlur->setText(QString::number(c.sldBlur->value()));
    return true;
}

// The slider range of 1 to 10 fits int16_t.
void BlurTask::storeOptions(EditSettingsRecord& s) const { s.Blur.Value = int16_t(c.sldBlur->value()); }

void BlurTask::readValues(TaskPanelValues& v) const { v.blur = c.sldBlur->value(); }
