// The preview on real files: best fit and actual size with the zoom text, the panes per file type, the
// status panels, failed reads, the two preview types, previous/next and printing to a PDF file.
#include "platform/filesystem/FileSystemObject.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "mainwindow/preview/PreviewDisplay.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include <QFile>
#include <QImage>
#include <QPrinter>
#include "tests/support/PeerTools.h"
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

namespace {

// Test double for the window around the preview. Panel texts are kept by key, so the last text
// wins; most other notifications are appended to `calls`, which lets a test check their order as
// well. The questions the preview asks are answered from plain fields that a test sets beforehand.
struct Host : PreviewHost {
    QMap<QString, QString> panels;
    QStringList calls;
    // Both panes start attached. Attaching and detaching change the two together, so the answers
    // given later follow what the preview last asked for.
    bool left = true, right = true;
    int exifRows = 0;
    // Filled in by Rig; processPages uses it without a check, so it must be set before a picture
    // is processed.
    ImageBox* box = nullptr;
    void setStatusPanel(const QString& k, const QString& t) override { panels[k] = t; }
    void resize() override { calls << "resize"; }
    // Inverting the pixels in place stands for the real processing: the result is sure to differ
    // from the loaded picture, and imageChanged then tells the box that its pixels are new.
    void processPages() override
    {
        calls << "process";
        box->mutablePixels().invertPixels();
        box->imageChanged();
    }
    void clearMetadataLists() override { calls << "clear"; }
    void readExifInfo(const QString&) override { calls << "exif"; }
    void readIptcInfo(const QString&) override { calls << "iptc"; }
    int exifRowCount() override { return exifRows; }
    void selectMetadataTab(int t) override { calls << QString("tab%1").arg(t); }
    void enableMetadataTabs(bool on) override { calls << (on ? "tabs on" : "tabs off"); }
    bool viewPaneLeftSet() override { return left; }
    bool viewPaneRightSet() override { return right; }
    void attachViewPanes() override
    {
        left = right = true;
        calls << "attach";
    }
    void detachViewPanes() override
    {
        left = right = false;
        calls << "detach";
    }
    void menuChecksChanged() override { calls << "checks"; }
    void setViewButtonCaption(const QString& c) override { calls << "view:" + c; }
    void setTypeButtonCaption(const QString& c) override { calls << "type:" + c; }
};

// The format is given apart from the path, so a file can hold something other than its extension
// says; notreally.tif is made that way.
void writeImage(const QString& path, int w, int h, const char* format)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(10, 120, 200));
    img.save(path, format);
}

// One complete preview with its controls and lists. `pd` is given pointers and references to the
// members above it, so it must stay the last one: members are built in the order declared and
// destroyed in reverse.
struct Rig {
    QWidget viewport;
    // The viewport is its parent and deletes it.
    ImageBox* ib = new ImageBox(&viewport);
    QScrollBar hsb{Qt::Horizontal}, vsb{Qt::Vertical};
    ListView lvFolder, lvPages;
    // The preview writes the path of the shown file here, and an empty string when there is none;
    // most tests read it to learn what is shown.
    QString picTiffTag;
    WindowFlags flags;
    Host host;
    PreviewDisplay pd{PreviewControls{ib, &viewport, &hsb, &vsb, &lvFolder, &lvPages, &picTiffTag}, flags, host};
    Rig()
    {
        // The size has the same proportions as the 400 by 300 test picture, so best fit is exactly
        // one half with no rounding and no empty border.
        viewport.resize(200, 150);
        host.box = ib;
        for (int c = 0; c < 8; ++c)
            lvFolder.AddColumn(QString("c%1").arg(c));
    }
    // The path is both the row's key, by which find gets it back, and its tag. Sub items 1 to 3
    // hold resolution, size and page count, from which the status panels are filled. An empty
    // `res` leaves the resolution for the preview to complete.
    ListItem* add(ListView& lv, const QString& path, const QString& res = {}, const QString& pages = "1")
    {
        ListItem* r = lv.Add(0, path, QFileInfo(path).fileName());
        r->setTag(path);
        r->setSubItem(1, res);
        r->setSubItem(2, "1.00KB");
        r->setSubItem(3, pages);
        return r;
    }
};

}  // namespace

