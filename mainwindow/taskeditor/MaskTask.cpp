/*
 * Lets the user pick a mask shape, whether it is transparent, and at what level. The shape's index
 * is held in ed.intPresetIndex, a field shared with the frame task, so resetOptions has to run
 * before storeOptions or another task's index would be saved. The tick box and slider are their
 * own store and are read directly whenever values are wanted.
 */
#include "mainwindow/taskeditor/MaskTask.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/taskeditor/PanelBuilder.h"
#include "mainwindow/taskeditor/TaskEditor.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QSlider>

using namespace panelbuild;

void MaskTask::buildPanel()
{
    auto* g = grid(c.picMask);
    QStringList masks;
    for (int i = 0; i < 8; ++i)
        masks << QStringLiteral("Mask %1").arg(i + 1);
    c.OptMask = options("OptMask", masks, c.picMask);
    // Two columns: mask index 3 goes to row 1, column 1. The eight buttons end at row 3, so the
    // tick box takes row 4.
    for (int i = 0; i < 8; ++i)
        g->addWidget(c.OptMask[i], i / 2, i % 2);
    c.chkMaskTransparent = check("chkMaskTransparent", QStringLiteral("Transparent"), c.picMask);
    g->addWidget(c.chkMaskTransparent, 4, 0, 1, 2);
    c.sldMask = slider("sldMask", c.picMask, 0, 100, 5);
    // With a caption this fills three rows: the caption in 5, the slider in 6 and the value in 7.
    sliderRow(g, 5, c.sldMask, c.lblMask, "lblMask", c.picMask, QStringLiteral("Level:"));
}

void MaskTask::connectHandlers()
{
    connect(c.chkMaskTransparent, &QCheckBox::toggled, this, &MaskTask::chkMaskTransparent_Click);
    connectOptions(c.OptMask, &MaskTask::OptMask_Click);
    connect(c.sldMask, &QSlider::valueChanged, this, &MaskTask::sldMask_Change);
    connect(c.sldMask, &QSlider::sliderMoved, this, &MaskTask::sldMask_Scroll);
}

void MaskTask::OptMask_Click(int Index)
{
    ed.intPresetIndex = int16_t(Index);
    markChanged();
}

void MaskTask::chkMaskTransparent_Click() { markChanged(); }

// The value label follows the slider; a change marks the task, the drag only shows the value.
void MaskTask::sldMask_Change()
{
    c.lblMask->setText(QString::number(c.sldMask->value()));
    markChanged();
}

void MaskTask::sldMask_Scroll() { c.lblMask->setText(QString::number(c.sldMask->sliderPosition())); }

bool MaskTask::resetOptions(const EditSettingsRecord& s)
{
    c.sldMask->setValue(s.Mask.Transparency);
    c.chkMaskTransparent->setChecked(s.Mask.AllowTransparent != 0);
    checkIndex(c.OptMask, s.Mask.MaskIndex);
    // Copied from the record itself, so the index is right even when checkIndex changes no button
    // and no click handler runs.
    ed.intPresetIndex = s.Mask.MaskIndex;
    return true;
}

void MaskTask::storeOptions(EditSettingsRecord& s) const
{
    s.Mask.MaskIndex = ed.intPresetIndex;
    s.Mask.AllowTransparent = checkValue(c.chkMaskTransparent);
    s.Mask.Transparency = int16_t(c.sldMask->value());
}

void MaskTask::readValues(TaskPanelValues& v) const
{
    v.maskTransparent = c.chkMaskTransparent->isChecked();
    v.maskLevel = c.sldMask->value();
}
