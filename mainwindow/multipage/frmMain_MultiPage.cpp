// The main window's multipage commands: the basket rows, the task basket and the scratch boxes handed
// to the multipage roads.
#include "core/ErrorTrap.h"
#include "core/Globals.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "output/multipage/MultiPageRoads.h"
#include "tasks/model/TaskListRows.h"
#include "tasks/processor/TaskProcessor.h"
#include "foundation/forms/frmFrameDummy.h"
#include "mainwindow/shell/frmMain.h"
#include <QPushButton>
#include <memory>

namespace {

// Builds the run afresh for each command, so both dialogs start from the baskets as they are at
// that moment. Page paths are taken from the row tags in list order, rows counting from 1. The
// task callback stays unset unless the task basket has records and the frame form supplies a
// scratch box.
multipage::BasketRun basketRun(frmMain& w)
{
    multipage::BasketRun run;
    run.owner = &w;
    run.work = w.ibTemp;
    if (w.lvPages)
        for (int i = 1; i <= w.lvPages->Count(); ++i)
            run.pages << w.lvPages->Item(i)->Tag();
    // The task basket as it stands when the run starts.
    auto records = std::make_shared<const std::vector<TaskRecord>>(taskRecordsOf(w.lvEditBatch));
    frmFrameDummy* host = w.fncFrameDummy();
    ImageCore* scratch = host ? host->ibTemp.get() : nullptr;
    // The callback outlives this function, so it holds the records through a shared pointer. The
    // scratch box is captured as a bare pointer and stays the frame form's property, so that form
    // has to live as long as the run.
    if (!records->empty() && scratch)
        run.tasks = [records, scratch](ImageCore& box) { subProcessPages(nullptr, *records, box, nullptr, true, *scratch); };
    return run;
}
}

void frmMain::subSaveAsMultiPage()
{
    runTrappedSub(QStringLiteral("FrmMain.subSaveAsMultiPage"), [&](ErrorTrap& t) {
        t.step(1);
        TrappingString = QStringLiteral("Saving a MultiPage file");
        t.step(2);
        if (lvPages && lvPages->Count() >= 1) {
            // The dialog call takes its filter by reference, hence the variable; the value that
            // comes back is dropped.
            int32_t filter = 2;
            fncSaveToFileDialog(filter);
        }
    });
}

void frmMain::subAppendBasketToFile()
{
    runTrappedSub(QStringLiteral("FrmMain.cmdsaveAppend_Click"), [&](ErrorTrap& t) {
        t.step(1);
        TrappingString = QStringLiteral("Saving a file in Append mode");
        t.step(2);
        if (cmdsaveAppend)
            cmdsaveAppend->update();
        t.step(3);
        if (lvPages && lvPages->Count() >= 1)
            fncAppendToFileDialog(2);
    });
}

bool frmMain::fncSaveToFileDialog(int32_t& Filter) { return multipage::fncSaveToFileDialog(Filter, basketRun(*this)); }

bool frmMain::fncAppendToFileDialog(int32_t Filter) { return multipage::fncAppendToFileDialog(Filter, basketRun(*this)); }
