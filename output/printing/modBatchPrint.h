#pragma once
// Printing the basket: one print job per page, through the preview box and the imaging control's own
// print dialog (shown for the first page only). The ten print settings go to the control before the
// dialog and come back after it, confirmed or cancelled, so the dialog's choices are remembered.
#include "output/basket/BasketEntry.h"
#include <vector>

class ImageCore;
class ProgressSink;
struct PrintSettingsRecord;

// What the main window lends to a print run.
class BatchPrintHost {
public:
    virtual ~BatchPrintHost();
    // Shows basket row `row` (1-based) in the preview box (subShowItem); the page printed is what the
    // box then holds.
    virtual void showItem(int row) = 0;
    // Shows the status window (modeless, owned by the main window) with the bar's maximum; unloads it.
    virtual ProgressSink& showStatus(int maximum) = 0;
    virtual void unloadStatus() = 0;
};

// The logic of cmdBatchPrint_Click. Errors are reported as "FrmMain.cmdBatchPrint_Click"; the status
// window is unloaded then and the settings are not taken back.
void subBatchPrintBasket(const std::vector<BasketEntry>& rows, ImageCore& ibMain, BatchPrintHost& host,
                         PrintSettingsRecord& settings);

// The hand-over and take-back, in the order the control expects.
void subPrintSettingsToControl(const PrintSettingsRecord& settings, ImageCore& box);
void subPrintSettingsFromControl(const ImageCore& box, PrintSettingsRecord& settings);
