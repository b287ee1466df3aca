/*
 * Turns the window's basket into a BasketRun, sends it down the new-document or the append road,
 * and reports a cancelled run in the status bar. Both button commands do nothing on an empty
 * basket. The two dialog functions build a fresh run on each call, lend it a local
 * MultiPageOutcome and read that back once the road has returned. The panel text that a
 * cancelled-run message replaces is kept in m_before, so that a later run can put it back.
 */
#include "mainwindow/multipage/MultiPageOutput.h"
#include "core/ErrorTrap.h"
#include "core/Globals.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "platform/statusbar/StatusBar.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/multipage/MultiPageRoads.h"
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
    run.pipeline = PipelineSettings;
    // Rows are numbered from 1, hence the loop up to and including Count(). Without a basket
    // control the page list stays empty.
    if (c.lvPages)
        for (int i = 1; i <= c.lvPages->Count(); ++i)
            run.pages << c.lvPages->Item(i)->Tag();
    // The task basket as it stands when the run starts.
    auto records = std::make_shared<const std::vector<TaskRecord>>(taskRecordsOf(c.tasks, c.lvEditBatch));
    // The replay shares ownership of the records, so they outlive this function however often
    // run.tasks is copied. The scratch box is held only as a plain pointer and must stay alive
    // until the run ends. With no records or no scratch box, run.tasks keeps its default value.
    ImageCore* scratch = host.taskScratchBox();
    if (!records->empty() && scratch)
        run.tasks = [records, scratch](ImageCore& box) {
            subProcessPages(nullptr, *records, box, nullptr, true, *scratch);
        };
    return run;
}
}

QString fncCancelledRunText(const MultiPageOutcome& outcome, bool inserted)
{
    if (!outcome.cancelled)
        return {};
    const QString name = fncGetFileName(outcome.document);
    if (outcome.pagesPlaced == 0)
        return inserted ? QStringLiteral("Cancelled before the first page: '%1' is as it was.").arg(name)
                        : QStringLiteral("Cancelled before the first page: nothing was written.");
    // Example: 3 of 10 pages placed in a.tif read "Cancelled: 3 of the basket's 10 pages were
    // inserted into 'a.tif'."
    if (inserted)
        return QStringLiteral("Cancelled: %1 of the basket's %2 pages were inserted into '%3'.")
            .arg(outcome.pagesPlaced)
            .arg(outcome.basketPages)
            .arg(name);
    return QStringLiteral("Cancelled: '%1' holds %2 of the basket's %3 pages.")
        .arg(name)
        .arg(outcome.pagesPlaced)
        .arg(outcome.basketPages);
}

MultiPageOutput::MultiPageOutput(const MultiPageControls& controls, MultiPageHost& host) : m_c(controls), m_host(host)
{}

void MultiPageOutput::subSaveAsMultiPage()
{
    runTrappedSub(QStringLiteral("FrmMain.subSaveAsMultiPage"), [&](ErrorTrap& t) {
        t.step(1);
        TrappingString = QStringLiteral("Saving a MultiPage file");
        t.step(2);
        if (m_c.lvPages && m_c.lvPages->Count() >= 1) {
            // The road may write 0 or 1 back into this local; the command has no further use for
            // it.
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
    MultiPageOutcome outcome;
    multipage::BasketRun run = basketRun(m_c, m_host);
    // The run only points at this stack variable, so it must not be used after the function
    // returns.
    run.outcome = &outcome;
    const bool ok = multipage::fncSaveToFileDialog(Filter, run);
    tellOutcome(outcome, false);
    return ok;
}

bool MultiPageOutput::fncAppendToFileDialog(int32_t Filter)
{
    MultiPageOutcome outcome;
    multipage::BasketRun run = basketRun(m_c, m_host);
    run.outcome = &outcome;
    const bool ok = multipage::fncAppendToFileDialog(Filter, run);
    tellOutcome(outcome, true);
    return ok;
}

void MultiPageOutput::tellOutcome(const MultiPageOutcome& outcome, bool inserted)
{
    StatusPanel* panel = m_c.sbMain ? m_c.sbMain->find(QStringLiteral("folder")) : nullptr;
    if (!panel)
        return;
    const QString text = fncCancelledRunText(outcome, inserted);
    if (!text.isEmpty()) {
        // When the panel still shows the previous cancelled-run text, m_before is left alone.
        // Otherwise a second cancelled run in a row would save the first one's message as the text
        // to go back to.
        if (panel->Text() != m_told)
            m_before = panel->Text();
        m_told = text;
        panel->setText(text);
    } else if (!m_told.isEmpty() && panel->Text() == m_told) {
        // A later run that was not cancelled takes the old news away.
        panel->setText(m_before);
        // An empty m_told means that no message is standing, so further runs without a cancel
        // leave the panel as it is.
        m_told.clear();
    }
}
