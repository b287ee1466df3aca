#pragma once
// The main window. Its construction runs the window's load steps (settings loaded); closing it runs
// subEnd (settings written, program-wide objects released) and then deletes the temporary page files.
//
// The window owns one object per concern; the shell (this folder) composes the controls, lays them out
// and forwards each command to its concern. A concern joins thus:
// - its own folder mainwindow/<concern> (one library; it never includes this header or links the shell)
//   holds the class, e.g. MultiPageOutput, with that concern's procedures, under their names, as members;
// - the class is built from a controls struct (pointers to the window's widgets it uses), the window's
//   shared flags (mainwindow/windowflags: strActiveList, bSkipPreview, ...) by reference when it reads or
//   writes them, and a narrow host interface for what it must ask the window (status panels, resize,
//   showing an item...);
// - shell/frmMain_<Concern>.cpp fills the struct from frmMainControls, implements the host over the
//   window, creates the object in subSetupConcerns and defines the window's named handlers as
//   one-line forwards to it (void frmMain::cmdsaveAppend_Click() { m_multiPage->cmdsaveAppend_Click(); }).
#include "foundation/forms/MenuTargets.h"
#include "tasks/selection/SelectionOutline.h"
#include "mainwindow/layout/WindowLayout.h"
#include "mainwindow/shell/frmMainControls.h"
#include <QMainWindow>
#include <QKeySequence>
#include <QPointer>
#include <memory>

class cGDIP;
class frmDummy;
class frmFrameDummy;
class ListItem;
class FolderBrowser;
class PreviewDisplay;
class PreviewMouseTools;
class BrowsePreview;
class BrowsePreviewHost;
class BasketHandlers;
class BasketHost;
class MultiPageOutput;
class MultiPageHost;
class SinglePageOutput;
class SinglePageHost;
class ExecutableBuilders;
class BuildersHost;
class ProgressSink;
class TaskBasket;
class TaskEditor;
class TaskEditorHost;
struct BuilderInputs;
class MetadataPanel;
class MetadataPanelHost;
class Acquisition;
class AcquisitionHost;
class OutputConcerns;
class QListWidget;

class frmMain : public QMainWindow, public frmMainControls, public MenuTargets, public SelectionOutline {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;
    // Shutdown: settings written, FileSystem released. Runs once; later calls do nothing.
    void subEnd();

    // The one picture object of the run (created by the load, released by subEnd).
    std::unique_ptr<cGDIP> gdip;
    // The hidden menu hosts; created on first use when the load did not get to them.
    frmFrameDummy* fncFrameDummy();
    frmDummy* fncDummy();

    // --- set-up and settings applied (frmMain_Setup.cpp)
    // Fills the task pane: the special group with the sixteen tasks, the options and the task basket.
    void subSetupTaskBar();
    // Brings the window in line with the settings records (thumbnail sizes, full-row selection, tips).
    void subUpdateForm();
    // How many times the settings were read by the set-up (once, twice after its recovery).
    int settingsReadCount() const { return m_settingsReads; }

    // --- layout (frmMain_Resize.cpp)
    // Lays every pane out for the active layout, sizes the preview and shows the zoom. Never raises.
    void subResize();
    mainlayout::Layout currentLayout() const;
    void tbsBrowse_Click();

    // --- commands and menus (frmMain_Commands.cpp)
    void mnuPreview_Click(int Index);
    void mnuSavePreviewAs_Click(int Index);
    void mnuAbout_Click(int Index);
    void cmdBrowseSettings_Click();
    void cmdBrowseAbout_Click();
    void cmdCapture_Click();
    void cmdTwainAcquire_Click();
    void Label4_Click();
    void lblBrowse_Click();
    void lblMetadata_Click();
    void lblQueue_Click();
    void pbQueue_Click();
    void cmdPreviewSave_Click();
    void cmdPreviewView_Click();
    void cmdPreviewType_Click();
    void cmdSaveAs_Click();
    // Web addresses of the "About" menu.
    static QString fncTutorialsAddress();
    static QString fncHomePageAddress();

