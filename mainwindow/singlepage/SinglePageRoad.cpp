/*
 * Leads a single-page save from the check for rows through the settings dialog to the save itself,
 * all inside one error trap.
 */
#include "mainwindow/singlepage/SinglePageRoad.h"
#include "core/ErrorTrap.h"
#include "core/Globals.h"
#include "core/Interaction.h"
#include "foundation/forms/frmStatus.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/singlepage/frmSaveSinglePage.h"
#include "output/singlepage/modSaveSinglePage.h"
#include <optional>

void subSaveAsSinglePage(QWidget* owner, const std::vector<BasketEntry>& rows, const TaskReplay& tasks,
                         ImageCore& workBox, QImage* picTiff, QStringList* written)
{
    runTrappedSub(QStringLiteral("FrmMain.subSaveAsSinglePage"), [&](ErrorTrap& t) {
        t.step(1);
        TrappingString = QStringLiteral("Saving a new Single file");
        t.step(2);
        // An empty basket ends the command before a dialog appears.
        if (rows.empty())
            return;
        t.step(3);
        std::optional<SaveSingleSettingsRecord> chosen;
        {
            // The inner block destroys the dialog before the status window opens; the choice
            // outlives it in chosen.
            frmSaveSinglePage dialog(owner);
            ui().execModal(dialog);
            chosen = dialog.chosen();
        }
        t.step(4);
        // Without a choice from the dialog nothing is saved and SaveSingleSettings stays as it
        // was. The save flag is cleared only after fncSaveSinglePage has returned.
        if (chosen) {
            frmStatus status(owner);
            status.show();
            fncSaveSinglePage(rows, tasks, workBox, status, picTiff, *chosen, PipelineSettings, written);
            SaveSingleSettings.save = false;
        }
    });
}
