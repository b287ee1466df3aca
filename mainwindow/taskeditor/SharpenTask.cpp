/*
 * Sets the sharpening strength with one slider and a label showing its number. Both a changed
 * value and a drag update the label, but only the changed value marks the task; Preview and the
 * stored settings read the slider, not the label.
 */
#include "mainwindow/taskeditor/SharpenTask.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/taskeditor/PanelBuilder.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include <QGridLayout>
#include <QSlider>

using namespace panelbuild;

void SharpenTask::buildPanel()
{
    auto* g = grid(c.picSharpen);
    c.sldSharpen = slider("sldSharpen", c.picSharpen, 1, 10, 2);
    sliderRow(g, 0, c.sldSharpen, c.lblSharpen, "lblSharpen", c.picSharpen);
}

void SharpenTask::connectHandlers()
{
    connect(c.sldSharpen, &QSlider::valueChanged, this, &SharpenTask::sldSharpen_Change);
    connect(c.sldSharpen, &QSlider::sliderMoved, this, &SharpenTask::sldSharpen_Scroll);
}

// The value label follows the slider; a change marks the task, the drag only shows the value.
void SharpenTask::sldSharpen_Change()
{
    c.lblSharpen->setText(QString::number(c.sldSharpen->value()));
    markChanged();
}

// sliderPosition follows the handle during a drag, even when value has not caught up yet.
void SharpenTask::sldSharpen_Scroll() { c.lblSharpen->setText(QString::number(c.sldSharpen->sliderPosition())); }

bool SharpenTask::resetOptions(const EditSettingsRecord& s)
{
    c.sldSharpen->setValue(s.Sharpen.Value);
    // The label is written here as well because setValue emits no signal when the value stays the
    // same.
    c.lblSharpen->setText(QString::number(c.sldSharpen->value()));
    return true;
}

void SharpenTask::storeOptions(EditSettingsRecord& s) const { s.Sharpen.Value = uint8_t(c.sldSharpen->value()); }

void SharpenTask::readValues(TaskPanelValues& v) const { v.sharpen = c.sldSharpen->value(); }
