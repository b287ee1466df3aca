#pragma once
// The main window's layout arithmetic, without widgets: which of the three layouts is active, the
// minimum window size, and where each pane's controls go for the pane's size. All values are pixels;
// the minimum size is given in twips. The window applies the rectangles; a test checks them exactly.
#include <QRect>
#include <QSize>

namespace mainlayout {

enum class Layout { Explorer, PreviewWithoutMetadata, Edit };

// Edit view when splView and splMain both lack their left/top pane; otherwise preview without metadata
// pane when splView has neither pane; otherwise explorer view.
Layout detect(bool splMainHasLeftTop, bool splViewHasLeftTop, bool splViewHasRightBottom);

constexpr int kMinimumWidthTwips = 8000;
constexpr int kMinimumHeightTwips = 6000;
// The outer size the window must take: each side below its minimum raised to it (pixels at 15 twips per
// pixel, rounded down, so a window at the minimum is not raised again).
QSize snapToMinimum(QSize outerPixels);
QSize minimumOuterSize();

// Browse pane (W x H inner size, caption height, T the tab row's height).
struct BrowsePane {
    QRect lblBrowse, tbsBrowse, picFileSystem, ftvBrowse, lvEdit;
};
BrowsePane browsePane(int W, int H, int captionHeight, int T);

// Metadata pane. Its command bars stand in a column right of the tab strip, as wide as their buttons,
// whose picture is drawn 5 pixels in over the width less 7: a 16-pixel picture needs 24.
constexpr int kMetadataBarWidth = 24;
struct MetadataPane {
    QRect lblMetadata, tbsMetadata, lvExif, lvIPTC;
    int barLeft = 0;  // left edge of picEXIFBar and picIPTCBar
};
MetadataPane metadataPane(int W, int H, int captionHeight, int T);

// Folder pane: the caption keeps its height and takes the width.
struct FolderPane {
    QRect lblFolder, lvFolder;
};
FolderPane folderPane(int W, int H, int captionHeight);

// Basket pane; lvPages lies right of the live bar.
struct BasketPane {
    QRect lblQueue, lvPages;
};
BasketPane basketPane(int W, int H, int captionHeight, const QRect& picLiveBar);

// Preview pane. W, H: inner size of picView; B the preview toolbar's height, V the vertical scroll bar's
// width, S the horizontal one's height; splMainSize, splRightSize, splViewSize the splitters' sizes,
// client the window's inner size above the status bar, ebWidth the task pane's width.
struct PreviewIn {
    int W = 0, H = 0, B = 0, V = 0, S = 0;
    QSize splMain, splRight, splView, client;
    int ebWidth = 0;
};
struct PreviewPane {
    bool setSplitters = false;  // edit view: splRight and splView cover their parents
    QRect splRight, splView;
    bool setPicView = false;  // edit view and preview without metadata pane place picView themselves
    QRect picView;
    QRect PicViewImage, vsbView, hsbView;
    bool ebVisible = false;
    QRect eb;
};
// In edit view and without metadata pane picView changes size, so W and H are those of the rectangle
// picView gets (the caller measures picView after placing it: pass the new size through previewPane
// twice, or use previewPaneFor, which does).
PreviewPane previewPane(Layout layout, const PreviewIn& in);
// The same, with W and H taken from picView's new rectangle where the layout places picView.
PreviewPane previewPaneFor(Layout layout, PreviewIn in);

// The zoom text of the "status" panel: the zoom rounded half to even, and "%"; empty (leave the text as
// it is) when it does not fit a 16-bit whole number.
QString zoomText(double zoomPercent);
}
