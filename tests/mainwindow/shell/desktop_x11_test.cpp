// The main window on a real X server as a desktop program: keys reach the lists after a click, F5 and
// "Refresh" list the folder again, the standard keys (and none of them during a long operation), files
// dropped by a file manager, and the built program started with a folder and handed a file by a second
// start. Screenshots go to <build>/artifacts.
#include "core/LongOperation.h"
#include "foundation/input/Shortcuts.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/browse/FolderBrowser.h"
#include "mainwindow/multipage/modDialogBox.h"
#include "tests/mainwindow/multipage/answer_output_dialog.h"
#include "mainwindow/shell/frmMain.h"
#include "platform/desktop/InstanceChannel.h"
#include "platform/desktop/DesktopDialogs.h"
#include "platform/desktop/ThumbnailCache.h"
#include "platform/filesystem/FileSystemObject.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "platform/statusbar/StatusBar.h"
#include "tests/support/PeerTools.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {
void photo(const QString& path, QColor c) { testenv::writeTestPicture(path, 640, 480, c, "JPEG"); }

void clickRow(ListView* list, int index1)
{
    QAbstractItemView* view = list->activeView();
    const QModelIndex i = view->model()->index(index1 - 1, 0);
    // Under a loaded machine the window may not be shown or the row laid out yet: a click then misses.
    (void)QTest::qWaitForWindowExposed(view->window());
    view->scrollTo(i);
    (void)QTest::qWaitFor([&] { return view->visualRect(i).isValid() && !view->visualRect(i).isEmpty(); }, 5000);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(i).center());
}

// A drop as Nautilus or Dolphin sends it: text/uri-list with file:// addresses.
bool dropFiles(QWidget* target, const QStringList& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    data.setUrls(urls);
    const QPoint at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

struct Window {
    Window()
    {
        FileSystem = filesystemobject::create();
        w = std::make_unique<frmMain>();
        w->subSetupBrowseAndPreview();
        FolderSettings.view = 0;
        w->resize(1200, 860);
        w->show();
        ready = QTest::qWaitForWindowExposed(w.get());
        w->activateWindow();
        ready = QTest::qWaitForWindowActive(w.get()) && ready;
        w->subResize();
    }
    bool list(const QString& dir, int rows)
    {
        w->ftvBrowse_FolderSelected(dir);
        return QTest::qWaitFor([&] { return w->lvFolder->Count() == rows && !w->fncFolderBrowser()->listing(); },
                               10000);
    }
    std::unique_ptr<frmMain> w;
    bool ready = false;
};
}

