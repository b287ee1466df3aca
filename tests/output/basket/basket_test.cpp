// The basket's intake (add command and drop) and its list routines (move, removal, sort), on real files.
#include "output/basket/BasketEntry.h"
#include "output/basket/BasketIntake.h"
#include "output/basket/BasketList.h"
#include "foundation/files/FileHelpers.h"
#include "platform/imagebox/control/ImageCore.h"
#include "platform/listview/ListView.h"
#include "platform/statusbar/StatusBar.h"
#include "tests/support/TestEnv.h"
#include "output/basket/TiffPageSplit.h"
#include "core/VbError.h"
#include "tests/output/basket/basket_fixture.h"
#include <QDir>
#include <QProgressBar>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace basketfixture;

namespace {

// Adds what the intake tests need to the shared window: a ready-made argument and ways to read the
// result. The intake points into this object, so the Window has to outlive it.
struct Window : IntakeWindow {
    using IntakeWindow::IntakeWindow;
    // Builds a new BasketIntake on each call, so a test can run the command twice on the same
    // lists. With drop set, relayout counts its calls in relayouts; for the add command it stays
    // as BasketIntake constructs it.
    BasketIntake intake(bool drop = false)
    {
        BasketIntake in;
        in.fileList = &lvFolder;
        in.fileThumbs = &ilFolder;
        in.basket = &lvPages;
        in.basketThumbs = &ilPages;
        in.progress = &bar;
        in.status = &sb;
        in.workImage = &ibMain;
        in.listedFolder = folder;
        if (drop)
            in.relayout = [this] { ++relayouts; };
        return in;
    }
    QString panel(const char* key) const { return sb.Panel(QString::fromLatin1(key))->Text(); }
    QStringList titles() const
    {
        QStringList t;
        for (int i = 1; i <= lvPages.Count(); ++i)
            t << lvPages.Item(i)->Text();
        return t;
    }
    int relayouts = 0;
};

// The fixture folder of the issue: a JPEG, a PNG with a capital letter, a 3-page TIFF, a corrupt file.
void fillFixture(Window& w)
{
    solid(80, 60, Qt::red).save(w.file("a.jpg"));
    solid(30, 70, Qt::blue).save(w.file("Holiday.png"));
    writeMultipageTiff(w.file("doc.tif"), {QSize(40, 30), QSize(50, 20), QSize(60, 45)},
                       {Qt::red, Qt::green, Qt::blue});
    // The first two bytes are the JPEG start marker and plain words follow, so the file begins
    // like a JPEG but holds no picture.
    writeBytes(w.file("broken.jpg"), QByteArray("\xFF\xD8 not really a jpeg", 20));
    addFileRow(w.lvFolder, w.file("a.jpg"), QStringLiteral("80 X 60 X 24"), 1);
    // With the resolution left blank, the intake has to take it from the picture; 30 X 70 must
    // then appear in this list as well as in the basket.
    addFileRow(w.lvFolder, w.file("Holiday.png"), QString(), 1);
    addFileRow(w.lvFolder, w.file("doc.tif"), QStringLiteral("40 X 30 X 24"), 3);
    addFileRow(w.lvFolder, w.file("broken.jpg"), QStringLiteral("0 X 0"), 1);
    w.lvFolder.selectAll();
}

}

