// The main window while its long runs go: every command that changes the basket or the task basket,
// writes files or starts a run is refused during a multipage run paused in its yield (and the run
// writes its document as if nothing was asked); the builders show their status window with progress and
// Cancel; a cancelled multipage run says what its document holds; the intake names the listed folder.
#include "core/Globals.h"
#include "core/LongOperation.h"
#include "foundation/forms/frmDummy.h"
#include "foundation/forms/frmFrameDummy.h"
#include "foundation/forms/frmStatus.h"
#include "foundation/startup/Startup.h"
#include "mainwindow/shell/MainWindowGlobals.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "mainwindow/multipage/modDialogBox.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "platform/statusbar/StatusBar.h"
#include "tasks/model/TaskBasket.h"
#include "sources/builderdialogs/BuilderDialogs.h"
#include "templates/payload/Payload.h"
#include "tests/output/basket/basket_fixture.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include "mainwindow/shell/frmMain.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {
using basketfixture::solid;

// Rows count from 1, so the loop runs up to and including Count(). Row order is kept, which means
// comparing two results also catches a basket that was only re-sorted.
QStringList titles(const ListView& list)
{
    QStringList t;
    for (int i = 1; i <= list.Count(); ++i)
        t << list.Item(i)->Text();
    return t;
}

// Searches the application's top-level windows, so the tests need no pointer from the run that
// opened it. A hidden status window counts as none; nullptr therefore also serves as the proof
// that the window has gone after a build.
frmStatus* shownStatus()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<frmStatus*>(w); s && s->isVisible())
            return s;
    return nullptr;
}

// Counts the "TIFF Directory" headings tiffinfo prints, one per page. If the tool can't be started
// or the file can't be read, the count is 0; every caller expects at least 1, so that shows up as
// a failure.
int tiffPages(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("tiffinfo"), {path});
    p.waitForFinished(10000);
    return int(QString::fromLatin1(p.readAllStandardOutput()).count(QStringLiteral("TIFF Directory")));
}

// The refusal text, the cancel summary and the intake's folder name are all checked through this
// one status bar panel, so it holds only the latest of them.
QString folderPanel(frmMain& w) { return w.sbMain->Panel(QStringLiteral("folder"))->Text(); }

// The output dialog of the multipage roads, answered with a name in the folder.
void answerOutputDialog(ScriptedInteraction& ui, const QString& dir, const QString& name)
{
    // Has to be queued before the command that opens the dialog. The lambda copies dir and name
    // because it runs after this function has returned. The cast is unchecked: the next modal
    // dialog must be the output dialog.
    ui.modalHandlers.push_back([=](QDialog& d) {
        auto& dlg = static_cast<dialogbox::OutputFileDialog&>(d);
        dlg.setDirectory(dir);
        dlg.nameBox()->setText(name);
        dlg.accept();
        return d.result();
    });
}

// Runs f once at the first yield of a long run whose status window shows progress of at least one row.
class AtYield : public QObject {
public:
    // Construct it before starting the run: the command that starts the run returns only when the
    // run has ended, so the hook has to be waiting already.
    explicit AtYield(std::function<void(frmStatus&)> f) : m_f(std::move(f))
    {
        // A zero interval fires whenever the event loop gets a turn, and during a run that happens
        // only when the run itself yields.
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            frmStatus* s = shownStatus();
            // Waiting for a value of at least 1 puts the callback after the first row. That is
            // what the cancel tests count on when they expect exactly one page or entry in the
            // output.
            if (m_fired || !LongOperation::busy() || !s || s->pbQueue->value() < 1)
                return;
            // Set before the callback, not after: a callback that lets events through would
            // otherwise have the still running timer enter it a second time.
            m_fired = true;
            m_f(*s);
        });
        m_timer.start();
    }
    // Tests check this before trusting their other results. A run that never yielded would leave
    // them with nothing tested and no failures recorded.
    bool fired() const { return m_fired; }

private:
    std::function<void(frmStatus&)> m_f;
    QTimer m_timer;
    bool m_fired = false;
};
}

