/*
 * Drives the real main window through ScriptedInteraction, which answers menus and records
 * dialogs, and checks start-up, layouts, stored settings, command wiring and shutdown. A test that
 * needs settings writes the ini file before it constructs frmMain, since the window reads it
 * during construction, and reads the file back after close(), which writes it. The ini file,
 * ErrorInfo, TempPageFiles, bCancelProcess and FileSystem are shared by the whole process, so
 * init() removes the file and sets FileSystem up again before each slot. RecordingMain replaces
 * the commands by log entries, so that the wiring can be tested without running them.
 */
#include "foundation/errors/ErrorReport.h"
#include "foundation/files/FileHelpers.h"
#include "core/Globals.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "core/LongOperation.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "tests/support/ScriptedInteraction.h"
#include "foundation/settings/Settings.h"
#include "controls/splitter/Splitter.h"
#include "platform/statusbar/StatusBar.h"
#include "foundation/startup/Startup.h"
#include "tests/support/TestEnv.h"
#include "foundation/forms/frmDummy.h"
#include "foundation/forms/frmFrameDummy.h"
#include "mainwindow/shell/frmMain.h"
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

namespace {
QString iniPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Korvane Imaging/Velmora Tessivo Free.ini");
}

// Replaces the whole settings file rather than adding to it. Keys that are not passed in are
// therefore absent, and the window uses its first-start values for them.
void storeSettings(const QList<QPair<QString, QString>>& values)
{
    QFile::remove(iniPath());
    QSettings s(iniPath(), QSettings::IniFormat);
    for (const auto& v : values)
        s.setValue(v.first, v.second);
    // Writes the values out at once instead of leaving that to the destructor; the window opens
    // the same path with its own reader, so they must be on disk before it is constructed.
    s.sync();
}

// Gives the last reported error as "routine line n: text". Tests that expect no dialog pass it as
// the failure message, so an unexpected error report names its source.
QString lastReport()
{
    return ErrorInfo.RoutineName + QStringLiteral(" line ") + QString::number(ErrorInfo.ErrorLineNumber)
           + QStringLiteral(": ") + ErrorInfo.ErrorText;
}

// Opens the file afresh for every key, so it shows what the last close wrote. A missing key gives
// an empty string and cannot be told from a stored empty value.
QString stored(const QString& key) { return QSettings(iniPath(), QSettings::IniFormat).value(key).toString(); }

// A window whose entry points record that they were reached, in order.
class RecordingMain : public frmMain {
public:
    // Entries are a method name, with its argument in brackets where it has one, in the order of
    // the calls. The overrides below replace the real command, except subClearSelection, which
    // also runs it. While the frmMain constructor runs, virtual calls still reach the base
    // versions, so start-up leaves nothing in this list.
    QStringList calls;
    void subGenerateDocument(int16_t i) override { calls << QStringLiteral("subGenerateDocument(%1)").arg(i); }
    void cmdPages_Click(int16_t i) override { calls << QStringLiteral("cmdPages_Click(%1)").arg(i); }
    void cmdEXIFBar_Click(int16_t i) override { calls << QStringLiteral("cmdEXIFBar_Click(%1)").arg(i); }
    void cmdIPTCBar_Click(int16_t i) override { calls << QStringLiteral("cmdIPTCBar_Click(%1)").arg(i); }
    void cmdEditBar_Click(int16_t i) override { calls << QStringLiteral("cmdEditBar_Click(%1)").arg(i); }
    void cmdEditPreview_Click(int16_t i) override { calls << QStringLiteral("cmdEditPreview_Click(%1)").arg(i); }
    void CmdPreviewEdit_Click() override { calls << QStringLiteral("CmdPreviewEdit_Click"); }
    void cmdPreviewPrevious_Click() override { calls << QStringLiteral("cmdPreviewPrevious_Click"); }
    void cmdPreviewNext_Click() override { calls << QStringLiteral("cmdPreviewNext_Click"); }
    void cmdPreviewPrint_Click() override { calls << QStringLiteral("cmdPreviewPrint_Click"); }
    void mnuPreviewFit_Click(int i) override { calls << QStringLiteral("mnuPreviewFit_Click(%1)").arg(i); }
    void mnuPreviewType_Click(int i) override { calls << QStringLiteral("mnuPreviewType_Click(%1)").arg(i); }
    void mnuContextFolder_Click() override { calls << QStringLiteral("mnuContextFolder_Click"); }
    void mnuContext_Click(int i) override { calls << QStringLiteral("mnuContext_Click(%1)").arg(i); }
    void mnuSaveAs_Click(int i) override { calls << QStringLiteral("mnuSaveAs_Click(%1)").arg(i); }
    void cmdAddToQueue_Click() override { calls << QStringLiteral("cmdAddToQueue_Click"); }
    void cmdThumbnailFolder_Click() override { calls << QStringLiteral("cmdThumbnailFolder_Click"); }
    void cmdDetailFolder_Click() override { calls << QStringLiteral("cmdDetailFolder_Click"); }
    void cmdBatchPrint_Click() override { calls << QStringLiteral("cmdBatchPrint_Click"); }
    void cmdsaveAppend_Click() override { calls << QStringLiteral("cmdsaveAppend_Click"); }
    void subClearSelection() override
    {
        // Logged first and then really carried out, because the Preview menu test also checks that
        // the selection state has gone back to 0.
        calls << QStringLiteral("subClearSelection");
        frmMain::subClearSelection();
    }
    void subSavePreviewAsDocument() override { calls << QStringLiteral("subSavePreviewAsDocument"); }
    void subShowSettings() override { calls << QStringLiteral("subShowSettings"); }
    void subShowCapture() override { calls << QStringLiteral("subShowCapture"); }
    void subShowTwain() override { calls << QStringLiteral("subShowTwain"); }
    void subShowGreetingDemo() override { calls << QStringLiteral("subShowGreetingDemo"); }
    void subShowScreensaverDemo(int16_t t) override { calls << QStringLiteral("subShowScreensaverDemo(%1)").arg(t); }
    // Hands over the log and empties it, so each group of clicks is compared on its own and
    // nothing left over from one group reaches the next.
    QStringList take()
    {
        QStringList c = calls;
        calls.clear();
        return c;
    }
};

