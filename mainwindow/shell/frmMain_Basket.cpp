// The basket-pane concern of the main window (mainwindow/basket): its host over the window, the output
// dispatcher handed the window's concerns, and the window's handlers forwarded to it.
#include "mainwindow/basket/BasketHandlers.h"
#include "mainwindow/browse/FolderBrowser.h"
#include "mainwindow/shell/MainWindowGlobals.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "mainwindow/shell/frmMain.h"

namespace {
class BasketWindowHost : public BasketHost {
public:
    explicit BasketWindowHost(frmMain& w) : m_w(w) {}
    void showItem(ListItem* row) override { m_w.subShowItem(row); }
    void resize() override { m_w.subResize(); }
    void savePreviewAs(int index) override { m_w.mnuSavePreviewAs_Click(index); }
    // The folder the file list was filled from; the tree may already show another choice.
    QString listedFolder() override
    {
        const FolderBrowser* browser = m_w.fncFolderBrowser();
        return browser ? browser->fileMainPath() : QString();
    }
    QSize basketThumbSize() override { return QSize(QueueThumbWidth, QueueThumbHeight); }

private:
    frmMain& m_w;
};
}

void frmMain::subSetupBasket()
{
    if (m_basket)
        return;
    m_basketHost = std::make_unique<BasketWindowHost>(*this);
    m_basket = std::make_unique<BasketHandlers>(basketControlsOf(*this), flags, *m_basketHost);
    m_basket->attach();
}

void frmMain::subConnectOutputs()
{
    m_outputs = std::make_unique<OutputConcerns>();
    m_outputs->multiPage = m_multiPage.get();
    m_outputs->singlePage = m_singlePage.get();
    m_outputs->builders = m_builders.get();
    m_outputs->acquisition = m_acquisition.get();
    m_basket->setOutputTargets(m_outputs.get());
}

void frmMain::subGenerateDocument(int16_t index) { m_basket->subGenerateDocument(index); }
void frmMain::cmdPages_Click(int16_t Index) { m_basket->cmdPages_Click(Index); }
void frmMain::mnuContext_Click(int Index) { m_basket->mnuContext_Click(Index); }
void frmMain::mnuContextFolder_Click() { m_basket->mnuContextFolder_Click(); }
void frmMain::mnuSaveAs_Click(int Index) { m_basket->mnuSaveAs_Click(Index); }
void frmMain::cmdAddToQueue_Click() { m_basket->cmdAddToQueue_Click(); }
