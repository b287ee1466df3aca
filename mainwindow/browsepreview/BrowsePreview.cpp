/*
 * Joins the folder browser, the preview and the preview's mouse tools to a set of controls and to
 * a host that does what they cannot do themselves. Parts owns them all; requests from the three go
 * through PartHosts, which either acts on a control or passes the call to the host. Signals of the
 * image box and the scroll bars come in through the BrowsePreview constructor, and its public
 * methods forward commands to the part concerned. The fit and type indices live in the preview
 * display, and the menu checks are copied from them after each such command.
 */
#include "mainwindow/browsepreview/BrowsePreview.h"
#include "tasks/model/TaskListRows.h"
#include "output/basket/BasketList.h"
#include "platform/imagebox/box/ImageBox.h"
#include "core/Interaction.h"
#include "platform/listview/ListView.h"
#include "core/LongOperation.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "foundation/settings/Settings.h"
#include "controls/splitter/Splitter.h"
#include "platform/statusbar/StatusBar.h"
#include "tasks/processor/TaskProcessor.h"
#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include "core/Globals.h"

BrowsePreviewHost::~BrowsePreviewHost() = default;

namespace {

// Returns -1 when nothing is checked. A null action is skipped but still counts as a position, so
// the result can index the same list.
int checkedIndex(const QList<QAction*>& actions)
{
    for (int i = 0; i < actions.size(); ++i)
        if (actions[i] && actions[i]->isChecked())
            return i;
    return -1;
}

// Any index outside the list, such as -1, clears every check.
void setChecks(const QList<QAction*>& actions, int index)
{
    for (int i = 0; i < actions.size(); ++i)
        if (actions[i])
            actions[i]->setChecked(i == index);
}

// The listing's bar, with the count in it and a Cancel button at its right end while it runs; Cancel
// stops the listing at the next file, as a click on the bar does.
class FolderBar : public QObject, public ProgressSink {
public:
    // Watches the bar's own events, since the window's layout moves it without telling this
    // object.
    explicit FolderBar(QProgressBar* bar) : pb(bar)
    {
        if (pb)
            pb->installEventFilter(this);
    }
    // At least 1 as the maximum: a range of 0 to 0 would turn the bar into a busy indicator when
    // the folder is empty.
    void setRange(int m) override
    {
        if (pb)
            pb->setRange(0, std::max(1, m));
    }
    void setValue(int v) override
    {
        if (pb)
            pb->setValue(v);
    }
    // Showing makes the Cancel button if needed, notes the bar's place, then splits that room
    // between the two. Hiding gives the bar its full room back. The button is made once and then
    // only shown or hidden.
    void setBarVisible(bool on) override
    {
        if (!pb)
            return;
        pb->setTextVisible(on);
        if (on) {
            // Shows value and maximum, for example "12 / 240".
            pb->setFormat(QStringLiteral("%v / %m"));
            if (!cancel && pb->parentWidget()) {
                cancel = new QPushButton(QStringLiteral("Cancel"), pb->parentWidget());
                cancel->setObjectName(QStringLiteral("cmdCancelListing"));
                cancel->setToolTip(QStringLiteral("Stop listing the folder"));
                cancel->setAccessibleName(QStringLiteral("Cancel the listing"));
                cancel->setFocusPolicy(Qt::TabFocus);
                // The button only sets the shared flag and captures nothing, so a click stays
                // harmless to this object's lifetime.
                QObject::connect(cancel, &QPushButton::clicked, [] { bCancelProcess = -1; });
            }
            // Noted before place() narrows the bar, so that hiding can restore the full width.
            laidOut = pb->geometry();
        }
        pb->setVisible(on);
        if (cancel)
            cancel->setVisible(on);
        if (on) {
            place();
            // Bar first, button second, which leaves the button on top where the two overlap
            // siblings.
            pb->raise();
            if (cancel)
                cancel->raise();
        } else if (laidOut.isValid()) {
            setBarGeometry(laidOut);
        }
    }
    QProgressBar* pb;
    // The button belongs to the bar's parent widget; the QPointer turns null if that parent
    // deletes it first.
    QPointer<QPushButton> cancel;

protected:
    // Keeps laidOut equal to what the layout last gave the bar. Changes made by setBarGeometry are
    // ignored through placing, and false is returned so that the bar still handles the event
    // itself.
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The window's layout pass places the bar; the Cancel then takes the right end of that room.
        if (!placing && (e->type() == QEvent::Move || e->type() == QEvent::Resize)) {
            laidOut = pb->geometry();
            if (cancel && cancel->isVisible())
                place();
        }
        return false;
    }

private:
    // A visible bar gets its move and resize events during setGeometry. Without the flag,
    // eventFilter would take the narrowed bar for the layout's choice and narrow it again.
    void setBarGeometry(const QRect& r)
    {
        placing = true;
        pb->setGeometry(r);
        placing = false;
    }
    // Splits laidOut between bar and button. A room of 300x16 at (0, 100) and a size hint of 80x30
    // give a button of 80x24 at (220, 95) and a bar 216 wide, with a gap of 4 between them.
    void place()
    {
        if (!cancel || !pb || !laidOut.isValid())
            return;
        const QSize hint = cancel->sizeHint();
        // At least 6 px taller than the bar, so the button may stick out above and below it; the
        // hint counts only up to 24.
        const int h = std::max(laidOut.height() + 6, std::min(hint.height(), 24));
        // Never more than half the room, which leaves the bar some width in a narrow window.
        const int w = std::min(hint.width(), laidOut.width() / 2);
        setBarGeometry(laidOut.adjusted(0, 0, -(w + 4), 0));
        cancel->setGeometry(laidOut.right() - w + 1, laidOut.center().y() - h / 2, w, h);
    }
    QRect laidOut;  // where the layout put the bar
    bool placing = false;
};