TEST(BasketIntake, AddsOneRowPerFileAndPageWithThumbnailsAndPageFiles)
{
    Window w("intake");
    fillFixture(w);
    w.lvPages.Add(0, QStringLiteral("/old/row.jpg"), QStringLiteral("old"))->setSelected(true);
    subAddSelectedFilesToBasket(w.intake());

    // One old row, two single pictures and three pages make six. Titles lose the extension, pages
    // get their number appended, and broken.jpg leaves no row.
    ASSERT_EQ(w.titles(), (QStringList{"old", "a", "Holiday", "doc1", "doc2", "doc3"}));
    EXPECT_EQ(w.panel("queue"), QStringLiteral("6 file(s) in basket"));
    EXPECT_EQ(w.panel("folder"), w.folder);
    EXPECT_TRUE(w.bar.isHidden());
    EXPECT_EQ(w.lvPages.SelectedCount(), 0);

    // Exact paths: the capital letter stays, and the file's resolution was filled in on both lists.
    ListItem* png = w.lvPages.Item(3);
    EXPECT_EQ(png->Key(), w.file("Holiday.png"));
    EXPECT_EQ(png->Tag(), w.file("Holiday.png"));
    EXPECT_EQ(png->SmallIcon(), w.file("Holiday.png"));
    EXPECT_EQ(png->SubItem(basketcol::Resolution), QStringLiteral("30 X 70"));
    EXPECT_EQ(w.lvFolder.Item(2)->SubItem(1), QStringLiteral("30 X 70"));
    // a.jpg was listed with a resolution, and that text is carried over with its X 24 instead of
    // being worked out again.
    EXPECT_EQ(w.lvPages.Item(2)->SubItem(basketcol::Resolution), QStringLiteral("80 X 60 X 24"));
    EXPECT_EQ(w.lvPages.Item(2)->SubItem(basketcol::Source), w.file("a.jpg"));

    ASSERT_EQ(TempPageFiles.size(), 3);
    const QSize pageSizes[] = {{40, 30}, {50, 20}, {60, 45}};
    for (int p = 1; p <= 3; ++p) {
        // Rows 1 to 3 are old, a and Holiday, so page p stands in row 3 + p: page 1 in row 4, page
        // 3 in row 6.
        ListItem* row = w.lvPages.Item(3 + p);
        const QString pageFile = row->Tag();
        SCOPED_TRACE(pageFile.toStdString());
        EXPECT_EQ(pageFile, TempPageFiles[p - 1]);
        // The add command names a page file after the full file name and the page, so page 2
        // starts with doc.tif2_. After a drop the names start with the bare stem, as in doc1_.
        EXPECT_TRUE(pageFile.startsWith(fncSystemTempPath() + QStringLiteral("doc.tif%1_").arg(p)));
        EXPECT_TRUE(pageFile.endsWith(QStringLiteral(".tif")));
        EXPECT_EQ(row->Key(), pageFile);
        EXPECT_EQ(row->SubItem(basketcol::Source), w.file("doc.tif"));
        EXPECT_EQ(row->SubItem(basketcol::Resolution),
                  basketResolutionText(pageSizes[p - 1].width(), pageSizes[p - 1].height()));
        EXPECT_TRUE(row->SubItem(basketcol::Size).endsWith(QStringLiteral("bytes")));
        QString info;
        EXPECT_EQ(tiffinfo(pageFile, &info), 0);
        EXPECT_TRUE(info.contains(QStringLiteral("Image Width: %1").arg(pageSizes[p - 1].width())));
        EXPECT_TRUE(info.contains(QStringLiteral("LZW"))) << "page data copied, not re-encoded";
        EXPECT_EQ(pagefiles::tiffPageCount(pageFile), 1);
    }
    // Every new row has its own thumbnail of the basket size; the corrupt file made no row.
    for (int i = 2; i <= w.lvPages.Count(); ++i) {
        // Counting starts at 2 because the old row was added without a picture.
        const QPixmap pic = w.ilPages.Picture(w.lvPages.Item(i)->SmallIcon());
        EXPECT_EQ(pic.size(), QSize(55, 40)) << i;
    }
    EXPECT_EQ(w.ilPages.Picture(w.lvPages.Item(5)->Key()).toImage().pixelColor(27, 20), QColor(Qt::green));
    EXPECT_EQ(w.lvPages.SmallIcons(), &w.ilPages);
    // The work image keeps the last page.
    EXPECT_EQ(w.ibMain.ImgWidth(), 60);
}

