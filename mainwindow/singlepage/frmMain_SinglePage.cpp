/*
 * Copies the main window's page list and task list into plain vectors and runs two commands on
 * them, saving as single-page files and printing. Each command takes its copies first and keeps
 * them as locals until the run ends. For printing, a host object shows the current row in the
 * preview box and owns the status window.
 */
#include "mainwindow/singlepage/frmMain_SinglePage.h"
#include "tasks/model/TaskListRows.h"
#include "core/ErrorTrap.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "output/pagerun/PageRun.h"
#include "foundation/settings/Settings.h"
#include "foundation/forms/frmFrameDummy.h"
#include "mainwindow/shell/frmMain.h"
#include "foundation/forms/frmStatus.h"
#include "output/printing/modBatchPrint.h"
#include "output/multipage/modMultiPage.h"
#include "output/singlepage/modSaveSinglePage.h"
#include <memory>

namespace mainsinglepage {
std::vector<BasketEntry> basketRows(const ListView* lvPages)
{
    std::vector<BasketEntry> rows;
    // Without a list the result is an empty vector, the same as for an empty list.
    if (!lvPages)
        return rows;
    // List items count from 1 and the vector from 0, so Item(1) becomes rows[0] and Item(3)
    // becomes rows[2].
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
    // Both arguments are kept as references, so the window and the vector must outlive the host.
    MainPrintHost(frmMain& w, const std::vector<BasketEntry>& rows) : m_w(w), m_rows(rows) {}
    void showItem(int row) override
    {
        // The row is shown as a click on it would show it, while it is still in the basket.
        if (m_w.lvPages && row <= m_w.lvPages->Count() && m_w.lvPages->Item(row)->Tag() == m_rows[size_t(row - 1)].loadPath) {
            m_w.subShowItem(m_w.lvPages->Item(row));
            return;
        }
        // Reached when the list no longer holds this page at this position; the page is then
        // loaded from its stored path, with a second try only if the first fails.
        const BasketEntry& e = m_rows[size_t(row - 1)];
        m_w.ibMain->ImgClear();
        if (!multipage::loadPage(*m_w.ibMain, e.loadPath, false))
            multipage::loadPage(*m_w.ibMain, e.loadPath, true);
        m_w.ibMain->Tag = e.loadPath;
    }
    ProgressSink& showStatus(int maximum) override
    {
        // The returned reference stays valid until unloadStatus or the next showStatus call.
        m_status = std::make_unique<frmStatus>(&m_w);
        m_status->setRange(maximum);
        m_status->show();
        return *m_status;
    }
    void unloadStatus() override { m_status.reset(); }

private:
    frmMain& m_w;
    const std::vector<BasketEntry>& m_rows;
    std::unique_ptr<frmStatus> m_status;
};
}  // namespace

void frmMain::subSaveAsSinglePage()
{
    const std::vector<BasketEntry> rows = mainsinglepage::basketRows(lvPages);
    const std::vector<TaskRecord> tasks = mainsinglepage::taskRecords(lvEditBatch);
    frmFrameDummy* frame = fncFrameDummy();
    // The replay is given the address of the local task vector, which therefore has to live until
    // the save call below returns.
    const TaskReplay replay = pagerun::bindTaskReplay(&tasks, frame ? frame->ibTemp.get() : nullptr);
    QImage picTiff;
    ::subSaveAsSinglePage(this, rows, replay, *ibTemp, &picTiff);
}

void frmMain::subPrintBasket()
{
    const std::vector<BasketEntry> rows = mainsinglepage::basketRows(lvPages);
    MainPrintHost host(*this, rows);
    subBatchPrintBasket(rows, *ibMain, host, PrintSettings);
}