class tst_desktop_x11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // After a click the keys go where the lists hear them, in the file list and in the basket.
    void keysWorkAfterAClick()
    {
        ScriptedInteraction seam;
        const QString dir = testenv::freshDir("keys");
        photo(dir + "/a.jpg", QColor(200, 40, 40));
        photo(dir + "/b.jpg", QColor(40, 200, 40));
        photo(dir + "/c.jpg", QColor(40, 40, 200));
        Window win;
        QVERIFY(win.ready);
        frmMain& w = *win.w;
        QVERIFY(win.list(dir, 3));
        QVERIFY(desktopdialogs::useDesktopDialogs());  // a real X server: the desktop's dialogs where it has them

        // The listing left the thumbnails it made in the desktop's shared cache.
        for (const char* name : {"/a.jpg", "/b.jpg", "/c.jpg"})
            QVERIFY2(QFile::exists(thumbcache::normalThumbnailPath(dir + name)), name);

        clickRow(w.lvFolder, 1);
        QTRY_COMPARE_WITH_TIMEOUT(w.ibMain->Tag, dir + "/a.jpg", 15000);
        QCOMPARE(QApplication::focusWidget(), w.lvFolder->activeView());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTRY_COMPARE_WITH_TIMEOUT(w.ibMain->Tag, dir + "/b.jpg", 15000);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(w.lvFolder->SelectedCount(), 3);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(w.lvPages->Count(), 3, 10000);

        clickRow(w.lvPages, 2);
        QCOMPARE(QApplication::focusWidget(), w.lvPages->activeView());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QTRY_COMPARE_WITH_TIMEOUT(w.lvPages->Count(), 2, 5000);
        QCOMPARE(w.lvPages->Item(1)->Text(), QString("a"));
        QCOMPARE(w.lvPages->Item(2)->Text(), QString("c"));
        w.close();
    }

    // F5 and the folder menu's "Refresh" show a picture copied into the shown folder, keeping the selection.
    void refreshShowsACopiedPicture()
    {
        ScriptedInteraction seam;
        const QString dir = testenv::freshDir("refresh");
        photo(dir + "/a.jpg", QColor(200, 40, 40));
        photo(dir + "/b.jpg", QColor(40, 200, 40));
        Window win;
        QVERIFY(win.ready);
        frmMain& w = *win.w;
        QVERIFY(win.list(dir, 2));
        w.lvFolder->setSelectedItem(w.lvFolder->Item(2));

        QVERIFY(QFile::copy(dir + "/a.jpg", dir + "/c.jpg"));
        QTest::keyClick(&w, Qt::Key_F5);
        QTRY_COMPARE_WITH_TIMEOUT(w.lvFolder->Count(), 3, 5000);
        QVERIFY(w.lvFolder->find(dir + "/c.jpg"));
        QCOMPARE(w.lvFolder->SelectedCount(), 1);
        QCOMPARE(w.lvFolder->SelectedItem()->Key(), dir + "/b.jpg");

        QVERIFY(w.mnuContextFolderRefresh);
        QCOMPARE(w.mnuContextFolderRefresh->text(), QString("Refresh"));
        QCOMPARE(w.mnuContextFolderRefresh->shortcut(), QKeySequence(Qt::Key_F5));
        QVERIFY(w.mnuContextFolderParent->actions().contains(w.mnuContextFolderRefresh));
        QVERIFY(QFile::copy(dir + "/b.jpg", dir + "/d.jpg"));
        w.mnuContextFolderRefresh->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(w.lvFolder->Count(), 4, 5000);

        // With the setting off, the listing writes nothing to the shared cache.
        DesktopSettings.WriteThumbnailCache = false;
        QVERIFY(QFile::copy(dir + "/a.jpg", dir + "/e.jpg"));
        QTest::keyClick(&w, Qt::Key_F5);
        QTRY_COMPARE_WITH_TIMEOUT(w.lvFolder->Count(), 5, 5000);
        QVERIFY(!QFile::exists(thumbcache::normalThumbnailPath(dir + "/e.jpg")));
        QVERIFY(QFile::exists(thumbcache::normalThumbnailPath(dir + "/d.jpg")));
        DesktopSettings.WriteThumbnailCache = true;
        w.close();
    }

    // A long listing shows its count and a Cancel; Cancel stops it at the next file, keeping the rows so far.
    void listingHasAVisibleCancel()
    {
        ScriptedInteraction seam;
        const QString dir = testenv::freshDir("many");
        testenv::writeTestPicture(dir + "/p0000.png", 1600, 1200, QColor(90, 30, 160), "PNG");
        for (int i = 1; i < 400; ++i)
            QFile::copy(dir + "/p0000.png", dir + QString("/p%1.png").arg(i, 4, 10, QChar('0')));
        Window win;
        QVERIFY(win.ready);
        frmMain& w = *win.w;
        // The listing yields once per file; a timer looks at the window meanwhile, as the user would.
        QPointer<QPushButton> cancel;
        bool barShown = false, countShown = false;
        int rowsAtClick = 0;
        QTimer watcher;
        watcher.setInterval(10);
        connect(&watcher, &QTimer::timeout, [&] {
            cancel = w.findChild<QPushButton*>("cmdCancelListing");
            if (!cancel || !cancel->isVisible() || w.lvFolder->Count() < 20)
                return;
            watcher.stop();
            barShown = w.pbQueue->isVisible();
            countShown = w.pbQueue->isTextVisible() && w.pbQueue->text().contains(" / 400");
            w.screen()->grabWindow(0).save(testenv::artifactsDir() + "/desktop_listing_cancel.png");
            rowsAtClick = w.lvFolder->Count();
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        watcher.start();
        w.ftvBrowse_FolderSelected(dir);
        QTRY_VERIFY_WITH_TIMEOUT(rowsAtClick > 0, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!w.fncFolderBrowser()->listing(), 10000);
        QVERIFY(barShown);
        QVERIFY(countShown);
        // Stopped at the next file: the row being added when Cancel came is the last.
        QVERIFY2(w.lvFolder->Count() <= rowsAtClick + 1, qPrintable(QString::number(w.lvFolder->Count())));
        QVERIFY(!cancel->isVisible());
        QVERIFY(!w.pbQueue->isVisible());
        w.close();
    }

    // Every standard key runs its command, is named in its tool tip, and does nothing while a long
    // operation runs.
    void shortcutTable()
    {
        ScriptedInteraction seam;
        const QString dir = testenv::freshDir("shortcuts");
        const QString other = testenv::freshDir("other");
        photo(dir + "/a.jpg", QColor(200, 40, 40));
        photo(other + "/x.jpg", QColor(40, 40, 200));
        Window win;
        QVERIFY(win.ready);
        frmMain& w = *win.w;
        QVERIFY(win.list(dir, 1));
        clickRow(w.lvFolder, 1);
        QTRY_COMPARE_WITH_TIMEOUT(w.ibMain->Tag, dir + "/a.jpg", 15000);

        for (const shortcuts::Entry& e : shortcuts::table())
            QCOMPARE(w.shortcutKeys(e.command), e.keys);
        QVERIFY(w.cmdPreviewPrint->toolTip().endsWith("(Ctrl+P)"));
        QVERIFY(w.cmdPreviewSave->toolTip().endsWith("(Ctrl+S)"));
        QVERIFY(w.cmdPreviewView->toolTip().contains("Ctrl+0"));
        QVERIFY(w.cmdPreviewView->toolTip().contains("F11"));

        // During a long operation none fires; the status bar says why.
        {
            LongOperation op;
            const int listings = w.fncFolderBrowser()->listingsStarted();
            const double zoom = w.ibMain->ImgZoom();
            for (auto [key, mods] : {std::pair{Qt::Key_F5, Qt::NoModifier}, std::pair{Qt::Key_Plus, Qt::NoModifier},
                                     std::pair{Qt::Key_O, Qt::ControlModifier},
                                     std::pair{Qt::Key_Q, Qt::ControlModifier}, std::pair{Qt::Key_F11, Qt::NoModifier}})
                QTest::keyClick(&w, key, mods);
            QCOMPARE(w.fncFolderBrowser()->listingsStarted(), listings);
            QCOMPARE(w.ibMain->ImgZoom(), zoom);
            QCOMPARE(seam.folderRequests, 0);
            QVERIFY(w.isVisible());
            QCOMPARE(w.sbMain->Panel("folder")->Text(), commandgate::refusalText());
        }

        const double fitted = w.ibMain->ImgZoom();
        QTest::keyClick(&w, Qt::Key_Plus);
        QVERIFY2(w.ibMain->ImgZoom() > fitted * 1.2, qPrintable(QString::number(w.ibMain->ImgZoom())));
        QTest::keyClick(&w, Qt::Key_Minus);
        QTest::keyClick(&w, Qt::Key_Minus);
        QVERIFY(w.ibMain->ImgZoom() < fitted);
        QTest::keyClick(&w, Qt::Key_0, Qt::ControlModifier);
        QVERIFY(w.ibMain->ImgFitToView());
        QCOMPARE(w.ibMain->ImgZoom(), fitted);

        QTest::keyClick(&w, Qt::Key_F11);
        QWidget* full = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((full =
                                      [] {
                                          for (QWidget* t : QApplication::topLevelWidgets())
                                              if (t->objectName() == "FullScreenPreview" && t->isVisible())
                                                  return t;
                                          return static_cast<QWidget*>(nullptr);
                                      }())
                                     != nullptr,
                                 5000);
        QVERIFY(full->isFullScreen());
        QTest::qWait(200);
        w.screen()->grabWindow(0).save(testenv::artifactsDir() + "/desktop_fullscreen.png");
        QPointer<QWidget> gone = full;
        QTest::keyClick(full, Qt::Key_Escape);
        QTRY_VERIFY(gone.isNull());
        QVERIFY(QTest::qWaitForWindowActive(&w));

        int printDialogs = 0;
        seam.modalHandlers.push_back([&](QDialog&) {
            ++printDialogs;
            return int(QDialog::Rejected);
        });
        QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(printDialogs, 1);

        seam.menuAnswers.push_back(QString());
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(seam.menuAnswers.empty());  // the Save Preview As menu was popped up

        const int listings = w.fncFolderBrowser()->listingsStarted();
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(w.fncFolderBrowser()->listingsStarted(), listings + 1);

        seam.folderAnswers.push_back(other);
        QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(seam.folderRequests, 1);
        QTRY_COMPARE_WITH_TIMEOUT(w.fncFolderBrowser()->fileMainPath(), other, 5000);

        QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!w.isVisible());
    }

    // Files dragged from a file manager: shown when dropped on the file list or the preview, added in
    // the dropped order (a multipage TIFF split) when dropped on the basket, and written as one PDF.
    void dropsFromAFileManager()
    {
        ScriptedInteraction seam;
        const QString dir = testenv::freshDir("dropped");
        const QString out = testenv::freshDir("dropout");
        photo(dir + "/p1.jpg", QColor(200, 40, 40));
        testenv::writeTestPicture(dir + "/p2.png", 500, 400, QColor(40, 200, 40), "PNG");
        for (int i = 0; i < 3; ++i)
            testenv::writeTestPicture(dir + QString("/t%1.tif").arg(i), 300, 200, QColor(40, 40, 60 * i + 60), "TIFF");
        QVERIFY(peer::run("tiffcp", {dir + "/t0.tif", dir + "/t1.tif", dir + "/t2.tif", out + "/multi.tif"}).exitCode
                == 0);
        Window win;
        QVERIFY(win.ready);
        frmMain& w = *win.w;

        // On the file list: the file's folder is listed with it selected and shown.
        QVERIFY(dropFiles(w.lvFolder->activeView()->viewport(), {dir + "/p2.png"}));
        QTRY_COMPARE_WITH_TIMEOUT(w.ibMain->Tag, dir + "/p2.png", 10000);
        QCOMPARE(w.fncFolderBrowser()->fileMainPath(), dir);
        QCOMPARE(w.lvFolder->SelectedItem()->Key(), dir + "/p2.png");
        // On the preview: a folder is listed.
        QVERIFY(dropFiles(w.PicViewImage, {out}));
        QTRY_COMPARE_WITH_TIMEOUT(w.fncFolderBrowser()->fileMainPath(), out, 10000);

        // On the basket, in the dropped order.
        QVERIFY(dropFiles(w.lvPages->activeView()->viewport(), {dir + "/p2.png", out + "/multi.tif", dir + "/p1.jpg"}));
        QTRY_COMPARE_WITH_TIMEOUT(w.lvPages->Count(), 5, 20000);
        QCOMPARE(w.lvPages->Item(1)->Text(), QString("p2"));
        QCOMPARE(w.lvPages->Item(5)->Text(), QString("p1"));
        QVERIFY(w.sbMain->Panel("queue")->Text().startsWith("5 "));
        // Not while a long operation runs.
        {
            LongOperation op;
            dropFiles(w.lvPages->activeView()->viewport(), {dir + "/t0.tif"});
            QCOMPARE(w.lvPages->Count(), 5);
        }
        QTest::qWait(300);
        w.screen()->grabWindow(0).save(testenv::artifactsDir() + "/desktop_drops.png");

        mpfx::answerOutputDialog(seam, out, "dropped", 2);
        w.subSaveAsMultiPage();
        const QString pdf = out + "/dropped.pdf";
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pdf), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(peer::pdfPages(pdf), 5, 20000);
        QVERIFY(peer::qpdfCheck(pdf));
        w.close();
    }

    // The built program: started with a folder, handed a file by a second start (which ends at once
    // with 0 and says nothing), then quit with Ctrl+Q; the folder it showed last is the file's.
    void programFromTheCommandLine()
    {
        const QString program = qEnvironmentVariable("VT_BINARY_DIR") + "/app/VelmoraTessivoF";
        const QString first = testenv::freshDir("cmd-first");
        const QString second = testenv::freshDir("cmd-second");
        photo(first + "/one.jpg", QColor(200, 40, 40));
        photo(second + "/two.jpg", QColor(40, 40, 200));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        QProcess running;
        running.setProcessEnvironment(env);
        running.start(program, {first});
        QVERIFY(running.waitForStarted(10000));
        const QString socket = instancechannel::socketPath();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 20000);
        QTest::qWait(1500);

        QProcess next;
        next.setProcessEnvironment(env);
        next.start(program, {second + "/two.jpg"});
        QVERIFY(next.waitForFinished(20000));
        QCOMPARE(next.exitCode(), 0);
        QCOMPARE(next.readAllStandardOutput(), QByteArray());
        QCOMPARE(next.readAllStandardError(), QByteArray());
        QCOMPARE(running.state(), QProcess::Running);
        QTest::qWait(2000);
        peer::run("import", {"-window", "root", testenv::artifactsDir() + "/desktop_second_start.png"});

        // Ctrl+Q into the program's window ends it through the normal close, which saves the settings.
        const peer::Result found = peer::run("xdotool", {"search", "--onlyvisible", "--name", "Velmora Tessivo"});
        const QString id = QString::fromLatin1(found.stdOut).split('\n', Qt::SkipEmptyParts).value(0);
        QVERIFY2(!id.isEmpty(), found.out.constData());
        peer::run("xdotool", {"windowfocus", "--sync", id});
        peer::run("xdotool", {"key", "--clearmodifiers", "ctrl+q"});
        QVERIFY(running.waitForFinished(20000));
        QCOMPARE(running.exitCode(), 0);
        QSettings ini(qEnvironmentVariable("XDG_CONFIG_HOME") + "/Korvane Imaging/Velmora Tessivo Free.ini",
                      QSettings::IniFormat);
        QCOMPARE(ini.value("Browse/browsePath").toString(), second);
    }
};

VT_QTEST_MAIN(tst_desktop_x11)
#include "desktop_x11_test.moc"