// A whole file is known by its path, so the second run adds no row for a.jpg or Holiday.png. Page
// rows are keyed by their page file, and a new split makes new files, so doc.tif brings three more
// rows: 5 + 3 = 8.
TEST(BasketIntake, SameFileOnceButMultipageSplitAgain)
{
    Window w("twice");
    fillFixture(w);
    subAddSelectedFilesToBasket(w.intake());
    // No new selection is made here: the second call relies on the file rows still being selected
    // after the first.
    subAddSelectedFilesToBasket(w.intake());
    EXPECT_EQ(w.titles(), (QStringList{"a", "Holiday", "doc1", "doc2", "doc3", "doc1", "doc2", "doc3"}));
    EXPECT_EQ(TempPageFiles.size(), 6);
    // removeDuplicates returns how many entries it dropped, so 0 means that the six page file
    // names all differ.
    EXPECT_EQ(TempPageFiles.removeDuplicates(), 0);
}

// Needs a file system that tells case apart; otherwise the second save would replace x.png.
TEST(BasketIntake, FilesDifferingOnlyByCaseAreTwoRows)
{
    Window w("case");
    solid(20, 20, Qt::red).save(w.file("x.png"));
    solid(20, 20, Qt::blue).save(w.file("X.png"));
    addFileRow(w.lvFolder, w.file("x.png"), QStringLiteral("20 X 20"), 1);
    addFileRow(w.lvFolder, w.file("X.png"), QStringLiteral("20 X 20"), 1);
    w.lvFolder.selectAll();
    subAddSelectedFilesToBasket(w.intake());
    ASSERT_EQ(w.lvPages.Count(), 2);
    EXPECT_EQ(w.ilPages.Picture(w.file("X.png")).toImage().pixelColor(10, 10), QColor(Qt::blue));
}

TEST(BasketIntake, ThumbnailViewTakesTheFileListsPicture)
{
    Window w("thumbview");
    solid(20, 20, Qt::red).save(w.file("a.png"));
    addFileRow(w.lvFolder, w.file("a.png"), QStringLiteral("20 X 20"), 1)->setSelected(true);
    // The file on disk is red and the file list's picture magenta, so the colour found in the
    // basket tells which of the two was used.
    w.ilFolder.Add(w.file("a.png"), QPixmap::fromImage(solid(55, 40, Qt::magenta)));
    subAddSelectedFilesToBasket(w.intake());
    ASSERT_EQ(w.lvPages.Count(), 1);
    EXPECT_EQ(w.ilPages.Picture(w.file("a.png")).toImage().pixelColor(5, 5), QColor(Qt::magenta));
}

TEST(BasketIntake, NothingSelectedStillSetsPanelsAndDeselects)
{
    Window w("none");
    fillFixture(w);
    w.lvFolder.clearSelection();
    // Text put in beforehand, so the check below shows that the command writes the panel even with
    // no file selected.
    w.sb.Panel(QStringLiteral("folder"))->setText(QStringLiteral("x"));
    subAddSelectedFilesToBasket(w.intake());
    EXPECT_EQ(w.lvPages.Count(), 0);
    EXPECT_EQ(w.panel("folder"), w.folder);
    EXPECT_EQ(w.panel("queue"), QStringLiteral("0 file(s) in basket"));
}

TEST(BasketDrop, TakesSelectedRowsTitlesPagesInBracketsAndSelectsNewRows)
{
    Window w("drop");
    fillFixture(w);
    // Gives the list a current row before everything is selected. The next test has neither a
    // current row nor a selection, and there the drop adds nothing.
    w.lvFolder.setSelectedItem(w.lvFolder.Item(3));
    w.lvFolder.selectAll();
    w.lvPages.Add(0, QStringLiteral("/old/row.jpg"), QStringLiteral("old"))->setSelected(true);
    subDragFilesToNewControl_OwnImageList(w.intake(true));

    EXPECT_EQ(w.titles(), (QStringList{"old", "a", "Holiday", "doc(1)", "doc(2)", "doc(3)"}));
    QStringList selected;
    for (ListItem* r : w.lvPages.SelectedItems())
        selected << r->Text();
    // The old row stays selected and the new single files become selected, but of the three pages
    // just the last one does.
    EXPECT_EQ(selected, (QStringList{"old", "a", "Holiday", "doc(3)"}));
    EXPECT_EQ(w.panel("folder"), QString());
    // Five rows are new but relayout runs three times, so it is not called per row.
    EXPECT_EQ(w.relayouts, 3);
    ASSERT_EQ(TempPageFiles.size(), 3);
    EXPECT_TRUE(TempPageFiles[0].startsWith(fncSystemTempPath() + QStringLiteral("doc1_")));
    EXPECT_EQ(tiffinfo(TempPageFiles[2]), 0);
    EXPECT_EQ(w.lvPages.Item(6)->SubItem(basketcol::Resolution), QStringLiteral("60 X 45"));
}