    // --- the task editor (frmMain_TaskEditor.cpp; mainwindow/taskeditor)
    void cmdEditBar_Click(int16_t Index) override;
    virtual void CmdPreviewEdit_Click();
    virtual void cmdEditPreview_Click(int16_t Index);
    void eb_ItemClick(const QString& sGroup, const QString& sItemKey);
    void cmdApply_Click();
    void cmdOK_Click();
    void cmdReset_Click();
    void cmdOriginalImage_Click();
    TaskEditor* fncTaskEditor() { return m_taskEditor.get(); }
    // The one task basket (null before the editor is built).
    const TaskBasket* fncTaskBasket() const;

    // --- entry points of acquisition (frmMain_EntryPoints.cpp). Until its concern is wired in they show
    // nothing; the menus and buttons already call them.
    virtual void subSavePreviewAsDocument();  // the imaging control's own save dialog

    // --- acquisition: screen capture and scanning (frmMain_Acquisition.cpp; mainwindow/acquisition)
    virtual void subShowCapture();  // frmCapture, modal, owned by the main window
    virtual void subShowTwain();    // frmTwain, modal

    // --- the metadata panel (frmMain_MetadataPanel.cpp; mainwindow/metadatapanel)
    void subSetupMetadataPanel();
    MetadataPanel* fncMetadataPanel() { return m_metadata.get(); }
    void cmdEXIFBar_Click(int16_t Index) override;
    void cmdIPTCBar_Click(int16_t Index) override;
    virtual void subInitMetadataTables();
    void tbsMetadata_Click();
    void lvExif_ColumnClick(int column);
    void lvIPTC_ColumnClick(int column);
    void lvExif_DblClick();
    void lvIPTC_DblClick();
    // What the keyword and category dialogs hand back.
    void subUpdateIPTC_Keywords(const QListWidget& lstKeywords);
    void subUpdateIPTC_Category(const QListWidget& lstSupCats, const QString& Urgency);

    // --- browse and preview (frmMain_BrowsePreview.cpp; the concern is mainwindow/browsepreview)
    // Built over the composed controls once, before the remembered folder is chosen; later calls do nothing.
    void subSetupBrowseAndPreview();
    FolderBrowser* fncFolderBrowser();
    PreviewDisplay* fncPreviewDisplay();
    PreviewMouseTools* fncMouseTools();
    void subShowItem(ListItem* row);
    void subFixedSizeTiff();
    void subShowViewPanes(bool showPreview, bool showMetadata);
    virtual void ftvBrowse_FolderSelected(const QString& path);
    virtual void cmdThumbnailFolder_Click();
    virtual void cmdDetailFolder_Click();
    virtual void cmdPreviewPrevious_Click();
    virtual void cmdPreviewNext_Click();
    virtual void cmdPreviewPrint_Click();
    virtual void mnuPreviewFit_Click(int Index);
    virtual void mnuPreviewType_Click(int Index);
    virtual void subClearSelection();

    // --- the basket pane (frmMain_Basket.cpp; mainwindow/basket)
    void subSetupBasket();
    void subGenerateDocument(int16_t index) override;  // the output dispatcher, over this window's concerns
    void cmdPages_Click(int16_t Index) override;
    virtual void mnuContextFolder_Click();
    virtual void mnuContext_Click(int Index);
    virtual void mnuSaveAs_Click(int Index);
    virtual void cmdAddToQueue_Click();

    // --- multipage output (frmMain_MultiPage.cpp; mainwindow/multipage)
    virtual void subSaveAsMultiPage();
    virtual void cmdsaveAppend_Click();
    bool fncSaveToFileDialog(int32_t& Filter);
    bool fncAppendToFileDialog(int32_t Filter);

    // --- single-page output and printing the basket (frmMain_SinglePage.cpp; mainwindow/singlepage)
    virtual void subSaveAsSinglePage();
    virtual void cmdBatchPrint_Click();

    // --- settings dialog and executable builders (frmMain_Builders.cpp; mainwindow/builders)
    virtual void subShowSettings();                          // frmSettings, modal
    virtual void subShowGreetingDemo();                      // frmGreetingDemo, modal
    virtual void subShowScreensaverDemo(int16_t bSaveType);  // frmScreensaverDemo, modal
    virtual void subShowSlideShow();                         // frmSlideShow, modal
    BuilderInputs fncBuilderInputs(ProgressSink* progress);

