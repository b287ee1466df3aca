/*
 * Checks the window's layout arithmetic on plain sizes and rectangles, without creating a window.
 * The tests go from choosing a layout, through the minimum size and the single panes, to the
 * preview, whose place depends on the chosen layout. Expected values are mostly written as sums,
 * so the margins and bars taken off stay readable.
 */
#include "mainwindow/layout/WindowLayout.h"
#include <gtest/gtest.h>

using namespace mainlayout;

TEST(WindowLayout, LayoutToldApartBySplitterPanes)
{
    // (splMain top, splView left, splView right) -> layout; the edit test comes first.
    EXPECT_EQ(detect(true, true, true), Layout::Explorer);
    // With the first two flags set, the third makes no difference.
    EXPECT_EQ(detect(true, true, false), Layout::Explorer);
    EXPECT_EQ(detect(true, false, false), Layout::PreviewWithoutMetadata);
    EXPECT_EQ(detect(false, false, false), Layout::Edit);
    EXPECT_EQ(detect(false, false, true), Layout::Edit);
    // The second flag alone turns this from Edit into Explorer, even with the first one off.
    EXPECT_EQ(detect(false, true, true), Layout::Explorer);
}

TEST(WindowLayout, MinimumSizeSnap)
{
    EXPECT_EQ(minimumOuterSize(), QSize(533, 400));
    EXPECT_EQ(snapToMinimum(QSize(300, 200)), QSize(533, 400));
    // Width and height are raised separately: 300 becomes 533 while 700 stays.
    EXPECT_EQ(snapToMinimum(QSize(300, 700)), QSize(533, 700));
    EXPECT_EQ(snapToMinimum(QSize(900, 399)), QSize(900, 400));
    EXPECT_EQ(snapToMinimum(QSize(534, 400)), QSize(534, 400));
    // A window at the snapped size is not raised again (533 px is just under 8000 twips).
    EXPECT_EQ(snapToMinimum(snapToMinimum(QSize(1, 1))), QSize(533, 400));
}

TEST(WindowLayout, PaneFormulas)
{
    const BrowsePane b = browsePane(300, 500, 26, 24);
    EXPECT_EQ(b.lblBrowse, QRect(0, 0, 300, 26));
    EXPECT_EQ(b.tbsBrowse, QRect(2, 26, 298, 474));
    EXPECT_EQ(b.picFileSystem, QRect(4, 26 + 24 + 5, 298 - 6, 474 - 24 - 8));
    // Starts at 0, 0 because it is placed relative to picFileSystem, whose 292 x 442 it fills.
    EXPECT_EQ(b.ftvBrowse, QRect(0, 0, 292, 442));
    EXPECT_EQ(b.lvEdit, b.picFileSystem);

    const MetadataPane m = metadataPane(250, 400, 26, 22);
    EXPECT_EQ(m.tbsMetadata, QRect(0, 26, 250 - 24 - 2, 374));
    EXPECT_EQ(m.lvExif, QRect(2, 26 + 22 + 4, 224 - 6, 374 - 22 - 8));
    EXPECT_EQ(m.barLeft, 250 - 24);
    EXPECT_EQ(m.lvIPTC, m.lvExif);

    const FolderPane f = folderPane(640, 300, 26);
    EXPECT_EQ(f.lvFolder, QRect(2, 26, 638, 272));

    const BasketPane q = basketPane(640, 300, 26, QRect(0, 26, 28, 274));
    EXPECT_EQ(q.lblQueue, QRect(0, 0, 640, 26));
    // Begins at the right edge of the 28 wide rectangle passed in, which leaves 640 - 28 - 12 =
    // 600.
    EXPECT_EQ(q.lvPages, QRect(28, 28, 640 - 28 - 12, 272));
}

TEST(WindowLayout, PreviewByLayout)
{
    PreviewIn in;
    in.W = 400;
    in.H = 300;
    in.B = 26;
    in.V = 16;
    in.S = 16;
    in.splMain = QSize(1280, 980);
    in.splRight = QSize(1280, 690);
    in.splView = QSize(900, 690);
    in.client = QSize(1280, 980);
    in.ebWidth = 230;

    const PreviewPane e = previewPaneFor(Layout::Explorer, in);
    EXPECT_FALSE(e.setPicView);
    EXPECT_EQ(e.PicViewImage, QRect(1, 27, 400 - 16 - 1, 300 - 26 - 16 - 2));
    // The image covers x 1 to 383, so this starts at 384 with no gap or overlap; hsbView follows
    // below in the same way at y 283.
    EXPECT_EQ(e.vsbView, QRect(1 + 383, 27, 16, 256));
    EXPECT_EQ(e.hsbView, QRect(1, 27 + 256, 383, 16));
    EXPECT_FALSE(e.ebVisible);

    // Without metadata pane the preview takes splView's room, 10 narrower than the pane less the bar.
    const PreviewPane p = previewPaneFor(Layout::PreviewWithoutMetadata, in);
    EXPECT_EQ(p.picView, QRect(0, 0, 900, 690));
    EXPECT_EQ(p.PicViewImage, QRect(0, 26, 900 - 16 - 10, 690 - 26 - 16));
    EXPECT_FALSE(p.ebVisible);

    // Edit view: the preview covers the window above the status bar, the task pane at its right.
    const PreviewPane d = previewPaneFor(Layout::Edit, in);
    EXPECT_TRUE(d.setSplitters);
    EXPECT_EQ(d.splRight, QRect(0, 0, 1280, 980));
    EXPECT_EQ(d.splView, QRect(0, 0, 1280, 690));
    EXPECT_EQ(d.picView, QRect(0, 0, 1280, 980));
    EXPECT_EQ(d.PicViewImage, QRect(0, 26, 1280 - 16 - 230, 980 - 26 - 16));
    EXPECT_EQ(d.eb, QRect(d.vsbView.left() + 16, 26, 230, d.PicViewImage.height()));
    // QRect::right() is left + width - 1, hence the + 1. The sum is 1034 + 16 + 230 = 1280, the
    // full client width.
    EXPECT_EQ(d.eb.right() + 1, 1280);
    EXPECT_TRUE(d.ebVisible);
}

TEST(WindowLayout, ZoomTextRoundsHalfToEvenAndSkipsOverflow)
{
    EXPECT_EQ(zoomText(100), QStringLiteral("100%"));
    // 12.5 and 13.5 both lie halfway and go to the even neighbour, 12 and 14; rounding halves up
    // would give 13 for the first.
    EXPECT_EQ(zoomText(12.5), QStringLiteral("12%"));
    EXPECT_EQ(zoomText(13.5), QStringLiteral("14%"));
    // Rounds down to 32767, the largest signed 16-bit value, and still gives text, whereas 40000
    // gives an empty string.
    EXPECT_EQ(zoomText(32767.4), QStringLiteral("32767%"));
    EXPECT_TRUE(zoomText(40000).isEmpty());
}
