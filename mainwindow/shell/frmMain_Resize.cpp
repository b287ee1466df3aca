// The layout pass: every pane placed for the active layout, the preview sized and centred, the preview
// buttons and the zoom text in step with the shown image.
#include "core/ErrorTrap.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "mainwindow/shell/MainWindowGlobals.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "controls/splitter/Splitter.h"
#include "platform/statusbar/StatusBar.h"
#include "foundation/input/ViewHelpers.h"
#include "mainwindow/layout/WindowLayout.h"
#include "mainwindow/shell/frmMain.h"
#include <QEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

namespace {

// Least height of a caption row. The folder, basket and preview rows grow beyond it when their
// toolbar wraps, while the browse and metadata rows stay at it.
constexpr int kCaptionHeight = 26;

// Width of the label's text in its current font plus 12 pixels of slack, so a text 68 pixels wide
// counts as 80.
int captionTextWidth(const QLabel* l) { return l->fontMetrics().horizontalAdvance(l->text()) + 12; }
}

using namespace mainlayout;

// The layout is not stored but read from which sides of splMain and splView hold a control at the
// moment, so moving a pane in or out of a splitter changes the answer.
mainlayout::Layout frmMain::currentLayout() const
{
    return mainlayout::detect(splMain->LeftOrTopControl() != nullptr, splView->LeftOrTopControl() != nullptr,
                              splView->RightOrBottomControl() != nullptr);
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The pass may call resize() itself to reach the minimum size; the resize event that causes
    // comes back here and ends at the m_inResize check.
    subResize();  // Form_Resize
}

void frmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Restoring from minimised lays everything out again.
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        QTimer::singleShot(0, this, [this] { subResize(); });
}

// The toolbars that share their pane's caption row, right-aligned over the caption; the row grows
// when a narrow pane makes a bar wrap. Also the progress bars and the side bars of the panes.
void frmMain::subLayoutPaneBars()
{
    // Places one toolbar and returns its rectangle. With W 300, text 80 and a natural width of
    // 250, room is 218, so the bar gets 218 and wraps; if that makes it 52 high, the row becomes
    // 54 and the bar starts at x 81.
    auto captionRow = [](ClickLabel* label, FlowBar* bar, int W) {
        const int textWidth = captionTextWidth(label);
        // The floor of 40 keeps a usable width in a very narrow pane, at the price of the bar
        // covering part of the caption.
        const int room = std::max(40, W - textWidth - 2);
        const int barWidth = std::min(bar->naturalWidth(), room);
        const int barHeight = bar->heightForWidth(barWidth);
        const int rowHeight = std::max(kCaptionHeight, barHeight + 2);
        // The pane methods that run later read this label height to place the lists below the
        // caption, so the bars have to be laid out before them.
        label->setFixedHeight(rowHeight);
        bar->setGeometry(W - barWidth - 1, 1, barWidth, barHeight);
        bar->raise();
        return QRect(W - barWidth - 1, 1, barWidth, barHeight);
    };
    ignoringErrors([&] { captionRow(lblFolder, PicToolbarFolder, picFolder->width()); });
    ignoringErrors([&] {
        const QRect bar = captionRow(lblQueue, PicToolBarQueue, PicQueue->width());
        const int x = captionTextWidth(lblQueue) + 4;
        // Both progress bars share the gap between caption and toolbar. With text 80 and the
        // toolbar at 249, x is 84 and the width 159; when the toolbar leaves no gap the width
        // stops at 0 instead of going negative.
        const QRect progress(x, (lblQueue->height() - 14) / 2, std::max(0, bar.left() - x - 6), 14);
        pbQueue->setGeometry(progress);
        pbAddToBasket->setGeometry(progress);
        pbQueue->raise();
        pbAddToBasket->raise();
        // Fills the left edge below the caption, as wide as cmdAddToQueue. subResizeBasketPane
        // reads this geometry back to place its list.
        picLiveBar->setGeometry(0, lblQueue->height(), cmdAddToQueue->width(),
                                std::max(0, PicQueue->height() - lblQueue->height()));
    });
    ignoringErrors([&] {
        lblBrowse->setFixedHeight(kCaptionHeight);
        picEditBar->move(picBrowse->width() - picEditBar->width() - 1, 1);
        picEditBar->raise();
    });
    ignoringErrors([&] { lblMetadata->setFixedHeight(kCaptionHeight); });
}