// Each slot builds its own Rig, so shown file, flags and recorded calls start fresh. Only the
// folder with the picture files and the global FileSystem are shared between them.
class tst_PreviewDisplay : public QObject {
    Q_OBJECT
    QString dir;

private Q_SLOTS:
    void initTestCase()
    {
        FileSystem = filesystemobject::create();
        dir = testenv::freshDir("preview");
        writeImage(dir + "/Big.JPG", 400, 300, "JPEG");
        writeImage(dir + "/b.png", 40, 30, "PNG");
        writeImage(dir + "/c.bmp", 40, 30, "BMP");
        writeImage(dir + "/notreally.tif", 50, 20, "PNG");  // the control cannot read it as a TIFF
    }

    void bestFitAndActualSize()
    {
        Rig r;
        ListItem* row = r.add(r.lvFolder, dir + "/Big.JPG", "400 X 300 X 24");
        r.lvFolder.setSelectedItem(row);
        r.pd.subShowItem(row);
        QCOMPARE(r.ib->Tag, dir + "/Big.JPG");
        QCOMPARE(r.picTiffTag, dir + "/Big.JPG");
        QVERIFY(r.ib->ImgFitToView());
        // 400 by 300 halved is 200 by 150, the whole viewport, which is why the scroll bar is
        // disabled below.
        QCOMPARE(r.ib->size(), QSize(200, 150));
        QCOMPARE(r.host.panels["filename"], QString("Big.JPG  1 page(s)"));
        QCOMPARE(r.host.panels["resolution"], QString("400 X 300 X 24     1.00KB"));
        QVERIFY(!r.hsb.isEnabled());

        // Index 1 is actual size and index 0 best fit.
        r.pd.mnuPreviewFit_Click(1);
        QCOMPARE(r.host.panels["status"], QString("100%"));
        QVERIFY(!r.ib->ImgFitToView());
        QCOMPARE(r.ib->size(), QSize(400, 300));
        // The picture is now larger than the viewport both ways, 400 over 200 and 300 over 150, so
        // both bars have something to scroll.
        QVERIFY(r.hsb.isEnabled() && r.vsb.isEnabled());
        QVERIFY(r.host.calls.contains("view:    Actual Size"));
        r.hsb.setValue(30);
        r.pd.hsbView_Change();
        // Scrolling moves the box the opposite way inside the viewport: a bar value of 30 puts its
        // left edge at -30.
        QCOMPARE(r.ib->x(), -30);

        // The text is taken out so that any new write to the panel would be noticed.
        r.host.panels.remove("status");
        r.pd.mnuPreviewFit_Click(1);  // already checked: nothing
        QVERIFY(!r.host.panels.contains("status"));
        r.pd.mnuPreviewFit_Click(0);
        // 200 of 400 pixels is 50%. The bar must also return to 0, or the fitted picture would
        // keep the offset of 30.
        QCOMPARE(r.host.panels["status"], QString("50%"));
        QCOMPARE(r.hsb.value(), 0);

        // The row already shown is not read again.
        r.host.calls.clear();
        r.pd.subShowItem(row);
        QVERIFY(r.host.calls.isEmpty());
    }

    // Only exact halves go to the even neighbour: 12.5 gives 12, where ordinary rounding would
    // give 13, and 13.5 gives 14. 66.67 is no half and simply goes to the nearest number.
    void zoomTextRoundsHalvesToEven()
    {
        QCOMPARE(PreviewDisplay::zoomText(12.5), QString("12%"));
        QCOMPARE(PreviewDisplay::zoomText(13.5), QString("14%"));
        QCOMPARE(PreviewDisplay::zoomText(66.67), QString("67%"));
    }

    void panesByFileType()
    {
        Rig r;
        // Starting with the panes detached makes the JPEG bring them back.
        r.host.left = r.host.right = false;
        r.host.exifRows = 2;
        r.pd.subShowItem(r.add(r.lvFolder, dir + "/Big.JPG", "x"));
        // Only the five calls from "attach" onwards have a fixed order here; what was recorded
        // before them is left open. The two EXIF rows set above lead to "tab1" and the EXIF panel
        // text.
        QCOMPARE(r.host.calls.mid(r.host.calls.indexOf("attach"), 5),
                 (QStringList{"attach", "resize", "exif", "iptc", "tab1"}));
        QVERIFY(r.host.calls.contains("tabs on"));
        QCOMPARE(r.host.panels["metadata"], QString("Metadata - EXIF"));

        r.host.calls.clear();
        r.host.exifRows = 0;
        // The resolution is left empty on purpose, and the row is kept to read the completed value
        // from it.
        ListItem* png = r.add(r.lvFolder, dir + "/b.png", "");
        r.pd.subShowItem(png);
        QVERIFY(r.host.calls.contains("detach"));
        QVERIFY(!r.host.calls.contains("exif") && !r.host.calls.contains("iptc"));
        QCOMPARE(r.host.panels["metadata"], QString("No metadata"));
        // An empty resolution is completed from the loaded image.
        QCOMPARE(png->SubItem(1), QString("40 X 30 X 24"));
        QCOMPARE(r.ib->ImgWidth(), 40);

        r.host.calls.clear();
        r.pd.subShowItem(r.add(r.lvFolder, dir + "/c.bmp"));
        QVERIFY(!r.host.calls.contains("exif"));
        QCOMPARE(r.picTiffTag, dir + "/c.bmp");
    }

