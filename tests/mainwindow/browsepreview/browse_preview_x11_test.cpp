// End to end on a real X server: the main window browses a fixture folder in the thumbnail view, a
// click on a row shows its image in the preview, and the screen is saved as an artefact
// (<build>/artifacts/browse_preview_x11.png).
#include "platform/filesystem/FileSystemObject.h"
#include "mainwindow/browse/FolderBrowser.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "mainwindow/preview/PreviewDisplay.h"
#include "tests/support/ScriptedInteraction.h"
#include "foundation/settings/Settings.h"
#include "platform/statusbar/StatusBar.h"
#include "tests/support/TestEnv.h"
#include "mainwindow/shell/frmMain.h"
#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QTest>
#include <QTreeView>

namespace {
void writePhoto(const QString& path, int w, int h, QColor c) { testenv::writeTestPicture(path, w, h, c, "JPEG"); }
}

class tst_browse_preview_x11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void browseClickAndPreview()
    {
        ScriptedInteraction seam;
        const QString dir = testenv::freshDir("photos");
        writePhoto(dir + "/A.JPG", 800, 600, QColor(30, 90, 200));
        writePhoto(dir + "/b.jpg", 640, 480, QColor(200, 60, 40));
        writePhoto(dir + "/c.jpg", 300, 500, QColor(40, 160, 60));
        QFile t(dir + "/notes.txt");
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.close();

        FileSystem = filesystemobject::create();
        frmMain w;
        w.subSetupBrowseAndPreview();
        FolderSettings.view = 0;
        w.resize(1200, 860);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.subResize();

        w.ftvBrowse_FolderSelected(dir);
        QTRY_COMPARE_WITH_TIMEOUT(w.lvFolder->Count(), 3, 5000);
        QTRY_VERIFY(!w.fncFolderBrowser()->listing());
        QVERIFY(!w.pbQueue->isVisible());
        QCOMPARE(w.sbMain->Panel("folder")->Text(), "Current Folder - " + dir);
        QCOMPARE(w.ilFolder->Count(), 3);

        // A user's click on the row of A.JPG.
        ListItem* row = w.lvFolder->find(dir + "/A.JPG");
        QVERIFY(row);
        QAbstractItemView* view = w.lvFolder->activeView();
        const QModelIndex index = view->model()->index(row->Index() - 1, 0);
        view->scrollTo(index);
        const QRect r = view->visualRect(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        QTRY_COMPARE_WITH_TIMEOUT(w.ibMain->Tag, dir + "/A.JPG", 5000);
        QVERIFY(w.ibMain->isVisible());
        QCOMPARE(w.ibMain->ImgWidth(), 800);
        // "Best Fit" is checked on a first start: the photo is fitted into the smaller preview.
        QVERIFY(w.mnuPreviewFit[0]->isChecked());
        QVERIFY2(w.ibMain->ImgZoom() < 100, qPrintable(QString::number(w.ibMain->ImgZoom())));
        QVERIFY(w.sbMain->Panel("filename")->Text().startsWith("A.JPG  1 page(s)"));
        QTest::qWait(300);

        QDir().mkpath(qEnvironmentVariable("VT_BINARY_DIR") + "/artifacts");
        const QString shot = qEnvironmentVariable("VT_BINARY_DIR") + "/artifacts/browse_preview_x11.png";
        const QPixmap screen = w.screen()->grabWindow(0);
        QVERIFY(screen.save(shot));
        // The preview shows the photo: the middle of the box is its yellow disc.
        const QImage box = w.ibMain->grab().toImage();
        const QColor mid = box.pixelColor(box.width() / 2, box.height() / 2);
        QVERIFY2(mid.red() > 200 && mid.green() > 200 && mid.blue() < 80, qPrintable(mid.name()));
        w.close();
    }
};

VT_QTEST_MAIN(tst_browse_preview_x11)
#include "browse_preview_x11_test.moc"
