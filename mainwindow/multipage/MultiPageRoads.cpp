/*
 * Carries one multipage job from the question to the writer: a file dialog with the options panel
 * attached, then a status window, then the writing call. Both roads return false before any dialog
 * opens if a long operation is under way or the run has no work box. The rest runs inside
 * runTrapped, which is given false as its fallback result. The user's options travel to the writer
 * in a local record, while pages, task replay and outcome pointer come from the caller's
 * BasketRun.
 */
#include "mainwindow/multipage/MultiPageRoads.h"
#include "core/ErrorTrap.h"
#include "core/Globals.h"
#include "mainwindow/multipage/frmDialogExtension.h"
#include "foundation/forms/frmStatus.h"
#include "mainwindow/multipage/modDialogBox.h"
#include <QFileInfo>
#include <memory>

namespace multipage {

QString fncMultiPageFilter(int32_t filter)
{
    switch (filter) {
    case 0: return QStringLiteral("Tag Image format (*.tif;*.tiff)|*.tif;*.tiff");
    case 1: return QStringLiteral("Portable document (*.pdf)|*.pdf");
    default:
        // Any number other than 0 or 1 gets both formats. Labels and patterns alternate, split by
        // bars, which makes three entries with the combined one first.
        return QStringLiteral("All multipage formats (*.tif;*.tiff;*.pdf)|*.tif;*.tiff;*.pdf|"
                              "Tag Image format (*.tif;*.tiff)|*.tif;*.tiff|Portable document (*.pdf)|*.pdf");
    }
}

namespace {
// Asks for the document with the options panel under the file list (open 0: a new file, -1: an existing one
// to insert into, with the panel's insertion group); the panel's choices come back in options.
QString askWithOptions(int32_t Filter, const QString& title, int16_t open, SaveSettingsRecord& options)
{
    // The panel has to outlive the dialog call, because chosen() is read after it. The options are
    // filled even when the path comes back empty, so callers must test the path.
    auto panel = std::make_unique<frmDialogExtension>();
    int32_t index = 0;
    const QString path =
        fncShowFileDialogEx(QString(), fncMultiPageFilter(Filter), index, title, open, panel.get(), open);
    options = panel->chosen();
    return path;
}

// The status window of one run: shown modeless over the main window, closed when the run ends.
std::unique_ptr<frmStatus> showStatus(QWidget* owner)
{
    auto status = std::make_unique<frmStatus>(owner);
    status->show();
    return status;
}
}

bool fncSaveToFileDialog(int32_t& Filter, const BasketRun& run)
{
    // Tested outside the trap, so a refused call changes neither TrappingString nor Filter.
    if (LongOperation::busy() || !run.work)
        return false;
    return runTrapped(QStringLiteral("FrmMain.fncSaveToFileDialog"), false, [&](ErrorTrap& t) {
        t.step(1);
        TrappingString = QStringLiteral("saving pages to a single new file");
        t.step(2);
        SaveSettingsRecord options;
        const QString path = askWithOptions(Filter, QStringLiteral("Save to a multipage format"), 0, options);
        t.step(3);
        // suffix() takes what follows the last dot, so "scan.v2.TIFF" gives "tiff" and Filter 0.
        // With another ending, or no path, Filter keeps the caller's value, which is then what the
        // writer receives.
        const QString ext = QFileInfo(path).suffix().toLower();
        if (ext == u"tif" || ext == u"tiff")
            Filter = 0;
        else if (ext == u"pdf")
            Filter = 1;
        t.step(4);
        if (path.isEmpty())
            return false;
        t.step(5);
        // Held until the lambda is left, so the window goes away on a normal return and when the
        // writer throws.
        const auto status = showStatus(run.owner);
        t.step(6);
        return fncSaveToMultiPageFile(uint8_t(Filter), run.pages, run.tasks, *run.work, path, *status, options,
                                      run.pipeline, run.outcome);
    });
}

bool fncAppendToFileDialog(int32_t Filter, const BasketRun& run)
{
    if (LongOperation::busy() || !run.work)
        return false;
    return runTrapped(QStringLiteral("FrmMain.fncAppendToFileDialog"), false, [&](ErrorTrap& t) {
        t.step(1);
        TrappingString = QStringLiteral("Saving pages to existing file!");
        t.step(2);
        SaveSettingsRecord options;
        const QString path =
            askWithOptions(Filter, QStringLiteral("Select a multipage image or document"), -1, options);
        t.step(3);
        if (path.isEmpty())
            return false;
        t.step(4);
        const auto status = showStatus(run.owner);
        // No format number is passed on here: Filter only decided which files the dialog offered.
        return fncAppendToMultiPageFile(run.pages, run.tasks, *run.work, *status, path, options, run.pipeline,
                                        run.outcome);
    });
}
}