    // The file is a 50 by 20 PNG under a TIFF name. The width of 50 shows that its pixels arrived
    // although the first way of reading it fails, and the path is recorded as for any other shown
    // file.
    void unreadableTiffGoesThroughLoadPic()
    {
        Rig r;
        r.pd.subShowItem(r.add(r.lvFolder, dir + "/notreally.tif"));
        QCOMPARE(r.picTiffTag, dir + "/notreally.tif");
        QCOMPARE(r.ib->ImgWidth(), 50);
    }

    // A failed read must leave no trace of the earlier picture: image, both path marks and panel
    // texts are checked. It must also not block later attempts, neither for the file shown before
    // nor for the failed one.
    void failedReadClearsTheShownFile()
    {
        Rig r;
        ListItem* big = r.add(r.lvFolder, dir + "/Big.JPG", "x");
        r.pd.subShowItem(big);
        const QString broken = dir + "/broken.png";
        QFile f(broken);
        f.open(QIODevice::WriteOnly);
        f.write("no picture here");
        f.close();
        // Emptied so that the file name found below was written by the failed read.
        r.host.panels.clear();
        r.pd.subShowItem(r.add(r.lvFolder, broken, "x"));
        QVERIFY(!r.ib->ImgHasImage());
        QCOMPARE(r.picTiffTag, QString());
        QCOMPARE(r.ib->Tag, QString());
        // The panels name the file that could not be shown, not the one shown before.
        QCOMPARE(r.host.panels["filename"], QString("broken.png  cannot be shown"));
        QCOMPARE(r.host.panels["resolution"], QString());
        // The file shown before can be shown again.
        r.pd.subShowItem(big);
        // The row shown before the failure must not count as still shown, or the rule that skips
        // the current row would leave the box empty.
        QCOMPARE(r.picTiffTag, dir + "/Big.JPG");
        QVERIFY(r.ib->ImgHasImage());
        // And so can the broken file once it is readable.
        QFile::remove(broken);
        writeImage(broken, 12, 10, "PNG");
        // The same row is found again by its path and now points to a readable file of width 12.
        r.pd.subShowItem(r.lvFolder.find(broken));
        QCOMPARE(r.ib->ImgWidth(), 12);
    }

    void basketPageRowIsNamedByItsTitle()
    {
        Rig r;
        // A split TIFF page: the row's file is the program's own page file, its title the user's name.
        const QString pageFile = dir + "/doc.tif1_5115.tif";
        writeImage(pageFile, 30, 20, "TIFF");
        // Built by hand because `add` would use the file name as the title, and here title and
        // file name must differ. The page count is left unset, and the panel still says one page.
        ListItem* row = r.lvPages.Add(0, pageFile, QStringLiteral("doc(2)"));
        r.lvPages.AddColumn("File Name");
        row->setTag(pageFile);
        row->setSubItem(1, "30 X 20 X 24");
        row->setSubItem(2, "2.00KB");
        r.pd.subShowItem(row);
        QCOMPARE(r.host.panels["filename"], QString("doc(2)  1 page(s)"));
        QCOMPARE(r.host.panels["resolution"], QString("30 X 20 X 24     2.00KB"));
        // And when its file is gone, the title says which row could not be shown.
        QFile::remove(pageFile);
        // Another file is shown in between, since showing the same row twice in a row is skipped
        // and the missing file would not be noticed.
        r.pd.subShowItem(r.add(r.lvFolder, dir + "/Big.JPG", "x"));
        r.pd.subShowItem(row);
        QCOMPARE(r.host.panels["filename"], QString("doc(2)  cannot be shown"));
    }