// The browser's, the preview's and the mouse tools' hosts over the window's controls and its host.
class PartHosts : public BrowseHost, public PreviewHost, public MouseToolsHost {
public:
    // Keeps references only, so the controls and the host must both outlive this object; Parts
    // passes its own copy of the controls.
    PartHosts(const BrowsePreviewControls& controls, BrowsePreviewHost& host) : c(controls), h(host) {}
    const BrowsePreviewControls& c;
    BrowsePreviewHost& h;
    PreviewDisplay* preview = nullptr;
    // Empty until the constructor of Parts fills it in. showItem calls it without a test, so no
    // row may be reported before then.
    std::function<void(ListItem*)> show;

    void setPanel(const QString& key, const QString& text)
    {
        if (c.sbMain)
            if (StatusPanel* p = c.sbMain->find(key))
                p->setText(text);
    }

    // --- browsing
    void setFolderPanel(const QString& text) override { setPanel(QStringLiteral("folder"), text); }
    int32_t filePageCount(const QString& path) override { return c.ibMain->ImgFilePageCount(path); }
    void showItem(ListItem* row) override { show(row); }
    void addToQueue() override { h.addToQueue(); }
    void sortByColumn(ListView& list, int column) override { subSortListViewByColumn(list, column); }
    void popupFolderMenu() override
    {
        if (c.mnuContextFolderParent)
            ui().popupMenu(*c.mnuContextFolderParent, QCursor::pos());
    }

    // --- preview
    void setStatusPanel(const QString& key, const QString& text) override { setPanel(key, text); }
    void resize() override { h.resize(); }
    // An empty task list returns before the host is asked for its scratch box, and a null box ends
    // the replay as well.
    void processPages() override
    {
        // The task list replayed in preview mode up to the row selected in the current editor view.
        const std::vector<TaskRecord> records = taskRecordsOf(c.tasks, c.lvEditBatch);
        if (records.empty())
            return;
        ImageCore* scratch = h.taskScratchBox();
        if (!scratch)
            return;
        // Index 0 stands for "no row selected", also when the list itself is missing.
        auto selected = [](ListView* lv) {
            ListItem* s = lv ? lv->SelectedItem() : nullptr;
            return FixedTaskSelection(s ? s->Index() : 0);
        };
        const FixedTaskSelection first = selected(c.lvEdit), second = selected(c.lvEditPreview);
        subProcessPages(&first, records, *c.ibMain, &second, false, *scratch);
    }
    void clearMetadataLists() override
    {
        if (c.lvExif)
            c.lvExif->Clear();
        if (c.lvIPTC)
            c.lvIPTC->Clear();
    }
    void readExifInfo(const QString& path) override { h.readExifInfo(path); }
    void readIptcInfo(const QString& path) override { h.readIptcInfo(path); }
    int exifRowCount() override { return c.lvExif ? c.lvExif->Count() : 0; }
    // The tab is set before the host's handler runs, so a handler that reads the selection finds
    // the new one.
    void selectMetadataTab(int tab) override
    {
        if (!c.tbsMetadata)
            return;
        c.tbsMetadata->setSelectedItem(tab);
        h.tbsMetadata_Click();
    }
    void enableMetadataTabs(bool on) override
    {
        if (c.tbsMetadata)
            c.tbsMetadata->setEnabled(on);
    }
    bool viewPaneLeftSet() override { return c.splView && c.splView->LeftOrTopControl(); }
    bool viewPaneRightSet() override { return c.splView && c.splView->RightOrBottomControl(); }
    // Gives the splitter its two panes; viewPaneLeftSet and viewPaneRightSet test for exactly
    // these sides being non-null.
    void attachViewPanes() override
    {
        c.splView->setLeftOrTopControl(c.picView);
        c.splView->setRightOrBottomControl(c.PicMetadata);
    }
    void detachViewPanes() override
    {
        c.splView->setLeftOrTopControl(nullptr);
        c.splView->setRightOrBottomControl(nullptr);
    }
    void hidePicTiff() override
    {
        if (c.PicTiff)
            c.PicTiff->hide();
    }
    // Copies the display's indices into the menus, the opposite direction to subReadMenuChecks. It
    // does nothing until Parts has set the preview pointer.
    void menuChecksChanged() override
    {
        if (!preview)
            return;
        setChecks(c.mnuPreviewFit, preview->fitIndex);
        setChecks(c.mnuPreviewType, preview->typeIndex);
    }
    void setViewButtonCaption(const QString& caption) override
    {
        if (c.cmdPreviewView)
            c.cmdPreviewView->setText(caption);
    }
    void setTypeButtonCaption(const QString& caption) override
    {
        if (c.cmdPreviewType)
            c.cmdPreviewType->setText(caption);
    }

