// The main window's folder browsing, preview and preview mouse tools: the plain objects of
// mainwindow/browse, preview and mousetools, built over the composed controls, with the window
// answering what they ask of it (status panels, splitter panes, menus, task panels).
#include "output/basket/BasketList.h"
#include "mainwindow/browse/FolderBrowser.h"
#include "platform/imagebox/box/ImageBox.h"
#include "core/Interaction.h"
#include "platform/listview/ListView.h"
#include "core/LongOperation.h"
#include "mainwindow/shell/MainWindowGlobals.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "mainwindow/preview/PreviewDisplay.h"
#include "mainwindow/mousetools/PreviewMouseTools.h"
#include "foundation/settings/Settings.h"
#include "controls/splitter/Splitter.h"
#include "platform/statusbar/StatusBar.h"
#include "tasks/processor/TaskProcessor.h"
#include "foundation/forms/frmFrameDummy.h"
#include "mainwindow/shell/frmMain.h"
#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

namespace {

// A missing status bar or an unknown key is passed over silently, so callers need not check which
// panels exist.
void setPanel(frmMain& w, const QString& key, const QString& text)
{
    if (w.sbMain)
        if (StatusPanel* p = w.sbMain->find(key))
            p->setText(text);
}

// Gives the position of the first checked entry. Null entries are skipped but keep their place, so
// a null, an unchecked and a checked action give 2; nothing checked gives -1.
int checkedIndex(const QList<QAction*>& actions)
{
    for (int i = 0; i < actions.size(); ++i)
        if (actions[i] && actions[i]->isChecked())
            return i;
    return -1;
}

// The reverse of checkedIndex: one entry ends up checked and the others cleared, and an index of
// -1 clears them all.
void setChecks(const QList<QAction*>& actions, int index)
{
    for (int i = 0; i < actions.size(); ++i)
        if (actions[i])
            actions[i]->setChecked(i == index);
}

// Lets the folder browser report progress on the window's pbQueue. The pointer is read from the
// window at each call, so a window without the bar simply shows no progress.
class FolderBar : public ProgressSink {
public:
    explicit FolderBar(frmMain& window) : w(window) {}
    // A QProgressBar with the range 0 to 0 shows a moving busy indicator, so an empty folder gets
    // 0 to 1 instead.
    void setRange(int m) override { if (w.pbQueue) w.pbQueue->setRange(0, std::max(1, m)); }
    void setValue(int v) override { if (w.pbQueue) w.pbQueue->setValue(v); }
    void setBarVisible(bool on) override
    {
        if (!w.pbQueue)
            return;
        w.pbQueue->setVisible(on);
        if (on)
            w.pbQueue->raise();
    }
    frmMain& w;
};

// One object answers all three parts, so they reach the window through the same place. Most
// optional controls are tested at each call and a missing one makes the request do nothing.
class WindowHosts : public BrowseHost, public PreviewHost, public MouseToolsHost {
public:
    explicit WindowHosts(frmMain& window) : w(window) {}
    frmMain& w;
    // Null until the BrowsePreviewWiring constructor has built the display; menuChecksChanged does
    // nothing before that.
    PreviewDisplay* preview = nullptr;

    // --- browsing
    void setFolderPanel(const QString& text) override { setPanel(w, QStringLiteral("folder"), text); }
    int32_t filePageCount(const QString& path) override { return w.ibMain->ImgFilePageCount(path); }
    // Goes round through frmMain::subShowItem, which passes the row to the PreviewDisplay only
    // once m_browsePreview is set. A row reported while the wiring is still being built is
    // therefore dropped.
    void showItem(ListItem* row) override { w.subShowItem(row); }
    void addToQueue() override { w.cmdAddToQueue_Click(); }
    void sortByColumn(ListView& list, int column) override { subSortListViewByColumn(list, column); }
    void popupFolderMenu() override
    {
        if (w.mnuContextFolderParent)
            ui().popupMenu(*w.mnuContextFolderParent, QCursor::pos());
    }