// Each test builds its own main window and its own scripted answers, but the two folders and the
// program's globals are shared by all of them. Qt Test runs the slots in the order they are
// declared, and the first test depends on that.
class tst_runs_frmMain : public QObject {
    Q_OBJECT
    QString m_dir;  // the listed folder
    // Kept apart from the listed folder so that written files don't add rows there: fill() waits
    // for exactly two.
    QString m_out;  // where the runs write

    // The window with the folder listed and the three pages of doc.tif in the basket.
    void fill(frmMain& w)
    {
        w.resize(1200, 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.ftvBrowse->setSelectedFolder(m_dir);
        // The listing arrives through the event loop, so wait for both rows and then for the long
        // operation to end before touching the list.
        QTRY_COMPARE_WITH_TIMEOUT(w.lvFolder->Count(), 2, 10000);
        QTRY_VERIFY(!LongOperation::busy());
        // The row is found by its file name, so the list's sort order doesn't matter here.
        for (int i = 1; i <= w.lvFolder->Count(); ++i)
            if (w.lvFolder->Item(i)->Tag().endsWith(QStringLiteral("doc.tif")))
                w.lvFolder->setSelectedItem(w.lvFolder->Item(i));
        w.cmdAddToQueue->click();
        QTRY_VERIFY(!LongOperation::busy());
        // One file gives three basket rows, one per TIFF page. The expected page counts in the
        // later tests start from this 3.
        QCOMPARE(w.lvPages->Count(), 3);
    }

private Q_SLOTS:
    void initTestCase()
    {
        subFormInitialize();
        m_dir = testenv::freshDir(QStringLiteral("runs"));
        m_out = testenv::freshDir(QStringLiteral("runs-out"));
        // a.png adds one page and doc.tif three. The counts 2 (files listed), 3 (basket after
        // fill) and 4 (basket with a.png added) all come from these two files.
        solid(160, 120, QColor(200, 60, 40)).save(m_dir + QStringLiteral("/a.png"));
        basketfixture::writeMultipageTiff(m_dir + QStringLiteral("/doc.tif"),
                                          {QSize(400, 300), QSize(300, 200), QSize(200, 260)},
                                          {QColor(220, 200, 40), QColor(40, 180, 90), QColor(150, 60, 170)});
    }
    // Runs before every test and every data row. bCancelProcess is global, so a cancel left set by
    // one row would otherwise still be there for the next.
    void init()
    {
        subSetupFS();
        bCancelProcess = 0;
    }

    // First: the folders chosen by the later runs would be the ones remembered.
    void fileDialogsOpenInTheListedFolderOrTheLastOneOfTheirKind()
    {
        ScriptedInteraction ui;
        frmMain w;
        fill(w);
        // Saving the basket: nothing chosen yet for basket files, so the listed folder.
        ui.fileAnswers.push_back({m_out + QStringLiteral("/mine.ibf"), 1});
        w.cmdPages[2]->click();
        QVERIFY(QFile::exists(m_out + QStringLiteral("/mine.ibf")));
        QCOMPARE(ui.fileRequests.back().initialDir, m_dir);
        // Opening one: where the last basket file went.
        ui.fileAnswers.push_back({QString(), 1});
        // The empty answer picks no file; only the folder the request started in matters. It must
        // be m_out, which shows that saving and opening basket files share one remembered folder.
        w.cmdPages[1]->click();
        QCOMPARE(ui.fileRequests.back().initialDir, m_out);
        // The multipage output dialog and the builders' save dialog: the listed folder.
        QString opened;
        // Reads the dialog's starting folder and then rejects it, so no run starts and no output
        // folder is chosen.
        ui.modalHandlers.push_back([&](QDialog& d) {
            opened = static_cast<QFileDialog&>(d).directory().absolutePath();
            return int(QDialog::Rejected);
        });
        w.mnuSaveAs[1]->trigger();
        QCOMPARE(opened, m_dir);
        ui.fileAnswers.push_back({QString(), 1});
        // Clicking create inside the slide show dialog brings up the save request, which takes the
        // empty answer queued just above.
        ui.modalHandlers.push_back([](QDialog& d) {
            static_cast<frmSlideShow&>(d).cmdCreate->click();
            return d.result();
        });
        w.subShowSlideShow();
        QCOMPARE(ui.fileRequests.back().title, QStringLiteral("Save Slide As..."));
        QCOMPARE(ui.fileRequests.back().initialDir, m_dir);
        // Makes sure the listed folder isn't also the working directory; otherwise the check above
        // would pass for a dialog that merely fell back to it.
        QVERIFY(ui.fileRequests.back().initialDir != QDir::currentPath());
        w.close();
    }

    void everyCommandIsRefusedWhileAMultipageRunYields()
    {
        ScriptedInteraction ui;
        frmMain w;
        fill(w);
        const QStringList basketBefore = titles(*w.lvPages);
        // A copy of the global list, taken before the run, so the files can still be looked up at
        // the end even if a command had changed the list itself.
        const QStringList pageFiles = TempPageFiles;
        w.ibMain->ImgBitmapHandle(solid(50, 40, Qt::blue));  // the preview's commands have a picture
        w.subResize();
        w.lvPages->selectAll();
        // One task in the task basket, so a command that reached it would show.
        Q_EMIT w.eb->ItemClick(QStringLiteral("Flip"));
        w.cmdApply->click();
        w.cmdOK->click();
        QCOMPARE(w.fncTaskBasket()->count(), 1);
        const auto tasksBefore = w.fncTaskBasket()->rows();
        // Two of the commands below pass Item(1) of these lists along, so each needs at least one
        // row.
        if (w.lvEdit->Count() == 0)
            w.lvEdit->Add(0, QString(), QStringLiteral("task"));
        if (w.lvEditPreview->Count() == 0)
            w.lvEditPreview->Add(0, QString(), QStringLiteral("task"));

        // A button a user could press: one greyed out would take no click at all.
        auto click = [](QPushButton* b) {
            // A click on a disabled button does nothing, so no refusal text would appear and the
            // command would be reported as a failure for the wrong reason.
            return [b] {
                b->setEnabled(true);
                b->click();
            };
        };
        auto trigger = [](QAction* a) { return [a] { a->trigger(); }; };
        // Each entry pairs a name with a call. The name is what the failure message prints, so it
        // should be enough to find the command.
        std::vector<std::pair<QString, std::function<void()>>> commands = {
            {"cmdAddToQueue", click(w.cmdAddToQueue)},
            {"cmdBatchPrint", click(w.cmdBatchPrint)},
            {"cmdsaveAppend", click(w.cmdsaveAppend)},
            {"cmdCapture", click(w.cmdCapture)},
            {"cmdTwainAcquire", click(w.cmdTwainAcquire)},
            {"cmdPreviewPrint", click(w.cmdPreviewPrint)},
            {"CmdPreviewEdit", click(w.CmdPreviewEdit)},
            {"Delete key in the basket", [&] { QTest::keyClick(w.lvPages->activeView(), Qt::Key_Delete); }},
            {"basket column sort", [&] { Q_EMIT w.lvPages->ColumnClick(1); }},
            {"drop on the basket",
             [&] {
                 w.flags.strActiveList = QStringLiteral("lvPages");
                 Q_EMIT w.lvPages->OLEDragDrop(QPoint(5, 5));
             }},
            {"Return in the file list", [&] { QTest::keyClick(w.lvFolder->activeView(), Qt::Key_Return); }},
            {"EXIF double click", [&] { Q_EMIT w.lvExif->DblClick(); }},
            {"IPTC double click", [&] { Q_EMIT w.lvIPTC->DblClick(); }},
            {"cmdApply", click(w.cmdApply)},
            {"cmdOK", click(w.cmdOK)},
            {"cmdReset", click(w.cmdReset)},
            {"cmdOriginalImage", click(w.cmdOriginalImage)},
            {"task pane item", [&] { Q_EMIT w.eb->ItemClick(QStringLiteral("Rotate")); }},
            {"task list click", [&] { Q_EMIT w.lvEdit->ItemClick(w.lvEdit->Item(1)); }},
            {"edit view task list click", [&] { Q_EMIT w.lvEditPreview->ItemClick(w.lvEditPreview->Item(1)); }},
        };
        // The button and menu arrays are taken whole, so a command added to one of them later is
        // tested without a change here.
        for (int i = 0; i < w.cmdPages.size(); ++i)
            commands.push_back({QStringLiteral("cmdPages %1").arg(i), click(w.cmdPages[i])});
        for (QPushButton* b : w.cmdEditBar + w.cmdEditPreview + w.cmdEXIFBar + w.cmdIPTCBar)
            commands.push_back({b->objectName(), click(b)});
        QList<QAction*> actions = w.mnuSaveAs + w.mnuContext + w.mnuSavePreviewAs + w.fncDummy()->mnuBatch
                                  + w.fncFrameDummy()->mnuEXIF + w.fncFrameDummy()->mnuIPTC
                                  + w.fncFrameDummy()->mnuTaskBasket;
        actions << w.mnuContextFolder << w.mnuPreview[0] << w.mnuPreview[4];
        // A separator carries no command, so triggering it would give no refusal and count as a
        // failure.
        for (QAction* a : actions)
            if (!a->isSeparator())
                commands.push_back({a->text(), trigger(a)});

        QStringList failures;
        AtYield during([&](frmStatus&) {
            for (const auto& [name, run] : commands) {
                // Blanked before each command, so the refusal text left by the previous one can't
                // pass for this one's.
                w.sbMain->Panel(QStringLiteral("folder"))->setText(QString());
                // Any message, file request, modal dialog or opened link raises this sum. It is
                // compared before and after the command, not with zero, because the lists can
                // already hold entries from earlier in the test.
                const size_t asked = ui.messages.size() + ui.fileRequests.size() + size_t(ui.modalTitles.size())
                                     + size_t(ui.openedUrls.size());
                run();
                const size_t askedAfter = ui.messages.size() + ui.fileRequests.size() + size_t(ui.modalTitles.size())
                                          + size_t(ui.openedUrls.size());
                // A command passes only if it shows the refusal, asks nothing and leaves both
                // baskets unchanged. Failures are collected instead of stopping at the first, so
                // one run names every command that got through.
                if (folderPanel(w) != commandgate::refusalText() || askedAfter != asked
                    || titles(*w.lvPages) != basketBefore || w.fncTaskBasket()->rows() != tasksBefore)
                    failures << name;
            }
        });
        answerOutputDialog(ui, m_out, QStringLiteral("during.tif"));
        w.mnuSaveAs[1]->trigger();  // "Multi-page file "
        QVERIFY(during.fired());
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral(", "))));
        // The run finished as if nothing was asked.
        QCOMPARE(tiffPages(m_out + QStringLiteral("/during.tif")), 3);
        QCOMPARE(titles(*w.lvPages), basketBefore);
        // The basket rows could look right while their page files had been deleted, so the files
        // are checked on disk too.
        for (const QString& f : pageFiles)
            QVERIFY2(QFile::exists(f), qPrintable(f));
        QVERIFY(ui.messages.empty());
        // Once it has ended, the commands work again.
        w.cmdPages[0]->click();
        QCOMPARE(w.lvPages->Count(), 0);
        w.close();
    }

    void cancelledMultipageRunSaysWhatTheDocumentHolds_data()
    {
        QTest::addColumn<bool>("append");
        QTest::newRow("new document") << false;
        QTest::newRow("inserted") << true;
    }
    void cancelledMultipageRunSaysWhatTheDocumentHolds()
    {
        QFETCH(bool, append);
        ScriptedInteraction ui;
        frmMain w;
        fill(w);
        const QString name = append ? QStringLiteral("into.tif") : QStringLiteral("cut.tif");
        const QString path = m_out + u'/' + name;
        // The "new document" row must start with no file, and the "inserted" row with a file of
        // exactly one page, or the page counts below would not hold.
        QFile::remove(path);
        if (append)
            basketfixture::writeMultipageTiff(path, {QSize(50, 50)}, {QColor(Qt::gray)});
        SaveSettings.OutputMode = 0;
        answerOutputDialog(ui, m_out, name);
        AtYield during([](frmStatus& s) { s.cmdCancel->click(); });  // Cancel after the first page
        if (append)
            w.cmdsaveAppend->click();
        else
            w.mnuSaveAs[1]->trigger();
        QVERIFY(during.fired());
        // New document: only the first page was written, so 1. Inserted: the grey page already
        // there plus the first basket page, so 2, while the message still counts just the 1
        // inserted.
        QCOMPARE(tiffPages(path), append ? 2 : 1);
        QCOMPARE(folderPanel(w),
                 append ? QStringLiteral("Cancelled: 1 of the basket's 3 pages were inserted into 'into.tif'.")
                        : QStringLiteral("Cancelled: 'cut.tif' holds 1 of the basket's 3 pages."));
        // A run that completes says nothing of the kind.
        answerOutputDialog(ui, m_out, QStringLiteral("whole.tif"));
        w.mnuSaveAs[1]->trigger();
        QCOMPARE(tiffPages(m_out + QStringLiteral("/whole.tif")), 3);
        QVERIFY(!folderPanel(w).startsWith(QStringLiteral("Cancelled")));
        w.close();
    }

    void buildersShowTheirStatusWindowWithProgressAndCancel_data()
    {
        QTest::addColumn<bool>("slideshow");
        QTest::newRow("screensaver") << false;
        QTest::newRow("slide show") << true;
    }
    void buildersShowTheirStatusWindowWithProgressAndCancel()
    {
        QFETCH(bool, slideshow);
        ScriptedInteraction ui;
        frmMain w;
        fill(w);
        const QString out = m_out + (slideshow ? QStringLiteral("/show.exe") : QStringLiteral("/saver.scr"));
        QFile::remove(out);
        ui.fileAnswers.push_back({out, 1});
        // The click runs the whole build: it takes the queued file answer, yields to the hook
        // below and returns when the build is over. The dialog type must match the one opened
        // further down.
        ui.modalHandlers.push_back([slideshow](QDialog& d) {
            QPushButton* go =
                slideshow ? static_cast<frmSlideShow&>(d).cmdCreate : static_cast<frmScreensaverDemo&>(d).cmdGenerate;
            go->click();
            return d.result();
        });
        int maximum = 0;
        bool cancelShown = false;
        // The values are copied out here and checked after the build, because the status window is
        // no longer shown by then.
        AtYield during([&](frmStatus& s) {
            maximum = s.pbQueue->maximum();
            cancelShown = s.cmdCancel->isVisible();
            s.cmdCancel->click();
        });
        if (slideshow)
            w.subShowSlideShow();
        else
            w.subShowScreensaverDemo(1);
        QVERIFY(during.fired());
        // The progress range is the number of basket rows, the three pages of doc.tif.
        QCOMPARE(maximum, 3);
        QVERIFY(cancelShown);
        QVERIFY(!shownStatus());  // gone with the build
        // Reading the file back shows that a cancelled build still leaves a readable one. The
        // reader kind has to match the kind of file built.
        const payload::ReadResult r =
            payload::readPayloadFile(out, slideshow ? payload::ReaderKind::Slideshow : payload::ReaderKind::Plain);
        QCOMPARE(int(r.status), int(payload::ReadStatus::Ok));
        QCOMPARE(r.Entries.size(), 1);  // cancelled at the second row
        w.close();
    }

    void intakeNamesTheFolderTheFileListShows()
    {
        ScriptedInteraction ui;
        frmMain w;
        fill(w);
        // Another folder chosen in the tree, its listing not yet run: the list still shows the first.
        const QString other = testenv::freshDir(QStringLiteral("other"));
        w.ftvBrowse->setSelectedFolder(other);
        // Nothing between choosing the folder and this check lets events run, so the old two rows
        // are still listed. The new folder is empty and would give 0.
        QCOMPARE(w.lvFolder->Count(), 2);
        w.lvFolder->setSelectedItem(w.lvFolder->Item(1));
        w.cmdAddToQueue->click();
        QTRY_VERIFY(!LongOperation::busy());
        // Row 1 is a.png with its single page, so the basket goes from 3 to 4.
        QCOMPARE(w.lvPages->Count(), 4);
        // The panel must name the folder the added file came from, not the one now selected in the
        // tree.
        QCOMPARE(folderPanel(w), m_dir);
        w.close();
    }
};

// The moc file is included after this because the Q_OBJECT class is defined in a .cpp file, not in
// a header.
VT_QTEST_MAIN(tst_runs_frmMain)
#include "runs_frmMain_test.moc"
