// Photos as phones and cameras make them, end to end in the main window on a real X server: a folder of
// HEIC, AVIF and DNG files is listed with their thumbnails, a turned one is previewed upright with its
// EXIF (an edit is refused, the file stays as it was), all go into the basket and out as one PDF, which
// pdfimages and pdftoppm read back. The window is saved as <build>/artifacts/camera_photos*.png.
#include "foundation/settings/Settings.h"
#include "mainwindow/browse/FolderBrowser.h"
#include "mainwindow/multipage/modDialogBox.h"
#include "tests/mainwindow/multipage/answer_output_dialog.h"
#include "mainwindow/shell/frmMain.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "platform/filesystem/FileSystemObject.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "tests/support/CameraSamples.h"
#include "tests/support/PeerTools.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

namespace {

QByteArray digest(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : "";
}

// The picture drawn whole and centred in a box as the lists draw it; the part it covers.
QRect drawnIn(QSize box, QSize picture)
{
    const QSize drawn = picture.scaled(box, Qt::KeepAspectRatio);
    return QRect(QPoint((box.width() - drawn.width()) / 2, (box.height() - drawn.height()) / 2), drawn);
}

}  // namespace

class tst_camera_photos_x11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listPreviewBasketAndPdf()
    {
        ScriptedInteraction seam;
        const camerasamples::Set s = camerasamples::writeSet(testenv::freshDir("camera-made"));
        QVERIFY(s.ok);
        const QString dir = testenv::freshDir("camera-photos");
        const QString out = testenv::freshDir("camera-out");
        struct File {
            QString source, name, type;
            int orientation;
        };
        const File files[] = {
            {s.heic, "1 phone.heic", "HEIC image", 1},         {s.avif, "2 phone.avif", "AVIF image", 1},
            {s.turnedHeic, "3 turned.heic", "HEIC image", 6},  {s.dng, "4 camera.dng", "DNG RAW image", 1},
            {s.turnedDng, "5 turned.dng", "DNG RAW image", 6},
        };
        for (const File& f : files)
            QVERIFY(QFile::copy(f.source, dir + "/" + f.name));

        FileSystem = filesystemobject::create();
        frmMain w;
        w.subSetupBrowseAndPreview();
        FolderSettings.view = 0;
        w.resize(1200, 860);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.subResize();
        w.ftvBrowse_FolderSelected(dir);
        QTRY_VERIFY_WITH_TIMEOUT(w.lvFolder->Count() == 5 && !w.fncFolderBrowser()->listing(), 20000);

        // Each row: the file's own thumbnail, upright; the type a user knows it by.
        for (int i = 0; i < 5; ++i) {
            const File& f = files[i];
            ListItem* row = w.lvFolder->Item(i + 1);
            QCOMPARE(row->Text(), f.name);
            QCOMPARE(row->SubItem(4), f.type);
            const QImage thumb = w.ilFolder->Picture(row->Key()).toImage();
            QVERIFY(!thumb.isNull());
            const QImage up = camerasamples::upright(s.picture, f.orientation);
            const QRect at = drawnIn(thumb.size(), up.size());
            const double d =
                camerasamples::meanDifference(thumb.copy(at.adjusted(1, 1, -1, -1)),
                                              up.scaled(at.size()).copy(QRect(QPoint(1, 1), at.size() - QSize(2, 2))));
            QVERIFY2(d >= 0 && d < 16, qPrintable(f.name + QString(" %1").arg(d)));
        }

        // The turned HEIC previewed: upright, at its own size, its EXIF in the panel.
        const QString turned = dir + "/3 turned.heic";
        const QByteArray before = digest(turned);
        w.subShowItem(w.lvFolder->Item(3));
        QTRY_COMPARE_WITH_TIMEOUT(w.ibMain->Tag, turned, 10000);
        QCOMPARE(w.ibMain->ImgWidth(), 480);
        QCOMPARE(w.ibMain->ImgHeight(), 640);
        QVERIFY(camerasamples::meanDifference(camerasamples::upright(s.picture, 6), w.ibMain->ImgBitmapHandle()) < 4);
        ListItem* make = nullptr;
        for (int i = 1; i <= w.lvExif->Count(); ++i)
            if (w.lvExif->Item(i)->Tag() == "Make")
                make = w.lvExif->Item(i);
        QVERIFY(make);
        QCOMPARE(make->SubItem(1), QString(camerasamples::kMake));
        QCOMPARE(make->SmallIcon(), QString());  // no edit mark
        QTest::qWait(300);
        w.screen()->grabWindow(0).save(testenv::artifactsDir() + "/camera_photos_preview.png");

        // An edit is refused with a message, before any dialog; the file is not rewritten.
        w.lvExif->setSelectedItem(make);
        w.cmdEXIFBar_Click(0);
        QVERIFY(seam.modalTitles.isEmpty());
        QCOMPARE(int(seam.messages.size()), 1);
        QVERIFY2(seam.messages.back().prompt.contains("read-only"), qPrintable(seam.messages.back().prompt));
        QCOMPARE(digest(turned), before);
        QCOMPARE(make->SubItem(1), QString(camerasamples::kMake));

        // All into the basket, then one PDF.
        w.lvFolder->selectAll();
        w.cmdAddToQueue_Click();
        QTRY_COMPARE_WITH_TIMEOUT(w.lvPages->Count(), 5, 20000);
        QTest::qWait(300);
        w.screen()->grabWindow(0).save(testenv::artifactsDir() + "/camera_photos_basket.png");
        mpfx::answerOutputDialog(seam, out, "photos", 2);
        w.subSaveAsMultiPage();
        const QString pdf = out + "/photos.pdf";
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pdf), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(peer::pdfPages(pdf), 5, 30000);
        QVERIFY(peer::qpdfCheck(pdf));
        const QList<QSize> images = peer::pdfImageSizes(pdf);
        QCOMPARE(images.size(), 5);
        for (int i = 0; i < 5; ++i) {
            const QImage up = camerasamples::upright(s.picture, files[i].orientation);
            QCOMPARE(images.at(i), up.size());
            const QImage page = peer::pdfPageScaled(pdf, i + 1, up.size());
            const double d = camerasamples::meanDifference(up, page);
            QVERIFY2(d >= 0 && d < 6, qPrintable(files[i].name + QString(" %1").arg(d)));
        }
        QCOMPARE(digest(turned), before);
        w.close();
    }
};

VT_QTEST_MAIN(tst_camera_photos_x11)
#include "camera_photos_x11_test.moc"
