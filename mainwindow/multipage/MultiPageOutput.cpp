#include "mainwindow/multipage/MultiPageOutput.h"
#include "core/ErrorTrap.h"
#include "core/Globals.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "output/multipage/MultiPageRoads.h"
#include "tasks/model/TaskListRows.h"
#include "tasks/processor/TaskProcessor.h"
#include <QPushButton>
#include <memory>

MultiPageHost::~MultiPageHost() = default;

namespace {

multipage::BasketRun basketRun(const MultiPageControls& c, MultiPageHost& host)
{
    multipage::BasketRun run;
    run.owner = c.owner;
    run.work = c.ibTemp;
    if (c.lvPages)
        for (int i = 1; i <= c.lvPages->Count(); ++i)
            run.pages << c.lvPages->Item(i)->Tag();
    // The task basket as it stands when the run starts.
    auto records = std::make_shared<const std::vector<TaskRecord>>(taskRecordsOf(c.tasks, c.lvEditBatch));
    ImageCore* scratch = host.taskScratchBox();
    if (!records->empty() && scratch)
        run.tasks = [records, scratch](ImageCore& box) { subProcessPages(nullptr, *records, box, nullptr, true, *scratch); };
    return run;
}
}

MultiPageOutput::MultiPageOutput(const MultiPageControls& controls, MultiPageHost& host) : m_c(controls), m_host(host)
{
}

void MultiPageOutput::subSaveAsMultiPage()
{
    runTrappedSub(QStringLiteral("FrmMain.subSaveAsMultiPage"), [&](ErrorTrap& t) {
        t.step(1);
        TrappingString = QStringLiteral("Saving a MultiPage file");
        t.step(2);
        if (m_c.lvPages && m_c.lvPages->Count() >= 1) {
            int32_t filter = 2;
            fncSaveToFileDialog(filter);
        }
    });
}

void MultiPageOutput::cmdsaveAppend_Click()
{
    runTrappedSub(QStringLiteral("FrmMain.cmdsaveAppend_Click"), [&](ErrorTrap& t) {
        t.step(1);
        TrappingString = QStringLiteral("Saving a file in Append mode");
        t.step(2);
        if (m_c.cmdsaveAppend)
            m_c.cmdsaveAppend->update();
        t.step(3);
        if (m_c.lvPages && m_c.lvPages->Count() >= 1)
            fncAppendToFileDialog(2);
    });
}

bool MultiPageOutput::fncSaveToFileDialog(int32_t& Filter)
{
    return multipage::fncSaveToFileDialog(Filter, basketRun(m_c, m_host));
}

bool MultiPageOutput::fncAppendToFileDialog(int32_t Filter)
{
    return multipage::fncAppendToFileDialog(Filter, basketRun(m_c, m_host));
}