// Whether the widget lies wholly inside its parent (nothing cut off).
bool inside(const QWidget* w) { return QRect(QPoint(0, 0), w->parentWidget()->size()).contains(w->geometry()); }

// A gradient: red grows from left to right and green from top to bottom, with blue fixed at 128.
// The integer division keeps both in range; at a width of 900 the last column gets 899 * 255 / 900
// = 254.
QImage testPicture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 128));
    return img;
}

// Resizes before showing, then waits for the exposure and delivers the pending events, so that
// geometry read afterwards belongs to the requested size.
void showAt(QWidget& w, QSize size)
{
    w.resize(size);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
}
}

class tst_mainwindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        subFormInitialize();  // the error handler and FileSystem, as the program's start does
        subInitErrorReporting();
    }
    void init()
    {
        // No file means a first start. A slot that wants stored values calls storeSettings itself.
        QFile::remove(iniPath());
        subSetupFS();  // each window's shutdown releases it, as the program's one shutdown does
    }

    // The window is constructed but not shown here, so everything checked is already in place when
    // the constructor returns.
    void firstStartDefaultsAndComposition()
    {
        ScriptedInteraction seam;
        frmMain w;
        // A good start reads the settings once. A second read happens only in the recovery cases
        // tested further down.
        QCOMPARE(w.settingsReadCount(), 1);
        QCOMPARE(w.splMain->SplitterPosition(), 70);
        QCOMPARE(w.splRight->SplitterPosition(), 30);
        QCOMPARE(w.splLeft->SplitterPosition(), 50);
        QCOMPARE(w.splView->SplitterPosition(), 50);
        // The position in the menu array is also the stored number: viewType 1 is Optimized and
        // fit 0 is Best Fit, as the round-trip test shows with the values swapped.
        QVERIFY(w.mnuPreviewType[1]->isChecked());
        QVERIFY(w.flags.bOptimizedPreview);
        QVERIFY(w.cmdPreviewType->text().startsWith(QStringLiteral("    Optimized")));
        QVERIFY(w.mnuPreviewFit[0]->isChecked());
        QVERIFY(w.cmdPreviewView->text().startsWith(QStringLiteral("  Best Fit")));
        QCOMPARE(w.sbMain->Panel(QStringLiteral("queue"))->Text(), QStringLiteral("No files in basket"));
        // Seven panels, addressed by key or by a number that starts at 1. Entry i of the array
        // below is therefore panel i + 1, and panel 4 is "queue".
        QCOMPARE(w.sbMain->Count(), 7);
        const char* keys[] = {"filename", "pages", "resolution", "queue", "metadata", "folder", "status"};
        for (int i = 0; i < 7; ++i)
            QCOMPARE(w.sbMain->Panel(i + 1)->Key(), QString::fromLatin1(keys[i]));
        QCOMPARE(w.sbMain->Panel(1)->Text(), QStringLiteral("No file selected"));
        QVERIFY(!w.sbMain->Panel(4)->Picture().isNull());
        // The splitter tree of the explorer view.
        QCOMPARE(w.splMain->LeftOrTopControl(), w.splRight);
        QCOMPARE(w.splMain->RightOrBottomControl(), w.splLeft);
        QCOMPARE(w.splView->RightOrBottomControl(), w.PicMetadata);
        QCOMPARE(w.currentLayout(), mainlayout::Layout::Explorer);
        // Option lists, in order.
        QCOMPARE(w.cboMergeStyle->count(), 4);
        // Item positions in these boxes start at 0, so 5 is the sixth filter and 9 the tenth
        // position.
        QCOMPARE(w.ComboFilter->itemText(5), QStringLiteral("Mitchell"));
        QCOMPARE(w.cboPosition->itemText(9), QStringLiteral("Mouse-Click Position"));
        // The count and the last entry are checked together: 93 sizes ending in 100 are what steps
        // of one from 8 to 100 give, as 100 - 92 = 8.
        QCOMPARE(w.comboFontSize->count(), 93);
        QCOMPARE(w.comboFontSize->itemText(92), QStringLiteral("100"));
        // Controls the other subsystems reach by name.
        for (const char* name : {"lvEdit", "lvEditPreview", "lvEditBatch", "picDialog", "picEditPreview", "ibTemp",
                                 "PicTiff", "pTemp", "ComboFontFamily", "picNothing", "picRedEye", "eb"})
            QVERIFY2(w.findChild<QWidget*>(QString::fromLatin1(name)), name);
        QVERIFY(w.eb->itemKeys().contains(QStringLiteral("RedEye")));
        // The groups are compared as a whole list, so their order counts as well as their names.
        QCOMPARE(w.eb->groupKeys(),
                 (QStringList{QStringLiteral("Special Group"), QStringLiteral("Dialog"), QStringLiteral("Editing")}));
        QVERIFY(w.flags.bSkipPreview);
        QVERIFY(w.bSnapshotShown);
        QCOMPARE(w.ibMain->ImgDrawMode, 15);
        QCOMPARE(w.ibMain->ImgDrawStyle, 1);
        // An error during start-up would have opened a report, so an empty list of titles also
        // means that no step of the set-up failed in that way.
        QVERIFY2(seam.modalTitles.isEmpty(), qPrintable(lastReport()));
    }

    // The two task-basket bars have their own tool tips for the four basket commands, then the two moves.
    void taskBasketBarsCarryTheirOwnTips()
    {
        ScriptedInteraction seam;
        frmMain w;
        const QStringList bar = {"Create a new task basket",
                                 "Open an existing task basket (.TBF)",
                                 "Save the current task basket to file (.TBF)",
                                 "Remove the current task from the basket",
                                 "Move the selected task up (it runs earlier)",
                                 "Move the selected task down (it runs later)"};
        const QStringList preview = {"Create a new task basket",
                                     "Open an existing task basket from file (.TBF)",
                                     "Save the current task basket to file (.TBF)",
                                     "Remove the selected task item from the task basket",
                                     "Move the selected task up (it runs earlier)",
                                     "Move the selected task down (it runs later)"};
        // The sizes are compared before the loop because one index then runs over both button
        // lists and both lists of tips.
        QCOMPARE(w.cmdEditBar.size(), bar.size());
        QCOMPARE(w.cmdEditPreview.size(), preview.size());
        for (int i = 0; i < bar.size(); ++i) {
            QCOMPARE(w.cmdEditBar[i]->toolTip(), bar[i]);
            QCOMPARE(w.cmdEditPreview[i]->toolTip(), preview[i]);
        }
        // The red-eye item's icon is "RedEye" in the task image list; every other one its lower-case key.
        QVERIFY(w.ilEdit->Exists(QStringLiteral("RedEye")));
        // Key lookup must tell upper from lower case here, otherwise this line and the one before
        // it could not both hold.
        QVERIFY(!w.ilEdit->Exists(QStringLiteral("redeye")));
        QVERIFY(w.ilEdit->Exists(QStringLiteral("watermark")));
        QVERIFY(w.findChild<QWidget*>(QStringLiteral("picEditPanel")));
    }

    void threeLayoutsGeometryAndScreenshots()
    {
        ScriptedInteraction seam;
        frmMain w;
        showAt(w, QSize(1200, 800));
        // The preview box is hidden while no image is shown, as the end of this slot checks, so
        // the layout tests need a picture first.
        w.ibMain->ImgBitmapHandle(testPicture(900, 600));
        w.ibMain->ImgFitToView(true);
        // The layout is calculated in subResize. The test calls it after each change it makes to
        // the image or to the splitters, since such a change is not a resize of the window.
        w.subResize();

        // Explorer view: every pane shown, its contents inside it.
        QCOMPARE(w.currentLayout(), mainlayout::Layout::Explorer);
        for (QWidget* pane : {static_cast<QWidget*>(w.picBrowse), static_cast<QWidget*>(w.picView),
                              static_cast<QWidget*>(w.PicMetadata), static_cast<QWidget*>(w.picFolder),
                              static_cast<QWidget*>(w.PicQueue)}) {
            QVERIFY(pane->isVisible());
            QVERIFY(pane->width() > 100 && pane->height() > 100);
        }
        // Sizes of the preview pane, its toolbar and its two scroll bars. With W 600, H 400, B 24,
        // V 16 and S 16 the picture area is (1, 25) with 583 x 358. It ends at x 584, where the
        // vertical bar begins, and at y 383, which leaves 17 pixels for the horizontal bar of 16.
        const int W = w.picView->width(), H = w.picView->height(), B = w.picToolbarPreview->height();
        const int V = w.vsbView->width(), S = w.hsbView->height();
        QCOMPARE(w.PicViewImage->geometry(), QRect(1, B + 1, W - V - 1, H - B - S - 2));
        QCOMPARE(w.vsbView->geometry(), QRect(W - V, B + 1, V, H - B - S - 2));
        // The status bar stands inside the central widget, so the outer splitter gets that
        // widget's height less the bar's.
        QCOMPARE(w.splMain->geometry(),
                 QRect(0, 0, w.centralWidget()->width(), w.centralWidget()->height() - w.sbMain->height()));
        // The list begins 2 pixels in and reaches the right edge of its pane, and it starts under
        // the caption and stops 2 pixels above the bottom.
        QCOMPARE(w.lvFolder->geometry(), QRect(2, w.lblFolder->height(), w.picFolder->width() - 2,
                                               w.picFolder->height() - w.lblFolder->height() - 2));
        QCOMPARE(w.lvPages->x(), w.picLiveBar->x() + w.picLiveBar->width());
        for (QWidget* c :
             {static_cast<QWidget*>(w.lvFolder), static_cast<QWidget*>(w.lvPages), static_cast<QWidget*>(w.lvExif),
              static_cast<QWidget*>(w.picFileSystem), static_cast<QWidget*>(w.PicToolbarFolder),
              static_cast<QWidget*>(w.PicToolBarQueue), static_cast<QWidget*>(w.picToolbarPreview),
              static_cast<QWidget*>(w.picEXIFBar), static_cast<QWidget*>(w.picLiveBar),
              static_cast<QWidget*>(w.PicViewImage), static_cast<QWidget*>(w.hsbView)})
            QVERIFY2(inside(c), qPrintable(c->objectName()));
        // The folder toolbar sits right of its caption's text.
        QVERIFY(w.PicToolbarFolder->x() > w.lblFolder->fontMetrics().horizontalAdvance(w.lblFolder->text()));
        QVERIFY(w.ibMain->isVisible());
        QVERIFY(w.CmdPreviewEdit->isEnabled());
        QVERIFY(!w.eb->isVisible());
        QVERIFY(w.sbMain->Panel(QStringLiteral("status"))->Text().endsWith(QLatin1Char('%')));
        QVERIFY(w.grab().save(QStringLiteral("layout_explorer.png")));

        // Preview without metadata pane.
        const int mainPos = w.splMain->SplitterPosition(), rightPos = w.splRight->SplitterPosition();
        // No mode is set anywhere in this slot: the test only changes what the splitters hold, and
        // currentLayout() follows from that. With both sides of splView empty, the result is the
        // preview without metadata, and picView covers the whole of splView.
        w.splView->setLeftOrTopControl(nullptr);
        w.splView->setRightOrBottomControl(nullptr);
        w.subResize();
        QCOMPARE(w.currentLayout(), mainlayout::Layout::PreviewWithoutMetadata);
        QCOMPARE(w.picView->geometry(), QRect(QPoint(0, 0), w.splView->size()));
        QCOMPARE(w.PicViewImage->width(), w.picView->width() - w.vsbView->width() - 10);
        QVERIFY(!w.eb->isVisible());
        QVERIFY(w.grab().save(QStringLiteral("layout_preview.png")));

        // Edit view.
        w.splView->setRightOrBottomControl(w.PicMetadata);
        w.splMain->setLeftOrTopControl(nullptr);
        w.splView->setLeftOrTopControl(nullptr);
        w.splRight->setRightOrBottomControl(nullptr);
        w.subResize();
        QCOMPARE(w.currentLayout(), mainlayout::Layout::Edit);
        const QSize client(w.centralWidget()->width(), w.centralWidget()->height() - w.sbMain->height());
        QCOMPARE(w.picView->size(), client);
        // picView is not placed directly in the central widget, so both corners are converted to
        // window coordinates before they are compared.
        QCOMPARE(w.picView->mapTo(&w, QPoint(0, 0)), w.centralWidget()->mapTo(&w, QPoint(0, 0)));
        QVERIFY(w.eb->isVisible());
        // Picture area, scroll bar and edit panel share the full width without gaps. With a client
        // width of 1200, a bar of 16 and a panel of 200, the picture area gets 984.
        QCOMPARE(w.eb->x(), w.vsbView->x() + w.vsbView->width());
        QCOMPARE(w.eb->x() + w.eb->width(), client.width());
        QCOMPARE(w.PicViewImage->width(), client.width() - w.vsbView->width() - w.eb->width());
        QVERIFY(w.grab().save(QStringLiteral("layout_edit.png")));

        // Leaving it restores the five panes with the dividers unchanged.
        w.splMain->setLeftOrTopControl(w.splRight);
        w.splRight->setRightOrBottomControl(w.splView);
        w.splView->setLeftOrTopControl(w.picView);
        w.subResize();
        QCOMPARE(w.currentLayout(), mainlayout::Layout::Explorer);
        QVERIFY(!w.eb->isVisible());
        QCOMPARE(w.splMain->SplitterPosition(), mainPos);
        QCOMPARE(w.splRight->SplitterPosition(), rightPos);
        QVERIFY(w.PicMetadata->isVisible());
        QCOMPARE(w.PicViewImage->geometry().topLeft(), QPoint(1, w.picToolbarPreview->height() + 1));

        // No image: the preview box is hidden and its buttons disabled.
        w.ibMain->ImgClear();
        w.subResize();
        QVERIFY(!w.ibMain->isVisible());
        QVERIFY(!w.CmdPreviewEdit->isEnabled());
        QVERIFY(!w.cmdPreviewPrint->isEnabled());
        QVERIFY(!w.cmdPreviewSave->isEnabled());
        w.close();
    }

    // Places the window at three widths and checks every EXIF button against the pane, the window
    // and its own bar, so a narrow window may not push one out of sight.
    void metadataButtonsLieInsideTheirPaneAtEveryWidth()
    {
        ScriptedInteraction seam;
        frmMain w;
        for (const int width : {900, 1200, 1600}) {
            showAt(w, QSize(width, 800));
            w.subResize();
            // Pane and buttons have different parents, so both are converted to window coordinates
            // before they are compared.
            const QRect pane(w.PicMetadata->mapTo(&w, QPoint(0, 0)), w.PicMetadata->size());
            QVERIFY2(w.rect().contains(pane), qPrintable(QStringLiteral("pane at width %1").arg(width)));
            for (QPushButton* b : w.cmdEXIFBar) {
                const QRect r(b->mapTo(&w, QPoint(0, 0)), b->size());
                // Being inside the pane would not be enough if the pane itself reached beyond the
                // window, so the button is tested against both.
                QVERIFY2(pane.contains(r) && w.rect().contains(r),
                         qPrintable(QStringLiteral("%1 at width %2").arg(b->objectName()).arg(width)));
                // Nothing of it is clipped by the bar it stands in.
                QVERIFY(QRect(QPoint(0, 0), w.picEXIFBar->size()).contains(b->geometry()));
                // Its 16-pixel picture, drawn 5 pixels in over the width less 7, is whole.
                QVERIFY2(b->width() - 7 >= 16, qPrintable(b->objectName()));
                // right() is the last column that belongs to the button: at x 10 and width 23 it
                // is 32, so the bar must be at least 33 wide. A width of 23 is also the smallest
                // that passes the picture check above, as 23 - 7 = 16.
                QVERIFY(b->geometry().right() < w.picEXIFBar->width());
            }
        }
        QVERIFY(w.grab().save(QStringLiteral("layout_metadata_buttons.png")));
        w.close();
    }

    void minimumSizeSnap()
    {
        ScriptedInteraction seam;
        frmMain w;
        showAt(w, QSize(900, 700));
        // Far below the smallest size allowed, so the window has to grow back on its own.
        w.resize(300, 200);
        QCoreApplication::processEvents();
        // The limit of 533 x 400 counts the window frame, hence frameGeometry(). The check is
        // repeated for a while because the correction may come only after further events.
        QTRY_VERIFY(w.frameGeometry().width() >= 533 && w.frameGeometry().height() >= 400);
        // At the minimum, every pane is still laid out inside the window.
        QVERIFY(inside(w.splMain));
        QVERIFY(w.grab().save(QStringLiteral("layout_minimum.png")));
        w.close();
    }

    void dividerRecovery_data()
    {
        // The dividers are given as text because that is how they go into the ini file. The other
        // columns hold the expected number of settings reads and the positions after start.
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("reads");
        QTest::addColumn<int>("mainPos");
        QTest::addColumn<int>("rightPos");
        // Only both dividers at 10 together count as a broken state: the settings are read a
        // second time and the first-start positions 70 and 30 apply.
        QTest::newRow("both at minimum") << "10"
                                         << "10" << 2 << 70 << 30;
        // One divider at 10 is accepted as the user's choice and kept, with a single read. The
        // next row is the same case for the other divider.
        QTest::newRow("main only") << "10"
                                   << "30" << 1 << 10 << 30;
        QTest::newRow("right only") << "70"
                                    << "10" << 1 << 70 << 10;
        // Too large a position is limited rather than treated as broken: 95 becomes 90, and no
        // second read takes place.
        QTest::newRow("beyond maximum") << "95"
                                        << "30" << 1 << 90 << 30;
    }
    void dividerRecovery()
    {
        QFETCH(QString, main);
        QFETCH(QString, right);
        QFETCH(int, reads);
        QFETCH(int, mainPos);
        QFETCH(int, rightPos);
        ScriptedInteraction seam;
        // The left and view dividers get 40 and 60, which differ from the first-start value of 50,
        // so the checks below show that they are taken from the file in every row, including the
        // one that recovers.
        storeSettings({{QStringLiteral("Divider/mainContainer"), main},
                       {QStringLiteral("Divider/rightContainer"), right},
                       {QStringLiteral("Divider/leftContainer"), QStringLiteral("40")},
                       {QStringLiteral("Divider/viewContainer"), QStringLiteral("60")}});
        frmMain w;
        QCOMPARE(w.settingsReadCount(), reads);
        QCOMPARE(w.splMain->SplitterPosition(), mainPos);
        QCOMPARE(w.splRight->SplitterPosition(), rightPos);
        QCOMPARE(w.splLeft->SplitterPosition(), 40);
        QCOMPARE(w.splView->SplitterPosition(), 60);
        QVERIFY2(seam.modalTitles.isEmpty(), qPrintable(lastReport()));
        // Through a close the window state comes back as applied.
        QVERIFY(w.close());
        // The applied positions are written, not the ones that were read, so in the last row 95 in
        // the file is replaced by 90.
        QCOMPARE(stored(QStringLiteral("Divider/mainContainer")), QString::number(mainPos));
        QCOMPARE(stored(QStringLiteral("Divider/rightContainer")), QString::number(rightPos));
        QCOMPARE(stored(QStringLiteral("Divider/leftContainer")), QStringLiteral("40"));
        QCOMPARE(stored(QStringLiteral("Divider/viewContainer")), QStringLiteral("60"));
    }

    void badPreviewIndexRereadsOnceThenReportsAndSkipsTheRest()
    {
        ScriptedInteraction seam;
        // The menu has entries 0 and 1, so 2 is out of range. The divider is stored as well, to
        // show how far the set-up gets before it stops.
        storeSettings({{QStringLiteral("Preview/viewType"), QStringLiteral("2")},
                       {QStringLiteral("Divider/mainContainer"), QStringLiteral("60")}});
        // ErrorInfo keeps its last report for the whole process, so it is cleared to make sure
        // that the routine name found below comes from this window.
        ErrorInfo = {};
        frmMain w;
        // The first failure leads to a second read. The file still holds the same bad value, so
        // the second attempt fails too, and then a single report is shown instead of another try.
        QCOMPARE(w.settingsReadCount(), 2);
        QCOMPARE(seam.modalTitles.size(), 1);  // one error report
        QCOMPARE(ErrorInfo.RoutineName, QStringLiteral("FrmMain.subSetup"));
        QCOMPARE(w.splMain->SplitterPosition(), 60);                          // applied before the failing step
        QVERIFY(w.sbMain->Panel(QStringLiteral("queue"))->Text().isEmpty());  // later steps skipped
        QVERIFY(w.close());
        // The bad number does not survive the session: closing stores 1, the optimised preview.
        QCOMPARE(stored(QStringLiteral("Preview/viewType")), QStringLiteral("1"));
    }

    void windowStateRoundTripClampsOverWideColumns()
    {
        ScriptedInteraction seam;
        // The thumbnail width, fit and view type all differ from their first-start values of 55, 0
        // and 1, so a window that ignored the file would be noticed.
        storeSettings({{QStringLiteral("Folder/columnWidth3"), QStringLiteral("140")},
                       {QStringLiteral("metadata/EXIFcolumnWidth2"), QStringLiteral("250")},
                       {QStringLiteral("Folder/ThumbnailWidth"), QStringLiteral("80")},
                       {QStringLiteral("Preview/fit"), QStringLiteral("1")},
                       {QStringLiteral("Preview/viewType"), QStringLiteral("0")}});
        {
            frmMain w;
            QCOMPARE(w.lvFolder->ColumnWidth(3), 140);
            QVERIFY(w.mnuPreviewFit[1]->isChecked());
            QVERIFY(w.cmdPreviewView->text().startsWith(QStringLiteral("  Actual Size")));
            QVERIFY(!w.flags.bOptimizedPreview);
            // The stored width is limited to 32767, the largest signed 16-bit number. Merely
            // cutting 40000 down to 16 bits would give 40000 - 65536 = -25536.
            w.lvPages->setColumnWidth(2, 40000);  // beyond a 16-bit number
            QVERIFY(w.close());
        }
        // Values that nobody changed come back as they were read. The file began with five keys,
        // so the count further down also shows that close writes the keys that were missing.
        QCOMPARE(stored(QStringLiteral("Folder/columnWidth3")), QStringLiteral("140"));
        QCOMPARE(stored(QStringLiteral("metadata/EXIFcolumnWidth2")), QStringLiteral("250"));
        QCOMPARE(stored(QStringLiteral("Folder/ThumbnailWidth")), QStringLiteral("80"));
        QCOMPARE(stored(QStringLiteral("Queue/columnWidth2")), QStringLiteral("32767"));
        QCOMPARE(stored(QStringLiteral("Preview/fit")), QStringLiteral("1"));
        QCOMPARE(stored(QStringLiteral("Preview/viewType")), QStringLiteral("0"));
        // Every key of the table, and the window's geometry in its own key.
        QCOMPARE(QSettings(iniPath(), QSettings::IniFormat).allKeys().size(),
                 qsizetype(settingsstore::table().size()) + 1);
        QVERIFY(!stored(QStringLiteral("Window/Geometry")).isEmpty());
    }

    void windowRecordIsWrittenAsItStandsWhateverTheWindowSize()
    {
        // The window opens maximised; its record is kept and written back, never taken from the window.
        ScriptedInteraction seam;
        // No real window has these sizes, so a record overwritten with the shown 1600 x 1000 would
        // stand out at once.
        storeSettings({{QStringLiteral("Window/Width"), QStringLiteral("12345")},
                       {QStringLiteral("Window/Height"), QStringLiteral("6789")},
                       {QStringLiteral("Window/State"), QStringLiteral("2")}});
        {
            frmMain w;
            showAt(w, QSize(1600, 1000));
            QVERIFY(w.close());
        }
        QCOMPARE(stored(QStringLiteral("Window/Width")), QStringLiteral("12345"));
        QCOMPARE(stored(QStringLiteral("Window/Height")), QStringLiteral("6789"));
        QCOMPARE(stored(QStringLiteral("Window/State")), QStringLiteral("2"));
    }

    void browseFolderRememberedWhenItStillExists()
    {
        ScriptedInteraction seam;
        const QString dir = testenv::freshDir(QStringLiteral("browse"));
        storeSettings({{QStringLiteral("Browse/browsePath"), dir}});
        {
            frmMain w;
            // The check is repeated because the tree may need some events before the remembered
            // folder is selected.
            QTRY_COMPARE(w.ftvBrowse->SelectedFolder(), dir);
            QVERIFY(w.close());
        }
        QCOMPARE(stored(QStringLiteral("Browse/browsePath")), dir);
        // The parent exists but "gone" was never created. The start must then leave the tree
        // without a selection and raise no error report, rather than pick another folder.
        storeSettings({{QStringLiteral("Browse/browsePath"), dir + QStringLiteral("/gone")}});
        // Closing the first window released FileSystem, and init() runs only once for each slot,
        // so the second window needs it set up by hand.
        subSetupFS();
        frmMain w;
        QVERIFY(w.ftvBrowse->SelectedFolder().isEmpty());
        QVERIFY2(seam.modalTitles.isEmpty(), qPrintable(lastReport()));
    }

    void everyMenuEntryAndButtonReachesItsTarget()
    {
        ScriptedInteraction seam;
        // The recording window keeps the real menus and buttons but logs the commands, so a whole
        // tour of the interface runs without opening the windows or printing.
        RecordingMain w;
        showAt(w, QSize(1200, 800));
        // Clicks near the top left corner, where the caption's text begins, rather than in the
        // middle.
        auto clickLabel = [](QWidget* l) { QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(5, 5)); };

        // "Save Batch" under the basket's caption: dispatcher indexes and basket commands.
        const QStringList batch = {QStringLiteral("Save basket into multipage TIFF/PDF"), QStringLiteral("Capture.."),
                                   QStringLiteral("Print all images in basket"), QStringLiteral("Open Image Basket")};
        for (const QString& e : batch) {
            // The answer has to be queued before the click, because the menu opens and takes it
            // while the click is still being handled.
            seam.menuAnswers.push_back(e);
            clickLabel(w.lblQueue);
        }
        // The captions lead to different numbers, and the last one leaves the dispatcher
        // altogether and goes to a basket command.
        QCOMPARE(w.take(),
                 (QStringList{QStringLiteral("subGenerateDocument(1)"), QStringLiteral("subGenerateDocument(5)"),
                              QStringLiteral("subGenerateDocument(6)"), QStringLiteral("cmdPages_Click(1)")}));

        // The metadata caption: EXIF menu on tab 1, IPTC menu on tab 2.
        for (QAction* a : w.fncFrameDummy()->mnuEXIF) {
            // The answer is taken from the entry itself, so the test depends on the order and the
            // target of the entries and not on their wording.
            seam.menuAnswers.push_back(a->text());
            clickLabel(w.lblMetadata);
        }
        w.tbsMetadata->setSelectedItem(2);
        // The handler is called directly after the tab is chosen, so that the lists have been
        // switched before the IPTC menu is tried.
        w.tbsMetadata_Click();
        QVERIFY(w.lvIPTC->isVisible() && !w.lvExif->isVisible());
        for (QAction* a : w.fncFrameDummy()->mnuIPTC) {
            seam.menuAnswers.push_back(a->text());
            clickLabel(w.lblMetadata);
        }
        QStringList expected;
        // Six EXIF entries and five IPTC entries, each passing its own position on as the
        // argument.
        for (int i = 0; i < 6; ++i)
            expected << QStringLiteral("cmdEXIFBar_Click(%1)").arg(i);
        for (int i = 0; i < 5; ++i)
            expected << QStringLiteral("cmdIPTCBar_Click(%1)").arg(i);
        QCOMPARE(w.take(), expected);

        // The browse caption shows the folder tree: it opens nothing.
        seam.menuAnswers.push_back(QStringLiteral("New Task Basket"));
        clickLabel(w.lblBrowse);
        // The answer is still waiting, which shows that no menu opened. It is removed afterwards,
        // or the next menu would take it.
        QCOMPARE(seam.menuAnswers.size(), size_t(1));
        seam.menuAnswers.clear();
        QVERIFY(w.take().isEmpty());

        // The Preview menu: every entry ends a selection first.
        for (const char* e : {"Edit/Enhance image", "Previous file", "Next file", "Print"}) {
            // Any value other than 0 would do; it is set again for each entry so that every one of
            // them has a selection to end.
            w.flags.intSelectionState = 3;
            seam.menuAnswers.push_back(QString::fromLatin1(e));
            clickLabel(w.Label4);
            QCOMPARE(w.flags.intSelectionState, int16_t(0));
        }
        // The log also fixes the order: the selection is cleared before the command runs, not
        // after it.
        QCOMPARE(w.take(), (QStringList{QStringLiteral("subClearSelection"), QStringLiteral("CmdPreviewEdit_Click"),
                                        QStringLiteral("subClearSelection"), QStringLiteral("cmdPreviewPrevious_Click"),
                                        QStringLiteral("subClearSelection"), QStringLiteral("cmdPreviewNext_Click"),
                                        QStringLiteral("subClearSelection"), QStringLiteral("cmdPreviewPrint_Click")}));
        QVERIFY(w.mnuPreviewParent->actions().contains(w.mnuSavePreviewAsParent->menuAction()));
        QVERIFY(w.mnuPreviewParent->actions().contains(w.mnuPreviewFitParent->menuAction()));

        // Save Preview As: nothing without an image, its targets with one.
        for (QAction* a : w.mnuSavePreviewAs)
            a->trigger();
        QVERIFY(w.take().isEmpty());
        w.ibMain->ImgBitmapHandle(testPicture(40, 30));
        w.subResize();  // the preview's buttons follow the shown image
        for (const QString& e : {QStringLiteral("Image document"), QStringLiteral("Save As greeting image"),
                                 QStringLiteral("Save as single-image screensaver")}) {
            seam.menuAnswers.push_back(e);
            w.cmdPreviewSave->click();
        }
        QCOMPARE(w.take(),
                 (QStringList{QStringLiteral("subSavePreviewAsDocument"), QStringLiteral("subShowGreetingDemo"),
                              QStringLiteral("subShowScreensaverDemo(0)")}));
        // Entries of the fit and type menus pass their position on: "Actual Size" is 1 and
        // "Original" is 0.
        seam.menuAnswers.push_back(QStringLiteral("Actual Size"));
        w.cmdPreviewView->click();
        seam.menuAnswers.push_back(QStringLiteral("Original"));
        w.cmdPreviewType->click();
        QCOMPARE(w.take(),
                 (QStringList{QStringLiteral("mnuPreviewFit_Click(1)"), QStringLiteral("mnuPreviewType_Click(0)")}));

        // SaveAs, the two context menus.
        seam.menuAnswers.push_back(QStringLiteral("Slide Show"));
        w.cmdSaveAs->click();
        w.mnuContextFolder->trigger();
        // The separator is skipped but keeps its place in the array, which is why the expected
        // numbers go from 2 straight to 4.
        for (QAction* a : w.mnuContext)
            if (!a->isSeparator())
                a->trigger();
        QCOMPARE(w.take(), (QStringList{QStringLiteral("mnuSaveAs_Click(3)"), QStringLiteral("mnuContextFolder_Click"),
                                        QStringLiteral("mnuContext_Click(0)"), QStringLiteral("mnuContext_Click(1)"),
                                        QStringLiteral("mnuContext_Click(2)"), QStringLiteral("mnuContext_Click(4)"),
                                        QStringLiteral("mnuContext_Click(5)")}));

        // Help button: the About menu opens addresses, the help file and the about box.
        for (const char* e : {"Online tutorials", "Visit homepage", "Help Manual", "About Velmora Tessivo"}) {
            seam.menuAnswers.push_back(QString::fromLatin1(e));
            w.cmdBrowseAbout->click();
        }
        // No manual beside the test program: "Help Manual" says so instead of opening nothing.
        QCOMPARE(seam.openedUrls.size(), 2);
        // Only the query is compared: the tutorial entry is told from the homepage entry by its
        // action, which the homepage entry must not have.
        QVERIFY(seam.openedUrls[0].query().contains(QStringLiteral("action=tutorial")));
        QVERIFY(seam.openedUrls[1].query().contains(QStringLiteral("product=")));
        QVERIFY(!seam.openedUrls[1].query().contains(QStringLiteral("action=")));
        // The list is tested for being empty before its last entry is read.
        QVERIFY(!seam.messages.empty());
        QVERIFY(seam.messages.back().prompt.startsWith(QStringLiteral("The help manual could not be found!")));
        // The four answers are now accounted for: two addresses, one message about the manual and
        // one modal window, the about box.
        QCOMPARE(seam.modalTitles.size(), 1);

        // Buttons.
        w.cmdBrowseSettings->click();
        w.cmdCapture->click();
        w.cmdTwainAcquire->click();
        w.cmdAddToQueue->click();
        w.cmdThumbnailFolder->click();
        w.cmdDetailFolder->click();
        w.cmdBatchPrint->click();
        w.cmdsaveAppend->click();
        // Edit and Print are disabled without an image, and click() does nothing on a disabled
        // button. The picture set further up must therefore still be shown here.
        w.CmdPreviewEdit->click();
        w.cmdPreviewPrevious->click();
        w.cmdPreviewNext->click();
        w.cmdPreviewPrint->click();
        // The three lists are joined in the order in which the expected entries are built below: 4
        // page buttons, then 6 of the edit bar and 6 of the preview bar.
        for (QPushButton* b : w.cmdPages + w.cmdEditBar + w.cmdEditPreview)
            b->click();
        // The last button of each metadata bar is enough here, since the menus above have already
        // passed through every number.
        w.cmdEXIFBar[5]->click();
        w.cmdIPTCBar[4]->click();
        QStringList buttons = {QStringLiteral("subShowSettings"),
                               QStringLiteral("subShowCapture"),
                               QStringLiteral("subShowTwain"),
                               QStringLiteral("cmdAddToQueue_Click"),
                               QStringLiteral("cmdThumbnailFolder_Click"),
                               QStringLiteral("cmdDetailFolder_Click"),
                               QStringLiteral("cmdBatchPrint_Click"),
                               QStringLiteral("cmdsaveAppend_Click"),
                               QStringLiteral("CmdPreviewEdit_Click"),
                               QStringLiteral("cmdPreviewPrevious_Click"),
                               QStringLiteral("cmdPreviewNext_Click"),
                               QStringLiteral("cmdPreviewPrint_Click")};
        for (int i = 0; i < 4; ++i)
            buttons << QStringLiteral("cmdPages_Click(%1)").arg(i);
        for (int i = 0; i < 6; ++i)
            buttons << QStringLiteral("cmdEditBar_Click(%1)").arg(i);
        for (int i = 0; i < 6; ++i)
            buttons << QStringLiteral("cmdEditPreview_Click(%1)").arg(i);
        buttons << QStringLiteral("cmdEXIFBar_Click(5)") << QStringLiteral("cmdIPTCBar_Click(4)");
        QCOMPARE(w.take(), buttons);

        // A click on the listing's progress bar asks for a stop, and the flag stays set.
        bCancelProcess = 0;
        // The bar is shown by hand because no listing is running that would do it.
        w.pbQueue->show();
        QTest::mouseClick(w.pbQueue, Qt::LeftButton);
        QCOMPARE(bCancelProcess, int16_t(-1));
        // The flag is global, so it is reset before the window closes and other slots run.
        bCancelProcess = 0;
        w.close();
    }

    void shutdownUnloadsOtherWindowsAndKeepsUnlistedTempFiles()
    {
        ScriptedInteraction seam;
        const QString dir = testenv::freshDir(QStringLiteral("temp"));
        // Both names look like temporary pages, but only the first is put on the list. Deletion
        // must go by the list and not by the name.
        const QString page = dir + QStringLiteral("/1_42.tif"), foreign = dir + QStringLiteral("/2_43.tif");
        for (const QString& p : {page, foreign}) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // A QPointer becomes null when its object is deleted, so these can be tested after the
        // windows have gone.
        QPointer<frmFrameDummy> frame;
        QPointer<frmDummy> dummy;
        auto* other = new QWidget;
        // With this attribute a close also deletes the widget, so the shutdown, which only has to
        // close it, frees it too.
        other->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QWidget> otherWindow(other);
        {
            frmMain w;
            frame = w.fncFrameDummy();
            dummy = w.fncDummy();
            w.show();
            other->show();
            // The second entry names a file that does not exist. It must not keep the shutdown
            // from deleting the first or from emptying the list.
            TempPageFiles << page << dir + QStringLiteral("/already-gone.tif");
            QVERIFY(w.close());
            QVERIFY(!frame && !dummy);  // the menu hosts went with the window's shutdown
            QVERIFY(!other->isVisible());
            // The close has already gone through the shutdown, so this second call must find
            // nothing left to do.
            w.subEnd();  // runs once
        }
        // Deletion on close is deferred to the event loop, hence the repeated check here, while
        // the hidden state could be tested at once.
        QTRY_VERIFY(!otherWindow);
        QVERIFY(!QFile::exists(page));
        QVERIFY(QFile::exists(foreign));
        QVERIFY(TempPageFiles.isEmpty());
    }

    // A close that comes during an operation is refused but remembered: the window asks the
    // operation to cancel and closes itself later.
    void closeDuringLongOperationClosesOnceItHasReturned()
    {
        ScriptedInteraction seam;
        frmMain w;
        w.show();
        {
            LongOperation op;
            QVERIFY(!w.close());
            QCOMPARE(bCancelProcess, int16_t(-1));
            // The event loop runs for a while with the operation still alive, which gives a
            // remembered close the chance to come too early.
            QTest::qWait(150);
            QVERIFY(w.isVisible());  // never under the running operation
        }
        // The operation ended with the scope above, and close() is not called again, so the window
        // must carry out the remembered request by itself.
        QTRY_VERIFY(!w.isVisible());
        // init() removed the file, so its presence shows that the delayed close also wrote the
        // settings and did not merely hide the window.
        QVERIFY(QFile::exists(iniPath()));
    }
};

VT_QTEST_MAIN(tst_mainwindow)
#include "mainwindow_test.moc"