// Runs from the outside in: window size, status bar and splitters, caption rows, panes, then the
// preview box. Each step reads sizes set by the ones before it, so the order matters.
void frmMain::subResize()
{
    // The flag stops nested passes, and the null check covers resize events that arrive before the
    // status bar exists.
    if (m_inResize || !sbMain)
        return;
    // The flag is cleared by hand, so each way out from here on has to reset it; otherwise all
    // later passes would return at the check above.
    m_inResize = true;
    // 1. Nothing is laid out while minimised.
    if (isMinimized()) {
        m_inResize = false;
        return;
    }
    // 2. The minimum size.
    ignoringErrors([&] {
        const QSize outer = frameGeometry().size();
        // The minimum is compared with the outer size including the frame, but resize() takes the
        // size without it. So only the difference is added: an outer width of 790 snapped to 800
        // widens the window by 10.
        const QSize snapped = snapToMinimum(outer);
        if (snapped != outer)
            resize(size() + (snapped - outer));
    });
    QWidget* client = centralWidget();
    const int clientW = client->width(), clientH = client->height();
    // 3. The splitter tree over the window above the status bar.
    int statusH = 0;
    ignoringErrors([&] {
        statusH = sbMain->sizeHint().height();
        sbMain->setGeometry(0, clientH - statusH, clientW, statusH);
        splMain->setGeometry(0, 0, clientW, clientH - statusH);
    });
    const Layout layout = currentLayout();
    ignoringErrors([&] {
        // Explorer shows all three dividers, PreviewWithoutMetadata those of splMain and splRight,
        // and other layouts none.
        for (Splitter* s : {splMain, splRight, splView})
            s->picSplitter()->setVisible(layout == Layout::Explorer
                                         || (layout == Layout::PreviewWithoutMetadata && s != splView));
    });
    ignoringErrors([&] { subLayoutPaneBars(); });
    subResizeBrowsePane();
    subResizeMetadataPane();
    subResizeFolderPane();
    subResizePreviewPane(layout, QSize(clientW, clientH - statusH));
    subResizeBasketPane();
    subResizePreviewBox();
    subResizeTaskPanels();
    m_inResize = false;
}

void frmMain::subResizeBrowsePane()
{
    // 4. Browse pane.
    ignoringErrors([&] {
        // The tab row's height goes in as well, because the folder tree and lvEdit are placed
        // relative to the tabs. Both are placed whichever is visible, so tbsBrowse_Click only has
        // to switch visibility.
        const BrowsePane b =
            browsePane(picBrowse->width(), picBrowse->height(), lblBrowse->height(), tbsBrowse->TabRowHeight());
        lblBrowse->setGeometry(b.lblBrowse);
        tbsBrowse->setGeometry(b.tbsBrowse);
        picFileSystem->setGeometry(b.picFileSystem);
        picFileSystem->raise();
        ftvBrowse->setGeometry(b.ftvBrowse);
        lvEdit->setGeometry(b.lvEdit);
        lvEdit->raise();
        // The edit bar sits in the caption row, so it is raised last to stay above the label.
        picEditBar->raise();
    });
}

void frmMain::subResizeMetadataPane()
{
    // 5. Metadata pane.
    ignoringErrors([&] {
        const int T = tbsMetadata->TabRowHeight();
        const MetadataPane m = metadataPane(PicMetadata->width(), PicMetadata->height(), lblMetadata->height(), T);
        lblMetadata->setGeometry(m.lblMetadata);
        tbsMetadata->setGeometry(m.tbsMetadata);
        lvExif->setGeometry(m.lvExif);
        lvIPTC->setGeometry(m.lvIPTC);
        lvExif->raise();
        lvIPTC->raise();
        const int bar = mainlayout::kMetadataBarWidth;
        picEXIFBar->setGeometry(m.barLeft, m.lvExif.top(), bar, picEXIFBar->heightForWidth(bar));
        picIPTCBar->setGeometry(m.barLeft, picIPTCBar->y(), bar, picIPTCBar->heightForWidth(bar));
        // Brings the IPTC bar to the same top as the EXIF bar, which starts level with the EXIF
        // list; the line above only settled its x, width and height.
        picIPTCBar->move(picIPTCBar->x(), picEXIFBar->y());
    });
}

void frmMain::subResizeFolderPane()
{
    // 6. Folder pane.
    ignoringErrors([&] {
        const FolderPane f = folderPane(picFolder->width(), picFolder->height(), lblFolder->height());
        // Only the width comes from folderPane. The height stays as captionRow set it, so a
        // wrapped toolbar keeps its taller row.
        lblFolder->setGeometry(0, 0, f.lblFolder.width(), lblFolder->height());
        lvFolder->setGeometry(f.lvFolder);
        PicToolbarFolder->raise();
    });
}

