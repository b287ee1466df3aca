// The single-page output and printing concern of the main window (mainwindow/singlepage).
#include "mainwindow/singlepage/SinglePageOutput.h"
#include "foundation/forms/frmFrameDummy.h"
#include "mainwindow/shell/frmMain.h"

namespace {
// Connects the window to SinglePageOutput: the host lends it a scratch box and the display of a
// row, subSetupSinglePage builds both objects, and the two commands then only forward.
class SinglePageWindowHost : public SinglePageHost {
public:
    explicit SinglePageWindowHost(frmMain& w) : m_w(w) {}
    ImageCore* taskScratchBox() override
    {
        frmFrameDummy* host = m_w.fncFrameDummy();
        return host ? host->ibTemp.get() : nullptr;
    }
    void showItem(ListItem* row) override { m_w.subShowItem(row); }

private:
    frmMain& m_w;
};
}

// Has to follow subSetupTaskEditor: before that fncTaskBasket gives null, and SinglePageOutput
// would keep the null in its own copy of the controls.
void frmMain::subSetupSinglePage()
{
    SinglePageControls c;
    c.owner = this;
    c.lvPages = lvPages;
    c.lvEditBatch = lvEditBatch;
    c.tasks = fncTaskBasket();
    c.ibMain = ibMain;
    c.ibTemp = ibTemp;
    m_singlePageHost = std::make_unique<SinglePageWindowHost>(*this);
    m_singlePage = std::make_unique<SinglePageOutput>(c, *m_singlePageHost);
}

void frmMain::subSaveAsSinglePage() { m_singlePage->subSaveAsSinglePage(); }
void frmMain::cmdBatchPrint_Click() { m_singlePage->cmdBatchPrint_Click(); }
