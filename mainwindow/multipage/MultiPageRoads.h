#pragma once
// The two roads of multipage output as the main window runs them: the output file dialog with its
// options panel, then the status window and the writer with the options the panel returned. Plain code:
// the main window passes its basket rows, its task replay, its scratch box and the pipeline settings.
#include "foundation/settings/Settings.h"
#include "output/multipage/modMultiPage.h"
#include <QStringList>
#include <cstdint>

class ImageCore;
class QWidget;

namespace multipage {
struct BasketRun {
    QWidget* owner = nullptr;  // the main window: owner of the status window
    QStringList pages;         // load paths of the basket rows, in basket order
    TaskReplay tasks;
    ImageCore* work = nullptr;            // the main window's scratch box ibTemp
    PipelineSettingsRecord pipeline;      // how many workers prepare rows (the window passes the user's)
    MultiPageOutcome* outcome = nullptr;  // filled when the writer ran
};

// The dialog filter by number: 0 TIFF, 1 PDF, 2 both (what both commands pass).
QString fncMultiPageFilter(int32_t filter);

// The new-document road: the writer's result (True also for a cancelled run); False when the dialog
// was cancelled or failed. Filter comes back 0 or 1 when the chosen name ends in a TIFF or PDF extension.
// Errors are reported through the global error handler ("FrmMain.fncSaveToFileDialog").
bool fncSaveToFileDialog(int32_t& Filter, const BasketRun& run);
// The append road: the append writer's result; False when the dialog was cancelled or failed.
bool fncAppendToFileDialog(int32_t Filter, const BasketRun& run);
}