    // --- the desktop around the window (frmMain_Desktop.cpp): standard keys, drops from other programs,
    // files and folders from the command line or a second start
    // Shows the first path's folder (a file's folder with the given files selected and the first shown)
    // and brings the window to the front; waits while a long operation runs.
    void subOpenArguments(const QStringList& paths);
    void subChooseFolder();       // Ctrl+O
    void subRefreshFolder();      // F5, "Refresh"
    void subFullScreenPreview();  // F11
    void subZoomPreview(int direction);
    // The key of a standard command, as bound (for the tests of the shortcut table).
    QList<QKeySequence> shortcutKeys(int command) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The concern objects, each with the host it asks the window through (hosts outlive their objects).
    void subSetupConcerns();
    void subSetupMultiPage();
    void subSetupSinglePage();
    void subSetupBuilders();
    void subSetupTaskEditor();
    void subSetupAcquisition();
    // Hands the dispatcher of the basket pane the output, builder and acquisition concerns.
    void subConnectOutputs();
    std::unique_ptr<BrowsePreviewHost> m_browsePreviewHost;
    std::unique_ptr<BasketHost> m_basketHost;
    std::unique_ptr<MultiPageHost> m_multiPageHost;
    std::unique_ptr<SinglePageHost> m_singlePageHost;
    std::unique_ptr<BuildersHost> m_buildersHost;
    std::unique_ptr<TaskEditorHost> m_taskEditorHost;
    std::unique_ptr<MetadataPanelHost> m_metadataHost;
    std::unique_ptr<AcquisitionHost> m_acquisitionHost;
    std::unique_ptr<BrowsePreview> m_browsePreview;
    std::unique_ptr<BasketHandlers> m_basket;
    std::unique_ptr<MultiPageOutput> m_multiPage;
    std::unique_ptr<SinglePageOutput> m_singlePage;
    std::unique_ptr<ExecutableBuilders> m_builders;
    std::unique_ptr<TaskEditor> m_taskEditor;
    std::unique_ptr<MetadataPanel> m_metadata;
    std::unique_ptr<Acquisition> m_acquisition;
    std::unique_ptr<OutputConcerns> m_outputs;

    // The composition, pane by pane (frmMain_Compose.cpp).
    void subCompose();
    void subComposeStatusBar(QWidget* client);
    void subComposeSplitters(QWidget* client);
    void subComposeHiddenControls(QWidget* client);
    void subComposeBrowsePane();
    void subComposePreviewPane();
    void subComposeTaskPane();
    void subComposeMetadataPane();
    void subComposeFolderPane();
    void subComposeBasketPane();
    void subComposeMenus();
    void subSetup();
    void subApplySettings();
    void subSetHelpFile();
    static QString fncAppPath();
    void subSetupPreviewDrawing();
    void subSetupButtonPictures();
    void subRemoveButtonPictures();
    void subFillOptionLists();
    void subCopyWindowStateToSettings();
    void subUnloadOtherForms();
    void subPopupBelow(QMenu* menu, QWidget* anchor);
    // The layout pass, pane by pane, in the order subResize runs them (frmMain_Resize.cpp).
    void subLayoutPaneBars();
    void subResizeBrowsePane();
    void subResizeMetadataPane();
    void subResizeFolderPane();
    void subResizePreviewPane(mainlayout::Layout layout, QSize client);
    void subResizeBasketPane();
    void subResizePreviewBox();
    void subResizeTaskPanels();
    void subConnectCommands();
    void subSetupDesktop();
    void subSetAccessibleNames();
    // A close asked for during a long operation: the window closes once the operation has returned.
    void subCloseWhenIdle();
    bool m_closePending = false;
    int m_settingsReads = 0;
    QPointer<frmFrameDummy> m_frameDummy;
    QPointer<frmDummy> m_dummy;
    bool m_inResize = false;

private:
    void Form_Load();
    bool m_ended = false;
};