TEST(BasketDrop, NoCurrentFileRowAddsNothing)
{
    Window w("dropnone");
    fillFixture(w);
    w.lvFolder.setSelectedItem(nullptr);
    w.lvFolder.clearSelection();
    subDragFilesToNewControl_OwnImageList(w.intake(true));
    EXPECT_EQ(w.lvPages.Count(), 0);
}

TEST(PageFiles, ATakenNameDrawsAnotherNumber)
{
    testenv::freshDir("pagefiles");
    // Fill every name of one stem but one: the creation must find the free one, never reuse a taken one.
    const QString folder = fncSystemTempPath();
    // Takes the numbers 0 to 9998 except 4321. A name is made of stem, page, underscore and
    // number, so page 1 of busy can still become busy1_4321.tif.
    for (int n = 0; n < 9999; ++n)
        if (n != 4321)
            writeBytes(folder + QStringLiteral("busy1_%1.tif").arg(n), "x");
    EXPECT_EQ(pagefiles::createPageFile(QStringLiteral("busy"), 1), folder + QStringLiteral("busy1_4321.tif"));
    // The call above created the file with the last free number, so the creation now has to give
    // up with an error instead of overwriting one.
    EXPECT_THROW(pagefiles::createPageFile(QStringLiteral("busy"), 1), VbError);
    // This loop takes in 4321 too, because that file exists by now. Left behind, it would make the
    // next run find no free name.
    for (int n = 0; n < 9999; ++n)
        QFile::remove(folder + QStringLiteral("busy1_%1.tif").arg(n));
}

// ---- list routines

namespace {
// A shown list with one row per letter of names, so that an order can be written as a string such
// as ADEBC. A row's values derive from its letter, which reveals anything that lands in the wrong
// row. thumbs is declared before list and is therefore destroyed after it.
struct Rows {
    ImageList thumbs{QSize(16, 16)};
    ListView list;
    explicit Rows(const QString& names)
    {
        for (const char* c : {"File Name", "Resolution", "Size", "Type", "Path"})
            list.AddColumn(QString::fromLatin1(c));
        list.setSmallIcons(&thumbs);
        // Hues go 0, 50, 100 and so on and must stay below 360, so names can hold at most eight
        // letters.
        int hue = 0;
        for (QChar c : names) {
            const QString path = QStringLiteral("/p/") + c;
            thumbs.Add(path, QPixmap::fromImage(solid(16, 16, QColor::fromHsv(hue, 255, 255))));
            colourOf[path] = QColor::fromHsv(hue, 255, 255);
            hue += 50;
            ListItem* r = list.Add(0, path, QString(c), {}, path);
            r->setTag(path);
            for (int i = 1; i <= 4; ++i)
                r->setSubItem(i, QString(c) + QString::number(i));
            r->setSubItem(basketcol::Description, QStringLiteral("desc ") + c);
        }
        list.resize(400, 400);
        list.show();
    }
    QString order() const
    {
        QString s;
        for (int i = 1; i <= list.Count(); ++i)
            s += list.Item(i)->Text();
        return s;
    }
    // The letters must exist in the list, since the items found are used unchecked. The current
    // row is set first, so whatever that does to the selection, the named rows end up selected.
    void select(const QString& names, QChar current)
    {
        list.clearSelection();
        list.setSelectedItem(list.Item(QStringLiteral("/p/") + current));
        for (QChar c : names)
            list.Item(QStringLiteral("/p/") + c)->setSelected(true);
    }
    QPoint pointOf(QChar c) const
    {
        // Index() counts from 1 and the model from 0. visualRect answers in viewport coordinates,
        // while the move is given a point of the list, hence the mapping.
        const QModelIndex i = list.model()->index(list.Item(QStringLiteral("/p/") + c)->Index() - 1, 0);
        return list.reportView()->viewport()->mapTo(&list, list.reportView()->visualRect(i).center());
    }
    QHash<QString, QColor> colourOf;
};
}

