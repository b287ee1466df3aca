#include "mainwindow/shell/frmMain.h"
#include "core/ErrorTrap.h"
#include "core/Globals.h"
#include "core/LongOperation.h"
#include "foundation/settings/Settings.h"
#include "foundation/startup/Startup.h"
#include "core/VbError.h"
#include "foundation/files/FileHelpers.h"
#include "platform/filesystem/FileSystemObject.h"
#include "tasks/record/TaskValues.h"
#include "foundation/imaging/cGDIP.h"
#include "foundation/forms/frmDummy.h"
#include "foundation/forms/frmFrameDummy.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "mainwindow/basket/BasketHandlers.h"
#include "mainwindow/browsepreview/BrowsePreview.h"
#include "mainwindow/builders/ExecutableBuilders.h"
#include "mainwindow/multipage/MultiPageOutput.h"
#include "mainwindow/metadatapanel/MetadataPanel.h"
#include "mainwindow/acquisition/Acquisition.h"
#include "mainwindow/singlepage/SinglePageOutput.h"
#include "mainwindow/taskeditor/TaskEditor.h"
#include <QCloseEvent>

frmMain::frmMain(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Velmora Tessivo"));
    resize(1024, 700);
    subCompose();
    subConnectCommands();
    subSetupConcerns();
    subSetupDesktop();
    Form_Load();
    // The preview follows the fit and type entries that the load checked from the settings.
    m_browsePreview->subReadMenuChecks();
}

void frmMain::subSetupConcerns()
{
    // The task editor first: its task basket is what the lists show and every output replays.
    subSetupTaskEditor();
    subSetupBrowseAndPreview();
    subSetupBasket();
    subSetupMultiPage();
    subSetupSinglePage();
    subSetupBuilders();
    subSetupMetadataPanel();
    subSetupAcquisition();
    subConnectOutputs();
}

frmMain::~frmMain()
{
    delete m_dummy;
    delete m_frameDummy;
    if (gdip)
        setCurrentGdip(nullptr);
}

void frmMain::Form_Load()
{
    runTrappedSub(QStringLiteral("FrmMain.Form_Load"), [&](ErrorTrap& t) {
        t.step(1);
        TrappingString = QStringLiteral("Loading all controls and settings");
        // Steps 2 and 3 (error reporting, single instance) ran before the window was created.
        t.step(4);
        gdip = std::make_unique<cGDIP>();
        setCurrentGdip(gdip.get());
        t.step(5);
        subSetup();
        t.step(6);
        if (!FileSystem)
            vbRaise(vb::errObjectVariableNotSet, QStringLiteral("Object variable or With block variable not set"));
        if (FileSystem->FolderExists(BrowsePath))
            ftvBrowse->setSelectedFolder(BrowsePath);
        t.step(7);
        fncFrameDummy();
        fncDummy();
        t.step(8);
        flags.bSkipPreview = true;
    });
}

void frmMain::subEnd()
{
    if (m_ended)
        return;
    m_ended = true;
    runTrappedSub(QStringLiteral("FrmMain.subEnd"), [&](ErrorTrap& t) {
        t.step(1);
        TrappingString = QStringLiteral("Saving Settings before termination");
        t.step(2);
        subCopyWindowStateToSettings();
        t.step(3);
        subShutdownSaveSettings();
        t.step(7);
        TrappingString = QStringLiteral("UnSubclass all controls");
        subRemoveButtonPictures();
        // The other windows go first, while the picture object, FileSystem and the snapshots they
        // may use still exist.
        subUnloadOtherForms();
        t.step(4);
        TrappingString = QStringLiteral("Trying to stop Graphic Engine");
        setCurrentGdip(nullptr);
        gdip.reset();
        t.step(5);
        subShutdownRelease();
        t.step(6);
        vntImageSnapshot = QVariant();
        vntOriginalImage = QVariant();
    });
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // Never shut down under a running long operation: ask it to stop; the user closes again after it.
    if (LongOperation::busy()) {
        bCancelProcess = -1;
        event->ignore();
        subCloseWhenIdle();
        return;
    }
    subEnd();
    subShutdownDeleteTempFiles();
    event->accept();
}
