// The main window's own commands: caption labels and buttons that open pop-up menus, the Preview,
// Save Preview As and Help menus, the Settings, Help, Capture and Scan buttons, and the click on the
// folder listing's progress bar. Everything else is handed to its owner's entry point.
#include "core/ErrorTrap.h"
#include "core/Globals.h"
#include "platform/imagebox/box/ImageBox.h"
#include "core/Interaction.h"
#include "core/LongOperation.h"
#include "platform/statusbar/StatusBar.h"
#include "mainwindow/commands/MainMenus.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "controls/splitter/Splitter.h"
#include "foundation/web/WebHelpers.h"
#include "foundation/forms/frmAbout.h"
#include "foundation/forms/frmDummy.h"
#include "foundation/forms/frmFrameDummy.h"
#include "mainwindow/shell/frmMain.h"
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>

// Turns clicks on the main window's buttons, caption labels, tabs and progress bar into calls of
// the window's handlers. Button connections go through two local helpers: click runs the handler
// directly, while command wraps it in commandgate::guarded. Several buttons just open a pop-up
// menu below themselves, and the chosen entry returns through a mnu handler by its index. The
// widgets must exist first, so subCompose has to run before subConnectCommands. Two helper forms
// that carry further menus are created on first request.
void frmMain::subConnectCommands()
{
    auto click = [this](QPushButton* b, auto handler) { connect(b, &QPushButton::clicked, this, handler); };
    // Commands that change the basket or the task basket, write files or start a run pass the door of
    // the long operations; menus, views and the preview's browsing stay open during a run.
    auto command = [this](QPushButton* b, auto handler) {
        connect(b, &QPushButton::clicked, this, commandgate::guarded(handler));
    };
    // The reason for a refusal replaces the text of the "folder" status panel. The window, the bar
    // and the panel are each checked, so a notice that arrives without them is dropped.
    commandgate::setRefusalNotice([w = QPointer<frmMain>(this)](const QString& why) {
        if (w && w->sbMain)
            if (StatusPanel* p = w->sbMain->find(QStringLiteral("folder")))
                p->setText(why);
    });
    connect(Label4, &ClickLabel::Click, this, &frmMain::Label4_Click);
    connect(lblBrowse, &ClickLabel::Click, this, &frmMain::lblBrowse_Click);
    connect(lblMetadata, &ClickLabel::Click, this, &frmMain::lblMetadata_Click);
    connect(lblQueue, &ClickLabel::Click, this, &frmMain::lblQueue_Click);
    connect(tbsBrowse, &TabStrip::Click, this, &frmMain::tbsBrowse_Click);
    connect(tbsMetadata, &TabStrip::Click, this, &frmMain::tbsMetadata_Click);
    for (Splitter* s : {splMain, splRight, splLeft, splView})
        connect(s, &Splitter::SplitComplete, this, [this] { ignoringErrors([this] { subResize(); }); });
    connect(ftvBrowse, &FolderTree::FolderSelected, this, &frmMain::ftvBrowse_FolderSelected);

    click(cmdBrowseSettings, [this] { cmdBrowseSettings_Click(); });
    click(cmdBrowseAbout, [this] { cmdBrowseAbout_Click(); });
    command(cmdCapture, [this] { cmdCapture_Click(); });
    command(cmdTwainAcquire, [this] { cmdTwainAcquire_Click(); });
    // A plain click is enough because the button just opens a menu; the entries behind it are
    // guarded one by one in subComposeMenus. The same holds for cmdSaveAs.
    click(cmdPreviewSave, [this] { cmdPreviewSave_Click(); });
    click(cmdPreviewView, [this] { cmdPreviewView_Click(); });
    click(cmdPreviewType, [this] { cmdPreviewType_Click(); });
    click(cmdPreviewPrevious, [this] { cmdPreviewPrevious_Click(); });
    click(cmdPreviewNext, [this] { cmdPreviewNext_Click(); });
    command(cmdPreviewPrint, [this] { cmdPreviewPrint_Click(); });
    command(CmdPreviewEdit, [this] { CmdPreviewEdit_Click(); });
    command(cmdAddToQueue, [this] { cmdAddToQueue_Click(); });
    click(cmdThumbnailFolder, [this] { cmdThumbnailFolder_Click(); });
    click(cmdDetailFolder, [this] { cmdDetailFolder_Click(); });
    command(cmdBatchPrint, [this] { cmdBatchPrint_Click(); });
    command(cmdsaveAppend, [this] { cmdsaveAppend_Click(); });
    click(cmdSaveAs, [this] { cmdSaveAs_Click(); });
    // The index is captured by value, so button i still reports i after the loop has ended. The
    // handlers of the button rows below take it the same way.
    for (int i = 0; i < cmdPages.size(); ++i)
        command(cmdPages[i], [this, i] { cmdPages_Click(int16_t(i)); });
    for (int i = 0; i < cmdEditBar.size(); ++i)
        command(cmdEditBar[i], [this, i] { cmdEditBar_Click(int16_t(i)); });
    for (int i = 0; i < cmdEditPreview.size(); ++i)
        command(cmdEditPreview[i], [this, i] { cmdEditPreview_Click(int16_t(i)); });
    for (int i = 0; i < cmdEXIFBar.size(); ++i)
        command(cmdEXIFBar[i], [this, i] { cmdEXIFBar_Click(int16_t(i)); });
    for (int i = 0; i < cmdIPTCBar.size(); ++i)
        command(cmdIPTCBar[i], [this, i] { cmdIPTCBar_Click(int16_t(i)); });
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    // A QProgressBar has no clicked signal, so the release of the left button stands in for one.
    // The event still goes on to the base class and is not consumed.
    if (watched == pbQueue && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        pbQueue_Click();
    return QMainWindow::eventFilter(watched, event);
}

frmFrameDummy* frmMain::fncFrameDummy()
{
    // One form serves the caption menus and the scratch box requests of the hosts, so it is
    // created once and then reused.
    if (!m_frameDummy)
        m_frameDummy = new frmFrameDummy(this);
    return m_frameDummy;
}

frmDummy* frmMain::fncDummy()
{
    if (!m_dummy)
        m_dummy = new frmDummy(this);
    return m_dummy;
}

void frmMain::subPopupBelow(QMenu* menu, QWidget* anchor)
{
    // The point is the anchor's lower left corner in screen coordinates: an anchor 24 pixels high
    // whose top is at y 300 opens its menu at y 324.
    ui().popupMenu(*menu, anchor->mapToGlobal(QPoint(0, anchor->height())));
}

// --- menus

void frmMain::mnuPreview_Click(int Index)
{
    // Every entry ends a selection on the preview first.
    subClearSelection();
    flags.intSelectionState = 0;
    ibMain->ImgClearSelection();
    // An index without a case, such as 1, has no effect beyond the clearing above.
    switch (Index) {
    case 0: CmdPreviewEdit_Click(); break;
    case 2: cmdPreviewPrevious_Click(); break;
    case 3: cmdPreviewNext_Click(); break;
    case 4: cmdPreviewPrint_Click(); break;
    default: break;
    }
}

void frmMain::mnuSavePreviewAs_Click(int Index)
{
    // The check sits here rather than in the menu because the basket's host also calls this
    // method, and without an image there is nothing to save.
    if (!ibMain->ImgHasImage())
        return;
    switch (Index) {
    case 0: subSavePreviewAsDocument(); break;
    case 1: subShowGreetingDemo(); break;
    case 2: subShowScreensaverDemo(0); break;
    default: break;
    }
}

QString frmMain::fncHomePageAddress()
{
    return mainmenus::homePageAddress(strMakerWebSite, QStringLiteral("VelmoraTessivoFree"));
}

QString frmMain::fncTutorialsAddress()
{
    return mainmenus::tutorialsAddress(strMakerWebSite, QStringLiteral("VelmoraTessivoFree"));
}

void frmMain::mnuAbout_Click(int Index)
{
    // The whole choice runs inside ignoringErrors, so the page, the manual and the about box share
    // one error trap.
    ignoringErrors([&] {
        switch (Index) {
        case mainmenus::OnlineTutorials: subOpenURL(fncTutorialsAddress()); break;
        case mainmenus::VisitHomepage: subOpenURL(fncHomePageAddress()); break;
        case mainmenus::HelpManual: {
            // The manual opens in the desktop's browser; a missing one is told, never silently skipped.
            const QString manual = mainmenus::fncFindHelpManual(QCoreApplication::applicationDirPath());
            if (manual.isEmpty())
                MsgBox(mainmenus::helpManualMissingText(), vbmsg::vbExclamation);
            else
                subOpenURL(manual);
            break;
        }
        case mainmenus::AboutBox: {
            // The form lives on the stack and is destroyed at the end of this case, once execModal
            // has returned.
            frmAbout about(this);
            ui().execModal(about);
            break;
        }
        default: break;
        }
    });
}

// --- buttons

void frmMain::cmdBrowseSettings_Click()
{
    ignoringErrors([&] {
        // update() just schedules the repaint; it does not paint the button before the next call
        // starts.
        cmdBrowseSettings->update();
        subShowSettings();
    });
}

void frmMain::cmdBrowseAbout_Click()
{
    ignoringErrors([&] {
        cmdBrowseAbout->update();
        subPopupBelow(mnuAboutParent, cmdBrowseAbout);
    });
}

void frmMain::cmdCapture_Click() { subShowCapture(); }
void frmMain::cmdTwainAcquire_Click() { subShowTwain(); }

void frmMain::cmdPreviewSave_Click()
{
    ignoringErrors([&] {
        cmdPreviewSave->update();
        subPopupBelow(mnuSavePreviewAsParent, cmdPreviewSave);
    });
}

void frmMain::cmdPreviewView_Click()
{
    ignoringErrors([&] {
        cmdPreviewView->update();
        subPopupBelow(mnuPreviewFitParent, cmdPreviewView);
    });
}

void frmMain::cmdPreviewType_Click()
{
    ignoringErrors([&] {
        cmdPreviewType->update();
        subPopupBelow(mnuPreviewTypeParent, cmdPreviewType);
    });
}

void frmMain::cmdSaveAs_Click()
{
    ignoringErrors([&] {
        cmdSaveAs->update();
        subPopupBelow(mnuSaveAsParent, cmdSaveAs);
    });
}

// --- caption labels

void frmMain::Label4_Click()
{
    ignoringErrors([&] { subPopupBelow(mnuPreviewParent, Label4); });
}

void frmMain::lblBrowse_Click()
{
    ignoringErrors([&] {
        // The task basket menu belongs to tab 2; on another tab the click does nothing.
        if (tbsBrowse->SelectedItem() == 2)
            subPopupBelow(fncFrameDummy()->mnuTaskBasketParent, lblBrowse);
    });
}

void frmMain::lblMetadata_Click()
{
    ignoringErrors([&] {
        frmFrameDummy* host = fncFrameDummy();
        // Tabs count from 1 in the order they were added, so 1 is EXIF. Any other value opens the
        // IPTC menu.
        subPopupBelow(tbsMetadata->SelectedItem() == 1 ? host->mnuEXIFParent : host->mnuIPTCParent, lblMetadata);
    });
}

void frmMain::lblQueue_Click()
{
    ignoringErrors([&] { subPopupBelow(fncDummy()->mnuBatchParent, lblQueue); });
}

// Raises the cancel flag and returns at once; it does not wait for the running work to notice.
void frmMain::pbQueue_Click() { bCancelProcess = -1; }