    void optimizedAndOriginal()
    {
        Rig r;
        r.pd.subShowItem(r.add(r.lvFolder, dir + "/b.png"));
        // A deep copy, so the in-place inversion cannot reach it.
        const QImage original = r.ib->pixels().copy();
        r.pd.mnuPreviewType_Click(1);
        QVERIFY(r.flags.bOptimizedPreview);
        QVERIFY(r.host.calls.contains("process"));
        QVERIFY(r.ib->pixels() != original);
        r.pd.mnuPreviewType_Click(0);
        QVERIFY(!r.flags.bOptimizedPreview);
        // Two QImages of different formats are never equal, so both sides are brought to one
        // format and only the colours decide.
        QCOMPARE(r.ib->pixels().convertToFormat(QImage::Format_RGB32), original.convertToFormat(QImage::Format_RGB32));
        QVERIFY(r.host.calls.contains("type:     Original"));
        // A file read while "Optimized" is on is replayed at once.
        r.pd.mnuPreviewType_Click(1);
        // Cleared so that the "process" found below belongs to reading the new file and not to the
        // click.
        r.host.calls.clear();
        r.pd.subShowItem(r.add(r.lvFolder, dir + "/c.bmp"));
        QVERIFY(r.host.calls.contains("process"));
    }

    // Stepping moves the selection and shows the row it lands on. At either end it does nothing:
    // it neither wraps round nor reads the current file again.
    void previousAndNextStopAtTheEnds()
    {
        Rig r;
        ListItem* a = r.add(r.lvFolder, dir + "/Big.JPG", "x");
        r.add(r.lvFolder, dir + "/b.png", "x");
        ListItem* c = r.add(r.lvFolder, dir + "/c.bmp", "x");
        r.lvFolder.setSelectedItem(a);
        r.pd.cmdPreviewPrevious_Click();
        QCOMPARE(r.picTiffTag, QString());  // first row: nothing
        r.pd.cmdPreviewNext_Click();
        QCOMPARE(r.picTiffTag, dir + "/b.png");
        // Rows count from 1, so the second row has index 2. The single selected row shows that the
        // old selection was replaced, not extended.
        QCOMPARE(r.lvFolder.SelectedItem()->Index(), 2);
        QCOMPARE(r.lvFolder.SelectedCount(), 1);
        r.pd.cmdPreviewNext_Click();
        QCOMPARE(r.lvFolder.SelectedItem(), c);
        r.pd.cmdPreviewNext_Click();  // last row: nothing
        QCOMPARE(r.picTiffTag, dir + "/c.bmp");
        r.pd.cmdPreviewPrevious_Click();
        QCOMPARE(r.picTiffTag, dir + "/b.png");

        // The basket list when it had the focus last; one row never steps.
        r.flags.strActiveList = "lvPages";
        ListItem* only = r.add(r.lvPages, dir + "/Big.JPG", "x");
        r.lvPages.setSelectedItem(only);
        r.pd.cmdPreviewNext_Click();
        r.pd.cmdPreviewPrevious_Click();
        QCOMPARE(r.picTiffTag, dir + "/b.png");
    }

    void printsTheShownImage()
    {
        Rig r;
        r.pd.cmdPreviewPrint_Click();  // nothing shown: nothing happens
        ScriptedInteraction answers;
        const QString pdf = dir + "/printed.pdf";
        answers.modalHandlers.push_back([](QDialog&) { return int(QDialog::Accepted); });
        r.pd.subShowItem(r.add(r.lvFolder, dir + "/b.png"));
        // Printing into a PDF file needs no printer, and the result can be inspected afterwards.
        // It is set before the command runs because that is when the printer is used.
        r.ib->printer().setOutputFormat(QPrinter::PdfFormat);
        r.ib->printer().setOutputFileName(pdf);
        r.pd.cmdPreviewPrint_Click();
        // One print of a shown picture opens exactly one dialog, which the handler above accepts.
        QCOMPARE(answers.modalTitles.size(), 1);
        const peer::Result info = peer::run(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.exitCode >= 0);
        const QByteArray out = info.stdOut;
        // pdfinfo pads its values with spaces, hence the " +"; the line end after the 1 keeps 10
        // or more pages from matching.
        QVERIFY2(QString::fromLatin1(out).contains(QRegularExpression("Pages: +1\\n")), out.constData());
    }
};

VT_QTEST_MAIN(tst_PreviewDisplay)
#include "PreviewDisplay_test.moc"