TEST(BasketList, MoveExamples)
{
    struct Case {
        const char* target;  // "" = the empty area below the last row
        const char* expected;
    };
    // B and C are dragged. Dropped on E, which lies below them, they land after it: ADEBC. Dropped
    // on A, above them, they land before it: BCADE. A drop on one of the dragged rows or on the
    // empty area changes nothing.
    const Case cases[] = {{"E", "ADEBC"}, {"A", "BCADE"}, {"B", "ABCDE"}, {"C", "ABCDE"}, {"", "ABCDE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Rows r(QStringLiteral("ABCDE"));
        r.select(QStringLiteral("BC"), u'C');
        // An empty target starts with the closing zero, which selects a point near the lower edge
        // of the 400 pixel high list.
        const QPoint at = *c.target ? r.pointOf(QChar::fromLatin1(c.target[0])) : QPoint(5, 390);
        // Set beforehand so that the null check below shows the move clearing it, also where the
        // order stays the same.
        r.list.setDropHighlight(r.list.Item(1));
        subMoveDraggedItems(r.list, at, r.list.ColumnCount() - 1);
        EXPECT_EQ(r.order(), QString::fromLatin1(c.expected));
        EXPECT_EQ(r.list.DropHighlight(), nullptr);
        if (!*c.target)
            continue;
        for (int i = 1; i <= r.list.Count(); ++i) {
            const ListItem* row = r.list.Item(i);
            const QString name = row->Text();
            EXPECT_EQ(row->Key(), row->Tag());
            EXPECT_EQ(row->Tag(), QStringLiteral("/p/") + name);
            EXPECT_EQ(row->SmallIcon(), row->Tag());
            EXPECT_EQ(row->SubItem(4), name + u'4');
            EXPECT_EQ(row->SubItem(basketcol::Description), QStringLiteral("desc ") + name) << "kept by the move";
            EXPECT_EQ(row->Selected(), name == u'B' || name == u'C');
        }
    }
}

TEST(BasketList, RemovalKeepsEachThumbnailWithItsRow)
{
    struct Case {
        const char* selected;
        const char* remaining;
    };
    const Case cases[] = {{"BD", "ACE"}, {"A", "BCDE"}, {"ABCDE", ""}, {"", "ABCDE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        Rows r(QStringLiteral("ABCDE"));
        r.list.clearSelection();
        for (const char* p = c.selected; *p; ++p)
            r.list.Item(QStringLiteral("/p/") + QChar::fromLatin1(*p))->setSelected(true);
        subDeleteSelectedItems(r.list, &r.thumbs);
        EXPECT_EQ(r.order(), QString::fromLatin1(c.remaining));
        // The pictures of removed rows go as well: without B and D, three rows and three pictures
        // are left.
        EXPECT_EQ(r.thumbs.Count(), r.list.Count());
        EXPECT_EQ(r.list.SmallIcons(), &r.thumbs);
        for (int i = 1; i <= r.list.Count(); ++i) {
            const ListItem* row = r.list.Item(i);
            // The colour is found through Tag and the picture through SmallIcon, so a picture that
            // slipped to a neighbouring row shows as another hue.
            EXPECT_EQ(r.thumbs.Picture(row->SmallIcon()).toImage().pixel(8, 8), r.colourOf[row->Tag()].rgb());
        }
    }
}

TEST(BasketList, SortTogglesAndStaysSorted)
{
    Rows r(QStringLiteral("CAEBD"));
    subSortListViewByColumn(r.list, 1);  // first click on the sort column: descending
    EXPECT_EQ(r.order(), QStringLiteral("EDCBA"));
    subSortListViewByColumn(r.list, 1);
    EXPECT_EQ(r.order(), QStringLiteral("ABCDE"));
    subSortListViewByColumn(r.list, 1);
    EXPECT_EQ(r.order(), QStringLiteral("EDCBA"));
    subSortListViewByColumn(r.list, 2);  // another column: ascending by it
    // The column argument counts from 1 and SortKey from 0, so column 2 gives key 1.
    EXPECT_EQ(r.list.SortKey(), 1);
    EXPECT_EQ(r.list.SortOrder(), lvw::lvwAscending);
    EXPECT_EQ(r.order(), QStringLiteral("ABCDE"));
    subSortListViewByColumn(r.list, 1);
    subSortListViewByColumn(r.list, 1);  // descending by title
    // A row added later takes its sorted place.
    r.list.Add(0, QStringLiteral("/p/Z2"), QStringLiteral("C2"));
    // In descending order C2 comes before C: E, D, C2, C, B, A, which makes the new row the third.
    EXPECT_EQ(r.list.Item(3)->Text(), QStringLiteral("C2"));
}

TEST(PageFiles, PageCopiedWithItsOwnCompressionAndPixels)
{
    const QString dir = testenv::freshDir("pagecopy");
    writeMultipageTiff(dir + QStringLiteral("/src.tif"), {QSize(40, 30), QSize(64, 48), QSize(20, 10)},
                       {Qt::red, QColor(10, 200, 30), Qt::blue});
    struct Case {
        QStringList tiffcpArgs;
        const char* scheme;  // as tiffinfo names it
    };
    // The arguments vary the layout as well as the scheme: a predictor for LZW, strips of 16 rows,
    // big-endian byte order, and tiles.
    const Case cases[] = {{{"-c", "lzw:2"}, "LZW"},
                          {{"-c", "zip"}, "AdobeDeflate"},
                          {{"-c", "jpeg", "-r", "16"}, "JPEG"},
                          {{"-c", "packbits", "-B"}, "PackBits"},
                          {{"-c", "none", "-t"}, "None"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        const QString src = dir + QStringLiteral("/in_%1.tif").arg(QLatin1String(c.scheme));
        ASSERT_EQ(QProcess::execute(QStringLiteral("tiffcp"), c.tiffcpArgs + QStringList{dir + "/src.tif", src}), 0);
        const QString out = pagefiles::createPageFile(QStringLiteral("copy"), 2);
        pagefiles::copyTiffPage(src, 2, out);
        QString info, srcInfo;
        ASSERT_EQ(tiffinfo(out, &info), 0) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("Compression Scheme: %1").arg(QLatin1String(c.scheme))))
            << info.toStdString();
        EXPECT_EQ(pagefiles::tiffPageCount(out), 1);
        ImageCore a, b;
        a.ImgPageIndex = 2;
        a.ImgLoadFile(src);
        b.ImgLoadFile(out);
        ASSERT_EQ(b.ImgPicture().size(), QSize(64, 48));
        // The copy is compared with the compressed input and not with src.tif, because JPEG loses
        // detail on the way there. Converting both to one format leaves just the pixels to differ.
        EXPECT_EQ(a.ImgPicture().convertToFormat(QImage::Format_RGB32),
                  b.ImgPicture().convertToFormat(QImage::Format_RGB32));
    }
    EXPECT_THROW(pagefiles::copyTiffPage(dir + "/src.tif", 4, pagefiles::createPageFile("x", 4)), VbError);
    EXPECT_THROW(pagefiles::copyTiffPage(dir + "/missing.tif", 1, pagefiles::createPageFile("x", 1)), VbError);
}
