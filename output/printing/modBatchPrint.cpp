/*
 * Runs a basket of pages through one imaging control as a chain of jobs. The result of the first
 * job decides whether the others follow. The caller's settings record is copied into the control
 * once and overwritten only if the run gets through without an exception. A flag tracks the status
 * window, so that the normal path and the error path do not both unload it.
 */
#include "output/printing/modBatchPrint.h"
#include "core/Conversions.h"
#include "core/ErrorTrap.h"
#include "core/Globals.h"
#include "platform/imagebox/control/ImageCore.h"
#include "core/LongOperation.h"
#include "foundation/settings/Settings.h"

BatchPrintHost::~BatchPrintHost() = default;

void subPrintSettingsToControl(const PrintSettingsRecord& s, ImageCore& box)
{
    box.ImgPrintCentre(s.PrintCentre);
    box.ImgPrintFit(s.PrintFit);
    box.ImgPrintCopies(s.PrintCopies);
    box.ImgPrinterIndex(s.PrinterIndex);
    box.ImgPrintLeft(s.PrintLeft);
    box.ImgPrintTop(s.PrintTop);
    box.ImgPrintOrientation(int32_t(s.PrintOrientation));
    box.ImgPrintPaperSize(s.PrintPaperSize);
    box.ImgPrintScale(s.PrintScale);
    box.ImgPrintUnits(int32_t(s.PrintUnits));
}

void subPrintSettingsFromControl(const ImageCore& box, PrintSettingsRecord& s)
{
    s.PrintCentre = box.ImgPrintCentre();
    s.PrintFit = box.ImgPrintFit();
    s.PrintCopies = box.ImgPrintCopies();
    s.PrinterIndex = box.ImgPrinterIndex();
    s.PrintLeft = box.ImgPrintLeft();
    s.PrintTop = box.ImgPrintTop();
    s.PrintOrientation = conv::toByte(double(box.ImgPrintOrientation()));
    s.PrintPaperSize = box.ImgPrintPaperSize();
    s.PrintScale = box.ImgPrintScale();
    s.PrintUnits = conv::toByte(double(box.ImgPrintUnits()));
}

void subBatchPrintBasket(const std::vector<BasketEntry>& rows, ImageCore& ibMain, BatchPrintHost& host,
                         PrintSettingsRecord& settings)
{
    bool statusShown = false;
    ErrorTrap trap(QStringLiteral("FrmMain.cmdBatchPrint_Click"));
    try {
        trap.step(1);
        TrappingString = QStringLiteral("Starting batch printing");
        trap.step(2);
        // An empty basket ends the run before the dialog and leaves the settings as they are; the
        // front() call below relies on this check.
        if (rows.empty())
            return;
        trap.step(3);
        LongOperation op;  // clears bCancelProcess
        trap.step(4);
        host.showItem(1);
        trap.step(5);
        ibMain.ImgPrintDocName(rows.front().title);
        trap.step(6);
        subPrintSettingsToControl(settings, ibMain);
        trap.step(7);
        ibMain.ImgPrintShowDialog(true);
        const int confirmed = ibMain.ImgPrint();
        trap.step(8);
        // With any result but 1, or with a single row, no status window opens and control goes
        // straight to taking the settings back.
        if (confirmed == 1 && rows.size() > 1) {
            ProgressSink& status = host.showStatus(int(rows.size()));
            statusShown = true;
            // Index 0 is already printed. With three rows, idx takes 1 and 2, which are shown as
            // items 2 and 3, and the bar ends at 3 of 3.
            for (int idx = 1; idx < int(rows.size()); ++idx) {
                const int16_t i = int16_t(idx + 1);
                trap.step(9);
                // A cancel leaves just the loop, so the window is still unloaded and the settings
                // are still read back.
                if (op.yieldAndCheckCancel())
                    break;
                trap.step(10);
                host.showItem(i);
                const BasketEntry& row = rows[size_t(idx)];
                status.setMessage(QStringLiteral("Printing.. ") + row.title);
                ibMain.ImgPrintDocName(row.title);
                ibMain.ImgPrintShowDialog(false);
                trap.step(11);
                ibMain.ImgPrint();
                status.setValue(i);
            }
            trap.step(12);
            // Cleared before the call, so an exception from unloadStatus does not make the handler
            // call it a second time.
            statusShown = false;
            host.unloadStatus();
        }
        trap.step(13);
        subPrintSettingsFromControl(ibMain, settings);
    } catch (...) {
        if (statusShown)
            host.unloadStatus();
        trap.report(std::current_exception());
    }
}