    // --- preview
    void setStatusPanel(const QString& key, const QString& text) override { setPanel(w, key, text); }
    void resize() override { w.subResize(); }
    void processPages() override
    {
        // The task list replayed in preview mode up to the row selected in the current editor view.
        std::vector<TaskRecord> records;
        // Rows count from 1 in this list, hence the bounds 1 to Count(). The parameters sit in
        // sub-items 1 to kTaskParamCount of the same row, with the task's id in the text and its
        // key in the tag.
        if (w.lvEditBatch)
            for (int i = 1; i <= w.lvEditBatch->Count(); ++i) {
                const ListItem* row = w.lvEditBatch->Item(i);
                TaskRecord r;
                r.strId = row->Text();
                r.strKey = row->Tag();
                for (int n = 1; n <= kTaskParamCount; ++n)
                    r.param(n) = row->SubItem(n);
                records.push_back(std::move(r));
            }
        frmFrameDummy* host = w.fncFrameDummy();
        if (records.empty() || !host || !host->ibTemp)
            return;
        // No list or no selected row gives index 0, which cannot be mistaken for a row because
        // rows start at 1.
        auto selected = [](ListView* lv) {
            ListItem* s = lv ? lv->SelectedItem() : nullptr;
            return FixedTaskSelection(s ? s->Index() : 0);
        };
        const FixedTaskSelection first = selected(w.lvEdit), second = selected(w.lvEditPreview);
        subProcessPages(&first, records, *w.ibMain, &second, false, *host->ibTemp);
    }
    void clearMetadataLists() override
    {
        if (w.lvExif)
            w.lvExif->Clear();
        if (w.lvIPTC)
            w.lvIPTC->Clear();
    }
    // ReadFileEXIFInfo / ReadFileIPTCInfo of the metadata panel fill the lists once that panel exists.
    void readExifInfo(const QString&) override {}
    void readIptcInfo(const QString&) override {}
    int exifRowCount() override { return w.lvExif ? w.lvExif->Count() : 0; }
    // The click handler is called by hand, and after the selection, so that it finds the new tab
    // already selected.
    void selectMetadataTab(int tab) override
    {
        if (!w.tbsMetadata)
            return;
        w.tbsMetadata->setSelectedItem(tab);
        w.tbsMetadata_Click();
    }
    void enableMetadataTabs(bool on) override
    {
        if (w.tbsMetadata)
            w.tbsMetadata->setEnabled(on);
    }
    // A missing splitter counts as a pane that is not set, as does a splitter whose side is null.
    bool viewPaneLeftSet() override { return w.splView && w.splView->LeftOrTopControl(); }
    bool viewPaneRightSet() override { return w.splView && w.splView->RightOrBottomControl(); }
    void attachViewPanes() override
    {
        w.splView->setLeftOrTopControl(w.picView);
        w.splView->setRightOrBottomControl(w.PicMetadata);
    }
    // Both sides become null, the state in which viewPaneLeftSet and viewPaneRightSet answer
    // false. The pane widgets themselves are not deleted here.
    void detachViewPanes() override
    {
        w.splView->setLeftOrTopControl(nullptr);
        w.splView->setRightOrBottomControl(nullptr);
    }
    void hidePicTiff() override
    {
        if (w.PicTiff)
            w.PicTiff->hide();
    }
    // fitIndex and typeIndex in the display are the truth and the menu checks only mirror them, so
    // this belongs after any change to either index.
    void menuChecksChanged() override
    {
        if (!preview)
            return;
        setChecks(w.mnuPreviewFit, preview->fitIndex);
        setChecks(w.mnuPreviewType, preview->typeIndex);
    }
    void setViewButtonCaption(const QString& c) override
    {
        if (w.cmdPreviewView)
            w.cmdPreviewView->setText(c);
    }
    void setTypeButtonCaption(const QString& c) override
    {
        if (w.cmdPreviewType)
            w.cmdPreviewType->setText(c);
    }

