// The multipage-output concern of the main window (mainwindow/multipage).
#include "mainwindow/multipage/MultiPageOutput.h"
#include "foundation/forms/frmFrameDummy.h"
#include "mainwindow/shell/frmMain.h"

namespace {
// Lends the multipage output an image box that belongs to the window's frmFrameDummy. It holds the
// window by reference, so it must not be used after the window is gone.
class MultiPageWindowHost : public MultiPageHost {
public:
    explicit MultiPageWindowHost(frmMain& w) : m_w(w) {}
    ImageCore* taskScratchBox() override
    {
        frmFrameDummy* host = m_w.fncFrameDummy();
        // Only a plain pointer leaves here: ibTemp stays with its form, and the result is null
        // when there is no form.
        return host ? host->ibTemp.get() : nullptr;
    }

private:
    frmMain& m_w;
};
}

void frmMain::subSetupMultiPage()
{
    MultiPageControls c;
    c.owner = this;
    c.lvPages = lvPages;
    c.lvEditBatch = lvEditBatch;
    c.tasks = fncTaskBasket();
    c.ibTemp = ibTemp;
    c.cmdsaveAppend = cmdsaveAppend;
    c.sbMain = sbMain;
    // The host comes first because the MultiPageOutput constructor is handed a reference to it.
    // The forwarders below use m_multiPage unchecked, so this setup must run before them.
    m_multiPageHost = std::make_unique<MultiPageWindowHost>(*this);
    m_multiPage = std::make_unique<MultiPageOutput>(c, *m_multiPageHost);
}

void frmMain::subSaveAsMultiPage() { m_multiPage->subSaveAsMultiPage(); }
void frmMain::cmdsaveAppend_Click() { m_multiPage->cmdsaveAppend_Click(); }
bool frmMain::fncSaveToFileDialog(int32_t& Filter) { return m_multiPage->fncSaveToFileDialog(Filter); }
bool frmMain::fncAppendToFileDialog(int32_t Filter) { return m_multiPage->fncAppendToFileDialog(Filter); }