    // --- mouse tools
    void setPointer(Qt::CursorShape shape) override { c.ibMain->setCursor(shape); }
    // The position arrives relative to the image box and is mapped to the screen before the menu
    // opens.
    void popupPreviewMenu(QPoint viewPos) override
    {
        if (c.mnuPreviewParent)
            ui().popupMenu(*c.mnuPreviewParent, c.ibMain->mapToGlobal(viewPos));
    }
    // Looks the label up by object name below the window, so the name is part of the contract; no
    // match means no change.
    void setLabel(const QString& name, const QString& text) override
    {
        if (QLabel* l = c.window->findChild<QLabel*>(name))
            l->setText(text);
    }
    // Red is the lowest byte and blue the third: 0x0000FF is pure red and 0xFF0000 pure blue.
    void setCropBackColor(uint32_t color) override
    {
        if (QWidget* p = c.window->findChild<QWidget*>(QStringLiteral("picCropBackColor"))) {
            QPalette pal = p->palette();
            pal.setColor(QPalette::Window,
                         QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF)));
            // Needed for the widget to fill itself with the palette colour set here.
            p->setAutoFillBackground(true);
            p->setPalette(pal);
        }
    }
    void untick(const QString& name) override
    {
        if (QCheckBox* box = c.window->findChild<QCheckBox*>(name))
            box->setChecked(false);
    }
    void subEnableTaskButtons(bool on) override
    {
        if (c.cmdApply)
            c.cmdApply->setEnabled(on);
        if (c.cmdOK)
            c.cmdOK->setEnabled(on);
    }
};

}  // namespace

// The order of the members matters: c is built first because hosts keeps a reference to it, and
// hosts and bar come before the parts that take them. Destruction runs the other way, so the parts
// go before what they use.
struct BrowsePreview::Parts {
    // Several controls are dereferenced straight away, so lvFolder, ilFolder, illvFolder, PicTiff,
    // ibMain and outline must not be null.
    Parts(const BrowsePreviewControls& controls, WindowFlags& flags, BrowsePreviewHost& host)
        : c(controls), hosts(c, host), bar(c.pbQueue),
          browser(*c.lvFolder, *c.ilFolder, *c.illvFolder, bar, FolderSettings, hosts, flags),
          preview(
              PreviewControls{c.ibMain, c.PicViewImage, c.hsbView, c.vsbView, c.lvFolder, c.lvPages, &c.PicTiff->Tag},
              flags, hosts),
          mouse(*c.ibMain, *c.outline, flags, hosts)
    {
        hosts.preview = &preview;
        // Capturing this is sound because Parts is held by a unique_ptr and does not move.
        hosts.show = [this](ListItem* row) { preview.subShowItem(row); };
    }
    // A copy, so the caller's structure may go away after construction; the controls it points to
    // may not.
    BrowsePreviewControls c;
    PartHosts hosts;
    FolderBar bar;
    FolderBrowser browser;
    PreviewDisplay preview;
    PreviewMouseTools mouse;
};