    // --- mouse tools
    void setPointer(Qt::CursorShape shape) override { w.ibMain->setCursor(shape); }
    // viewPos is in ibMain's own coordinates and must be mapped to the screen; the folder menu
    // needs no mapping because QCursor::pos() is already global.
    void popupPreviewMenu(QPoint viewPos) override
    {
        if (w.mnuPreviewParent)
            ui().popupMenu(*w.mnuPreviewParent, w.ibMain->mapToGlobal(viewPos));
    }
    // The label is found by its object name anywhere below the window, so renaming the widget
    // breaks the link without an error: the text is just not shown.
    void setLabel(const QString& name, const QString& text) override
    {
        if (QLabel* l = w.findChild<QLabel*>(name))
            l->setText(text);
    }
    // The colour holds red in its lowest byte, then green, then blue, the reverse of the usual hex
    // RGB notation. For example 0x336699 gives red 153, green 102 and blue 51.
    void setCropBackColor(uint32_t c) override
    {
        if (QWidget* p = w.findChild<QWidget*>(QStringLiteral("picCropBackColor"))) {
            QPalette pal = p->palette();
            pal.setColor(QPalette::Window, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
            // Without this a plain child widget does not paint its palette's window colour, and
            // the new colour would not show.
            p->setAutoFillBackground(true);
            p->setPalette(pal);
        }
    }
    // setChecked emits toggled if the box was ticked, but never clicked, so only handlers of
    // toggled react.
    void untick(const QString& name) override
    {
        if (QCheckBox* c = w.findChild<QCheckBox*>(name))
            c->setChecked(false);
    }
    void subEnableTaskButtons(bool on) override
    {
        if (w.cmdApply)
            w.cmdApply->setEnabled(on);
        if (w.cmdOK)
            w.cmdOK->setEnabled(on);
    }
};

} // namespace

// Owns the three parts and what they share. Members are built in the order of declaration and
// destroyed in reverse, so hosts and bar must stay ahead of the browser, preview and mouse tools
// that receive them.
struct BrowsePreviewWiring {
    // Dereferences several window controls at once, so the list, image lists, image box and
    // PicTiff must exist; subSetupBrowseAndPreview checks this. The browser and the preview both
    // get the address of strActiveList and so work on the same value.
    explicit BrowsePreviewWiring(frmMain& w)
        : hosts(w), bar(w),
          browser(*w.lvFolder, *w.ilFolder, *w.illvFolder, bar, FolderSettings, hosts,
                  ListFocusFields{&w.bSkipPreview, &w.strActiveList, &w.intSelectedCount}),
          preview(PreviewControls{w.ibMain, w.PicViewImage, w.hsbView, w.vsbView, w.lvFolder, w.lvPages,
                                  &w.PicTiff->Tag, &w.bOptimizedPreview, &w.strActiveList},
                  hosts),
          mouse(*w.ibMain, w, w.intSelectionState, w.lngMouseMode, w.bTaskChanged, hosts)
    {
        hosts.preview = &preview;
    }
    WindowHosts hosts;
    FolderBar bar;
    FolderBrowser browser;
    PreviewDisplay preview;
    PreviewMouseTools mouse;
};

// Builds the wiring once: a second call returns at once, and a call made before the needed
// controls exist does nothing and can be repeated later.
void frmMain::subSetupBrowseAndPreview()
{
    if (m_browsePreview || !lvFolder || !ibMain || !ilFolder || !illvFolder || !PicTiff)
        return;
    m_browsePreview = std::make_shared<BrowsePreviewWiring>(*this);
    BrowsePreviewWiring& b = *m_browsePreview;
    // A function rather than a value, so the size is read whenever the browser asks and later
    // changes to it are seen.
    b.browser.thumbnailSize = [] { return QSize(FolderThumbWidth, FolderThumbHeight); };
    if (timerShowFiles)
        b.browser.useTimer(timerShowFiles);
    b.browser.connectListSignals();
    // At setup the menu decides the indices; from then on menuChecksChanged copies them the other
    // way. With no entry checked the index starts at -1.
    b.preview.fitIndex = checkedIndex(mnuPreviewFit);
    b.preview.typeIndex = checkedIndex(mnuPreviewType);

    connect(ibMain, &ImageBox::MouseDown, this, [this](int bt, int sh, int x, int y) {
        m_browsePreview->mouse.ibMain_MouseDown(bt, sh, x, y);
    });
    // The second argument is dropped because the move handler takes only the button and the
    // position.
    connect(ibMain, &ImageBox::MouseMove, this, [this](int bt, int, int x, int y) {
        m_browsePreview->mouse.ibMain_MouseMove(bt, x, y);
    });
    connect(ibMain, &ImageBox::MouseUp, this, [this](int bt, int sh, int x, int y) {
        m_browsePreview->mouse.ibMain_MouseUp(bt, sh, x, y);
    });
    if (vsbView) {
        // valueChanged comes with any change of value, by code or by hand, while sliderMoved comes
        // only while the user drags the slider.
        connect(vsbView, &QScrollBar::valueChanged, this, [this] { m_browsePreview->preview.vsbView_Change(); });
        connect(vsbView, &QScrollBar::sliderMoved, this, [this] { m_browsePreview->preview.vsbView_Scroll(); });
    }
    if (hsbView) {
        connect(hsbView, &QScrollBar::valueChanged, this, [this] { m_browsePreview->preview.hsbView_Change(); });
        connect(hsbView, &QScrollBar::sliderMoved, this, [this] { m_browsePreview->preview.hsbView_Scroll(); });
    }
}

// Null until subSetupBrowseAndPreview has succeeded, like the two accessors after it. The wiring
// keeps ownership, so callers must not delete the result.
FolderBrowser* frmMain::fncFolderBrowser() { return m_browsePreview ? &m_browsePreview->browser : nullptr; }
PreviewDisplay* frmMain::fncPreviewDisplay() { return m_browsePreview ? &m_browsePreview->preview : nullptr; }
PreviewMouseTools* frmMain::fncMouseTools() { return m_browsePreview ? &m_browsePreview->mouse : nullptr; }

void frmMain::subShowItem(ListItem* row)
{
    if (m_browsePreview)
        m_browsePreview->preview.subShowItem(row);
}

void frmMain::subFixedSizeTiff()
{
    if (m_browsePreview)
        m_browsePreview->preview.subFixedSizeTiff();
}

void frmMain::subShowViewPanes(bool showPreview, bool showMetadata)
{
    if (m_browsePreview)
        m_browsePreview->preview.subShowViewPanes(showPreview, showMetadata);
}

// One entry point for menu and button commands, ignored before setup. Only FolderSelected uses
// path, and only Fit and Type use index; the other commands disregard both.
void frmMain::subBrowsePreviewCommand(BrowsePreviewCommand command, int index, const QString& path)
{
    if (!m_browsePreview)
        return;
    BrowsePreviewWiring& b = *m_browsePreview;
    switch (command) {
    case BrowsePreviewCommand::FolderSelected: b.browser.ftvBrowse_FolderSelected(path); break;
    case BrowsePreviewCommand::ThumbnailView: b.browser.cmdThumbnailFolder_Click(); break;
    case BrowsePreviewCommand::DetailView: b.browser.cmdDetailFolder_Click(); break;
    case BrowsePreviewCommand::Previous: b.preview.cmdPreviewPrevious_Click(); break;
    case BrowsePreviewCommand::Next: b.preview.cmdPreviewNext_Click(); break;
    case BrowsePreviewCommand::Print: b.preview.cmdPreviewPrint_Click(); break;
    case BrowsePreviewCommand::Fit:
        b.preview.mnuPreviewFit_Click(index);
        b.hosts.menuChecksChanged();  // a click on the checked entry must leave it checked
        break;
    case BrowsePreviewCommand::Type:
        b.preview.mnuPreviewType_Click(index);
        // Comes after the handler, because the checks are copied from the indices as the handler
        // left them.
        b.hosts.menuChecksChanged();
        break;
    case BrowsePreviewCommand::ClearSelection: b.mouse.selection().subClearSelection(); break;
    }
}
