#pragma once
// The main window. Its construction runs the window's load steps (settings loaded); closing it runs
// subEnd (settings written, program-wide objects released) and then deletes the temporary page files.
#include "foundation/forms/MenuTargets.h"
#include "tasks/selection/SelectionOutline.h"
#include "mainwindow/layout/WindowLayout.h"
#include "mainwindow/shell/frmMainControls.h"
#include <QMainWindow>
#include <QPointer>
#include <memory>

class cGDIP;
class frmDummy;
class frmFrameDummy;
class ListItem;
class FolderBrowser;
class PreviewDisplay;
class PreviewMouseTools;
struct BrowsePreviewWiring;
class BasketHandlers;
class BasketHost;
class ProgressSink;
struct BuilderInputs;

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
    void tbsMetadata_Click();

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

    // --- entry points of the neighbouring subsystems (frmMain_EntryPoints.cpp). Until their own code
    // is wired in they show nothing; the menus and buttons already call them.
    void subGenerateDocument(int16_t index) override;
    void cmdPages_Click(int16_t Index) override;
    void cmdEXIFBar_Click(int16_t Index) override;
    void cmdIPTCBar_Click(int16_t Index) override;
    void cmdEditBar_Click(int16_t Index) override;
    virtual void CmdPreviewEdit_Click();
    virtual void cmdPreviewPrevious_Click();
    virtual void cmdPreviewNext_Click();
    virtual void cmdPreviewPrint_Click();
    virtual void mnuPreviewFit_Click(int Index);
    virtual void mnuPreviewType_Click(int Index);
    virtual void mnuContextFolder_Click();
    virtual void mnuContext_Click(int Index);
    virtual void mnuSaveAs_Click(int Index);
    virtual void cmdAddToQueue_Click();
    virtual void cmdThumbnailFolder_Click();
    virtual void cmdDetailFolder_Click();
    virtual void cmdBatchPrint_Click();
    // --- single-page output and printing the basket (mainwindow/singlepage)
    void subSaveAsSinglePage();  // the dispatcher's single-page output
    void subPrintBasket();       // what cmdBatchPrint_Click runs
    virtual void cmdsaveAppend_Click();
    virtual void cmdEditPreview_Click(int16_t Index);
    virtual void subClearSelection();
    virtual void subInitMetadataTables();
    virtual void ftvBrowse_FolderSelected(const QString& path);
    virtual void subSavePreviewAsDocument();  // the imaging control's own save dialog
    virtual void subShowSettings();           // frmSettings, modal
    virtual void subShowCapture();            // frmCapture, modal, owned by the main window
    virtual void subShowTwain();              // frmTwain, modal
    virtual void subShowGreetingDemo();       // frmGreetingDemo, modal
    virtual void subShowScreensaverDemo(int16_t bSaveType);  // frmScreensaverDemo, modal

    // --- multipage output (mainwindow/multipage/frmMain_MultiPage.cpp)
    void subSaveAsMultiPage();
    // The Append button's command (what cmdsaveAppend_Click runs).
    void subAppendBasketToFile();
    bool fncSaveToFileDialog(int32_t& Filter);
    bool fncAppendToFileDialog(int32_t Filter);

    // --- the basket pane (mainwindow/basket/frmMain_Basket.cpp); built once after the composition
    void subSetupBasket();
    BasketHandlers* basket = nullptr;
    std::shared_ptr<BasketHost> m_basketHost;

    // --- settings dialog and executable builders (mainwindow/builders/frmMain_Builders.cpp)
    void subShowSlideShow();  // frmSlideShow, modal
    // The shown file, the basket rows, the status window and the picture converter for a builder.
    BuilderInputs fncBuilderInputs(ProgressSink* progress);

    // --- folder browsing, preview and its mouse tools (mainwindow/browse/wiring/frmMain_BrowsePreview.cpp)
    // Builds them over the composed controls and connects the file list, the preview box's mouse, the
    // scroll bars and timerShowFiles; run once after the composition, before the remembered folder is chosen.
    void subSetupBrowseAndPreview();
    FolderBrowser* fncFolderBrowser();
    PreviewDisplay* fncPreviewDisplay();
    PreviewMouseTools* fncMouseTools();
    void subShowItem(ListItem* row);
    void subFixedSizeTiff();
    void subShowViewPanes(bool showPreview, bool showMetadata);
    // What the entry points forward to (index: the menu entry; path: the chosen folder).
    enum class BrowsePreviewCommand { FolderSelected, ThumbnailView, DetailView, Previous, Next, Print, Fit, Type, ClearSelection };
    void subBrowsePreviewCommand(BrowsePreviewCommand command, int index = 0, const QString& path = {});
    std::shared_ptr<BrowsePreviewWiring> m_browsePreview;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void subCompose();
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
    void subLayoutPaneBars();
    void subConnectCommands();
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
