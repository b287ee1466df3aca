/*
 * Carries out the two basket commands, saving as single pages and printing. Each first copies the
 * rows of lvPages into plain entries, so the work runs on a fixed list even if the basket changes
 * meanwhile. Saving adds the task records and a replay bound to them, then calls the free
 * subSaveAsSinglePage; printing goes through MainPrintHost, which shows each row and owns the
 * status window.
 */
#include "mainwindow/singlepage/SinglePageOutput.h"
#include "tasks/model/TaskListRows.h"
#include "core/ErrorTrap.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "output/pagerun/PageRun.h"
#include "foundation/settings/Settings.h"
#include "foundation/forms/frmStatus.h"
#include "output/printing/modBatchPrint.h"
#include "output/pagerun/RowPage.h"
#include "mainwindow/singlepage/SinglePageRoad.h"
#include <memory>

SinglePageHost::~SinglePageHost() = default;

namespace mainsinglepage {
std::vector<BasketEntry> basketRows(const ListView* lvPages)
{
    std::vector<BasketEntry> rows;
    if (!lvPages)
        return rows;
    // List items count from 1, so item 1 becomes rows[0]. A null list has already given an empty
    // result.
    for (int i = 1; i <= lvPages->Count(); ++i)
        rows.push_back(basketEntryOf(*lvPages->Item(i)));
    return rows;
}

std::vector<TaskRecord> taskRecords(const ListView* lvEditBatch) { return taskRecordsOf(lvEditBatch); }
}  // namespace mainsinglepage

namespace {
// The preview box shows each row before it is printed; the status window lives for the loop.
class MainPrintHost : public BatchPrintHost {
public:
    MainPrintHost(const SinglePageControls& c, SinglePageHost& host, const std::vector<BasketEntry>& rows)
        : m_c(c), m_host(host), m_rows(rows)
    {}
    void showItem(int row) override
    {
        // The row is shown as a click on it would show it, while it is still in the basket.
        if (m_c.lvPages && row <= m_c.lvPages->Count()
            && m_c.lvPages->Item(row)->Tag() == m_rows[size_t(row - 1)].loadPath) {
            m_host.showItem(m_c.lvPages->Item(row));
            return;
        }
        // Reached when the row has left the basket or its place now holds another file. The copied
        // entry still knows the path, so row 3 is loaded from m_rows[2].
        const BasketEntry& e = m_rows[size_t(row - 1)];
        m_c.ibMain->ImgClear();
        if (!pagerun::loadPage(*m_c.ibMain, e.loadPath, false))
            pagerun::loadPage(*m_c.ibMain, e.loadPath, true);
        m_c.ibMain->Tag = e.loadPath;
    }
    ProgressSink& showStatus(int maximum) override
    {
        // The returned reference is good until unloadStatus or the next showStatus, since either
        // one destroys this window.
        m_status = std::make_unique<frmStatus>(m_c.owner);
        m_status->setRange(maximum);
        m_status->show();
        return *m_status;
    }
    void unloadStatus() override { m_status.reset(); }

private:
    // The controls and rows are held by reference and must outlive this host; cmdBatchPrint_Click
    // declares its rows before the host for that reason.
    const SinglePageControls& m_c;
    SinglePageHost& m_host;
    const std::vector<BasketEntry>& m_rows;
    std::unique_ptr<frmStatus> m_status;
};
}  // namespace

SinglePageOutput::SinglePageOutput(const SinglePageControls& controls, SinglePageHost& host)
    : m_c(controls), m_host(host)
{}

void SinglePageOutput::subSaveAsSinglePage()
{
    const std::vector<BasketEntry> rows = mainsinglepage::basketRows(m_c.lvPages);
    const std::vector<TaskRecord> tasks = taskRecordsOf(m_c.tasks, m_c.lvEditBatch);
    // The replay is given the address of tasks, so tasks has to stay alive and unmoved until the
    // save returns.
    const TaskReplay replay = pagerun::bindTaskReplay(&tasks, m_host.taskScratchBox());
    QImage picTiff;
    ::subSaveAsSinglePage(m_c.owner, rows, replay, *m_c.ibTemp, &picTiff);
}

void SinglePageOutput::cmdBatchPrint_Click()
{
    const std::vector<BasketEntry> rows = mainsinglepage::basketRows(m_c.lvPages);
    MainPrintHost host(m_c, m_host, rows);
    subBatchPrintBasket(rows, *m_c.ibMain, host, PrintSettings);
}