BrowsePreview::BrowsePreview(const BrowsePreviewControls& controls, WindowFlags& flags, BrowsePreviewHost& host,
                             QObject* parent)
    : QObject(parent), m_p(std::make_unique<Parts>(controls, flags, host))
{
    Parts& b = *m_p;
    // The host is kept by address in the functions below and in Parts, so it must outlive this
    // object.
    BrowsePreviewHost* h = &host;
    // Size and cache use are asked of the host at each call, so changed settings apply without
    // rebuilding anything.
    b.browser.thumbnailSize = [h] { return h->folderThumbSize(); };
    b.browser.thumbnailCache = [h] { return h->thumbnailCacheUse(); };
    if (b.c.timerShowFiles)
        b.browser.useTimer(b.c.timerShowFiles);
    b.browser.connectListSignals();
    // Takes the starting fit and type from whichever menu entries are checked now.
    subReadMenuChecks();

    ImageBox* box = b.c.ibMain;
    // The handlers go through m_p, and the connections end when this object is destroyed because
    // it is their context.
    connect(box, &ImageBox::MouseDown, this,
            [this](int bt, int sh, int x, int y) { m_p->mouse.ibMain_MouseDown(bt, sh, x, y); });
    connect(box, &ImageBox::MouseMove, this,
            [this](int bt, int, int x, int y) { m_p->mouse.ibMain_MouseMove(bt, x, y); });
    connect(box, &ImageBox::MouseUp, this,
            [this](int bt, int sh, int x, int y) { m_p->mouse.ibMain_MouseUp(bt, sh, x, y); });
    if (QScrollBar* v = b.c.vsbView) {
        // Any change of value arrives here, including one made by code; sliderMoved reports only
        // dragging by the user.
        connect(v, &QScrollBar::valueChanged, this, [this] { m_p->preview.vsbView_Change(); });
        connect(v, &QScrollBar::sliderMoved, this, [this] { m_p->preview.vsbView_Scroll(); });
    }
    if (QScrollBar* hs = b.c.hsbView) {
        connect(hs, &QScrollBar::valueChanged, this, [this] { m_p->preview.hsbView_Change(); });
        connect(hs, &QScrollBar::sliderMoved, this, [this] { m_p->preview.hsbView_Scroll(); });
    }
}

// Defined here because the unique_ptr needs the complete type of Parts to delete it.
BrowsePreview::~BrowsePreview() = default;

// The references from these three accessors stay valid only as long as this object.
FolderBrowser& BrowsePreview::browser() { return m_p->browser; }
PreviewDisplay& BrowsePreview::preview() { return m_p->preview; }
PreviewMouseTools& BrowsePreview::mouse() { return m_p->mouse; }

void BrowsePreview::ftvBrowse_FolderSelected(const QString& path) { m_p->browser.ftvBrowse_FolderSelected(path); }
void BrowsePreview::cmdThumbnailFolder_Click() { m_p->browser.cmdThumbnailFolder_Click(); }
void BrowsePreview::cmdDetailFolder_Click() { m_p->browser.cmdDetailFolder_Click(); }
QString BrowsePreview::subOpenPaths(const QStringList& paths) { return m_p->browser.subOpenPaths(paths); }
void BrowsePreview::subRefresh() { m_p->browser.subRefresh(); }
// Makes the preview follow the menus. Needed again whenever the checks are changed from outside,
// or the next menuChecksChanged would overwrite them with the old indices.
void BrowsePreview::subReadMenuChecks()
{
    m_p->preview.fitIndex = checkedIndex(m_p->c.mnuPreviewFit);
    m_p->preview.typeIndex = checkedIndex(m_p->c.mnuPreviewType);
}

void BrowsePreview::subShowItem(ListItem* row) { m_p->preview.subShowItem(row); }
void BrowsePreview::subFixedSizeTiff() { m_p->preview.subFixedSizeTiff(); }
void BrowsePreview::subShowViewPanes(bool showPreview, bool showMetadata)
{
    m_p->preview.subShowViewPanes(showPreview, showMetadata);
}
void BrowsePreview::cmdPreviewPrevious_Click() { m_p->preview.cmdPreviewPrevious_Click(); }
void BrowsePreview::cmdPreviewNext_Click() { m_p->preview.cmdPreviewNext_Click(); }
void BrowsePreview::cmdPreviewPrint_Click() { m_p->preview.cmdPreviewPrint_Click(); }

void BrowsePreview::mnuPreviewFit_Click(int Index)
{
    m_p->preview.mnuPreviewFit_Click(Index);
    m_p->hosts.menuChecksChanged();  // a click on the checked entry must leave it checked
}

// The handler runs first, since the checks are then rewritten from the index it leaves behind.
void BrowsePreview::mnuPreviewType_Click(int Index)
{
    m_p->preview.mnuPreviewType_Click(Index);
    m_p->hosts.menuChecksChanged();
}

// A zoom step may leave another fit index, so the menus are brought into line here too.
void BrowsePreview::subZoomStep(int direction)
{
    m_p->preview.subZoomStep(direction);
    m_p->hosts.menuChecksChanged();
}

void BrowsePreview::subClearSelection() { m_p->mouse.selection().subClearSelection(); }
