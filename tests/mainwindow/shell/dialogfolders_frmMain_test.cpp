// Every file and folder dialog of the program opens in the folder the file list shows, never in the
// program's working directory, when nothing of its kind was chosen yet in this run.
#include "core/Globals.h"
#include "core/LongOperation.h"
#include "foundation/settingsdialog/frmSettings.h"
#include "foundation/startup/Startup.h"
#include "mainwindow/taskeditor/TaskEditor.h"
#include "metadata/xiff/SideFileDialog.h"
#include "mainwindow/singlepage/frmSaveSinglePage.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include "mainwindow/shell/frmMain.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <functional>

// The openers sit in two tables, one for file dialogs and one for folder pickers, because
// ScriptedInteraction records them in separate lists. A row names the dialog for the failure
// message and holds the call that opens it.
class tst_dialogfolders_frmMain : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { subFormInitialize(); }
    // FileSystem is set up anew before the slot, since the shutdown of a main window releases it.
    void init() { subSetupFS(); }

    void everyDialogStartsInTheListedFolder()
    {
        const QString listed = testenv::freshDir(QStringLiteral("dialogfolders-listed"));
        // A second folder, different from the listed one, becomes the working directory. A dialog
        // that fell back to the working directory would then report this path and fail the
        // comparison.
        const QString elsewhere = testenv::freshDir(QStringLiteral("dialogfolders-cwd"));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        // This is the single file of the listed folder, so a row count of 1 further down shows
        // that the listing has arrived.
        QVERIFY(picture.save(listed + QStringLiteral("/a.png")));
        const QString oldCwd = QDir::currentPath();
        // The working directory belongs to the whole process, which is why the old one is kept and
        // put back at the end.
        QVERIFY(QDir::setCurrent(elsewhere));

        ScriptedInteraction ui;
        frmMain w;
        w.resize(1200, 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.ftvBrowse->setSelectedFolder(listed);
        // The list fills while events run, so the test waits for the row and then for the long
        // operation to end before it opens anything.
        QTRY_COMPARE_WITH_TIMEOUT(w.lvFolder->Count(), 1, 10000);
        QTRY_VERIFY(!LongOperation::busy());
        w.ibMain->ImgBitmapHandle(picture);  // a picture with no file behind it
        // One task, so the task basket can be saved.
        Q_EMIT w.eb->ItemClick(QStringLiteral("Flip"));
        // Apply followed by OK puts the flip into the basket, and the count below confirms it
        // before the save dialog is tried.
        w.cmdApply->click();
        w.cmdOK->click();
        QCOMPARE(w.fncTaskBasket()->count(), 1);

        frmSaveSinglePage single(&w);
        frmSettings settings(nullptr, &w);
        // The three boxes are emptied so that a folder already standing in one of them cannot
        // decide where its picker starts.
        settings.txtCaptureFolder->clear();
        settings.txtTwainFolder->clear();
        single.txtDestinationFolder->clear();
        // Each opens one dialog, answered with Cancel, so nothing is remembered between the rows.
        const std::vector<std::pair<QString, std::function<void()>>> fileDialogs = {
            {"open .xiff",
             [] { fncAskOpenSideFile(QStringLiteral("Open"), QStringLiteral("EXIF file (*.xiff)|*.xiff")); }},
            {"save .xiff",
             [] {
                 fncAskSaveSideFile(QStringLiteral("Save"), QStringLiteral("EXIF file (*.xiff)|*.xiff"),
                                    QStringLiteral(".xiff"));
             }},
            {"open .ffo",
             [] { fncAskOpenSideFile(QStringLiteral("Open"), QStringLiteral("IPTC file (*.ffo)|*.ffo")); }},
            {"save .ffo",
             [] {
                 fncAskSaveSideFile(QStringLiteral("Save"), QStringLiteral("IPTC file (*.ffo)|*.ffo"),
                                    QStringLiteral(".ffo"));
             }},
            {"open task basket", [&] { w.cmdEditBar_Click(1); }},
            {"save task basket", [&] { w.cmdEditBar_Click(2); }},
            {"watermark or mask picture", [&] { w.fncTaskEditor()->panels().cmdSelectMerge->click(); }},
            {"single page .xiff import", [&] { single.cmdImportEXIF->click(); }},
            {"single page .ffo import", [&] { single.cmdImportIPTC->click(); }},
            {"Save Preview As image document", [&] { w.ibMain->ImgSaveAsDialog(&w); }},
        };
        for (const auto& [name, open] : fileDialogs) {
            // The count is taken before the call, and exactly one more request must follow. That
            // catches an opener that shows nothing or shows two dialogs, and it makes the read of
            // the last entry below belong to this row.
            const size_t before = ui.fileRequests.size();
            open();
            QVERIFY2(ui.fileRequests.size() == before + 1, qPrintable(name));
            QVERIFY2(ui.fileRequests.back().initialDir == listed,
                     qPrintable(name + QStringLiteral(": ") + ui.fileRequests.back().initialDir));
        }
        const std::vector<std::pair<QString, std::function<void()>>> folderPickers = {
            {"single page destination Browse", [&] { single.cmdBrowseFolder_Click(); }},
            {"capture destination", [&] { settings.cmdCaptureBrowse_Click(); }},
            {"scan destination", [&] { settings.cmdTwainBrowse_Click(); }},
        };
        for (const auto& [name, open] : folderPickers) {
            // Folder pickers are checked the same way, against the list of start folders.
            const qsizetype before = ui.folderStarts.size();
            open();
            QVERIFY2(ui.folderStarts.size() == before + 1, qPrintable(name));
            QVERIFY2(ui.folderStarts.back() == listed,
                     qPrintable(name + QStringLiteral(": ") + ui.folderStarts.back()));
        }
        w.close();
        QDir::setCurrent(oldCwd);
    }
};

VT_QTEST_MAIN(tst_dialogfolders_frmMain)
#include "dialogfolders_frmMain_test.moc"
