/*
 * Offers eight shadow presets as option buttons and keeps the choice in the editor's
 * intPresetIndex, which Preview reads directly. Button indexes 0 to 7 are shifted by 8 there and
 * shifted back when stored: the fourth button has index 3, is held as 11 and is stored as 3.
 */
#include "mainwindow/taskeditor/ShadowTask.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/taskeditor/PanelBuilder.h"
#include "mainwindow/taskeditor/TaskEditor.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include <QGridLayout>

using namespace panelbuild;

void ShadowTask::buildPanel()
{
    QStringList shadows;
    for (int i = 0; i < 8; ++i)
        shadows << QStringLiteral("Shadow %1").arg(i + 1);
    auto* sg = grid(c.picShadow);
    c.OptShadow = options("OptShadow", shadows, c.picShadow);
    for (int i = 0; i < 8; ++i)
        sg->addWidget(c.OptShadow[i], i / 2, i % 2);
}

void ShadowTask::connectHandlers() { connectOptions(c.OptShadow, &ShadowTask::OptShadow_Click); }

void ShadowTask::OptShadow_Click(int Index)
{
    ed.intPresetIndex = int16_t(Index + 8);
    markChanged();
}

bool ShadowTask::resetOptions(const EditSettingsRecord& s)
{
    checkIndex(c.OptShadow, s.Shadow.ShadowIndex);
    // Set directly, so the preset is right without relying on a click handler having run.
    ed.intPresetIndex = int16_t(s.Shadow.ShadowIndex + 8);
    return true;
}

void ShadowTask::storeOptions(EditSettingsRecord& s) const { s.Shadow.ShadowIndex = int16_t(ed.intPresetIndex - 8); }
