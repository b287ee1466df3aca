// The basket pane's entry points of the main window: the add command, the basket commands, the context
// menus and the output dispatcher, all handed to BasketHandlers over the window's own controls.
#include "mainwindow/basket/BasketHandlers.h"
#include "mainwindow/shell/MainWindowGlobals.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "mainwindow/shell/frmMain.h"
#include "mainwindow/shell/frmMainControls.h"

void frmMain::subSetupBasket()
{
    // The handlers reach the window through these callbacks alone; each captures this and runs
    // only when called, so it sees the window's state at that moment.
    auto host = std::make_shared<BasketHostFunctions>();
    host->onShowItem = [this](ListItem* row) { subShowItem(row); };
    host->onResize = [this] { subResize(); };
    host->onSavePreviewAs = [this](int index) { mnuSavePreviewAs_Click(index); };
    // The tree is tested at call time, so a window without one answers with an empty path.
    host->onListedFolder = [this] { return ftvBrowse ? ftvBrowse->SelectedFolder() : QString(); };
    host->onBasketThumbSize = [] { return QSize(QueueThumbWidth, QueueThumbHeight); };
    host->onOutputTargets = [this] {
        OutputTargets t;
        t.subSaveAsSinglePage = [this] { subSaveAsSinglePage(); };
        t.subSaveAsMultiPage = [this] { subSaveAsMultiPage(); };
        t.showBasketScreensaver = [this] { subShowScreensaverDemo(1); };
        t.showSlideShow = [this] { subShowSlideShow(); };
        t.showTwain = [this] { subShowTwain(); };
        t.showCapture = [this] { subShowCapture(); };
        t.cmdBatchPrint_Click = [this] { cmdBatchPrint_Click(); };
        return t;
    };
    // The member shares ownership, so the object passed on as *host lives past the end of this
    // function.
    m_basketHost = host;
    basket = new BasketHandlers(basketControlsOf(*this), *host, this);
    // Attached last, once the callbacks are filled in and basket is assigned.
    basket->attach();
}

// This forwarder and those below that go through basket dereference it unchecked, so
// subSetupBasket has to run before any of them.
void frmMain::subGenerateDocument(int16_t index) { basket->subGenerateDocument(index); }
void frmMain::cmdPages_Click(int16_t Index) { basket->cmdPages_Click(Index); }
void frmMain::mnuContext_Click(int Index) { basket->mnuContext_Click(Index); }
void frmMain::mnuContextFolder_Click() { basket->mnuContextFolder_Click(); }
void frmMain::mnuSaveAs_Click(int Index) { basket->mnuSaveAs_Click(Index); }
void frmMain::cmdAddToQueue_Click() { basket->cmdAddToQueue_Click(); }
// Printing and appending stay with the window itself; the batch print target set up above also
// ends here.
void frmMain::cmdBatchPrint_Click() { subPrintBasket(); }
void frmMain::cmdsaveAppend_Click() { subAppendBasketToFile(); }