// client: the window's area above the status bar.
void frmMain::subResizePreviewPane(mainlayout::Layout layout, QSize client)
{
    // 7. Preview, by layout; picView first where the layout places it, then its caption row.
    ignoringErrors([&] {
        // In the Edit layout the nested splitters are stretched over one another, outermost first
        // because each takes the size of the one before, and picView then covers the whole client
        // area.
        if (layout == Layout::Edit) {
            splRight->setGeometry(QRect(QPoint(0, 0), splMain->size()));
            splRight->raise();
            splView->setGeometry(QRect(QPoint(0, 0), splRight->size()));
            splView->raise();
            picView->setGeometry(QRect(QPoint(0, 0), client));
            picView->raise();
        } else if (layout == Layout::PreviewWithoutMetadata) {
            picView->setGeometry(QRect(QPoint(0, 0), splView->size()));
            picView->raise();
        }
        PicMetadata->setVisible(layout == Layout::Explorer);
    });
    ignoringErrors([&] {
        // The preview's caption sits left of its toolbar, in the same row.
        const int labelWidth = captionTextWidth(Label4);
        // Unlike the other toolbars, this one takes all the room right of the caption, not just
        // its natural width.
        const int room = std::max(40, picView->width() - labelWidth - 2);
        const int barHeight = picToolbarPreview->heightForWidth(room);
        const int rowHeight = std::max(kCaptionHeight, barHeight + 2);
        Label4->setFixedHeight(rowHeight);
        Label4->setGeometry(0, 0, picView->width(), rowHeight);
        picToolbarPreview->setGeometry(labelWidth, 1, room, barHeight);
        // Stretches the toolbar to the bottom of the row: a bar 20 high gives a row of 26 and ends
        // up 25 high. The next block reads that height as B, so it must come after this.
        picToolbarPreview->resize(room, rowHeight - 1);
        picToolbarPreview->raise();
    });
    ignoringErrors([&] {
        PreviewIn in;
        in.W = picView->width();
        in.H = picView->height();
        in.B = picToolbarPreview->height();
        in.V = vsbView->width();
        in.S = hsbView->height();
        in.splMain = splMain->size();
        in.client = client;
        in.ebWidth = eb->width();
        in.splRight = splRight->size();
        in.splView = splView->size();
        const PreviewPane p = previewPaneFor(layout, in);
        // Some results of previewPaneFor also move picView itself; otherwise it keeps the place it
        // has from the splitters or from the first block.
        if (p.setPicView) {
            picView->setGeometry(p.picView);
            picView->raise();
        }
        PicViewImage->setGeometry(p.PicViewImage);
        vsbView->setGeometry(p.vsbView);
        hsbView->setGeometry(p.hsbView);
        // When eb is not wanted it is only hidden and keeps its old geometry.
        if (p.ebVisible) {
            eb->setGeometry(p.eb);
            eb->raise();
        }
        eb->setVisible(p.ebVisible);
    });
    // 8. Scroll bars shown.
    ignoringErrors([&] {
        vsbView->setVisible(true);
        hsbView->setVisible(true);
    });
}

void frmMain::subResizeBasketPane()
{
    // 9. Basket pane.
    ignoringErrors([&] {
        const BasketPane q =
            basketPane(PicQueue->width(), PicQueue->height(), lblQueue->height(), picLiveBar->geometry());
        lblQueue->setGeometry(q.lblQueue);
        lvPages->setGeometry(q.lvPages);
        // The toolbar and progress bars overlap the caption label, so they are raised again once
        // it has been placed.
        PicToolBarQueue->raise();
        pbQueue->raise();
        pbAddToBasket->raise();
    });
}

void frmMain::subResizePreviewBox()
{
    // 10. The preview box sized, centred and scrollable.
    ignoringErrors([&] {
        // Needs PicViewImage and the scroll bars at their final size, which is why the preview
        // pane is laid out earlier in the pass.
        ImageBoxPreview box(*ibMain);
        subSetScrollBars(PicViewImage, box, hsbView, vsbView);
    });
    // 11. The preview buttons follow whether an image is shown.
    ignoringErrors([&] {
        // Without an image the box is hidden and the edit, print and save buttons are disabled, so
        // a layout pass is also what brings them in step after the image changes.
        const bool shown = ibMain->ImgHasImage();
        ibMain->setVisible(shown);
        for (QPushButton* b : {CmdPreviewEdit, cmdPreviewPrint, cmdPreviewSave}) {
            b->setEnabled(shown);
            if (shown)
                b->update();
        }
    });
    // 12.
    ignoringErrors([&] { PicViewImage->setVisible(true); });
    // 13. The zoom.
    ignoringErrors([&] {
        const QString z = zoomText(ibMain->ImgZoom());
        // An empty zoom text leaves the panel's previous text standing.
        if (!z.isEmpty())
            sbMain->Panel(QStringLiteral("status"))->setText(z);
    });
}

void frmMain::subResizeTaskPanels()
{
    // 14. The task option panels: the task editor stacks them in their host's own layout.
    ignoringErrors([&] {
        // With a layout in picDialog, moving the panels here would work against it; without one
        // they are all put at the same origin, on top of each other.
        if (picDialog->layout())
            return;
        for (PictureBox* p : {picContrast, picBrightness, picSharpen, picBlur, picFlip, picResize, picRotate, picCrop,
                              picWatermark, picText, picNothing, picCanvas, picFrame, picMask, picShadow, picRedEye})
            p->move(0, 0);
    });
}

void frmMain::tbsBrowse_Click()
{
    ignoringErrors([&] {
        // Tab numbers start at 1; any other value than 1 or 2 leaves the pane as it is.
        if (tbsBrowse->SelectedItem() == 1) {
            picFileSystem->setVisible(true);
            lvEdit->setVisible(false);
            picEditBar->setVisible(false);
            lblBrowse->setText(QStringLiteral("Browse File System"));
        } else if (tbsBrowse->SelectedItem() == 2) {
            picFileSystem->setVisible(false);
            lvEdit->setVisible(true);
            picEditBar->setVisible(true);
            lblBrowse->setText(QStringLiteral("Task Basket"));
        }
    });
}
