// "Save Preview As" > "Image document" and the basket's "Save as image document" both open the imaging
// control's own save dialog and write the picture shown.
#include "core/Globals.h"
#include "foundation/files/FileHelpers.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include "foundation/startup/Startup.h"
#include "mainwindow/shell/frmMain.h"
#include <QAction>
#include <QImage>
#include <QImageReader>
#include <QTest>

// Both save commands are triggered through their menu actions on a real main window, with the file
// dialogs answered by a script. The first saves a picture that was put straight into the image
// control, the second the picture of a selected basket row. Each answer has to be queued before
// its action is triggered, and the request count shows that each command asked once. The written
// files are then read back.
class tst_SaveImageDocument : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { subFormInitialize(); }
    void init() { subSetupFS(); }

    void bothCommandsSaveThePictureShown()
    {
        ScriptedInteraction seam;
        const QString dir = testenv::freshDir(QStringLiteral("imagedoc"));
        QImage picture(48, 32, QImage::Format_RGB32);
        picture.fill(QColor(10, 120, 200));
        const QString source = dir + QStringLiteral("/row.png");
        QVERIFY(picture.save(source));

        frmMain w;
        w.ibMain->ImgBitmapHandle(picture);
        // The answer is a path without extension plus the number of the chosen file type. The type
        // supplies the extension: 3 gives preview.png here, and 1 gives basket.jpg below.
        seam.fileAnswers.push_back({dir + QStringLiteral("/preview"), 3});
        w.mnuSavePreviewAs.value(0)->trigger();
        QCOMPARE(seam.fileRequests.size(), size_t(1));
        QCOMPARE(QImage(dir + QStringLiteral("/preview.png")).size(), QSize(48, 32));

        // The key is the path in lower case, while the tag keeps the spelling used on disk.
        ListItem* row = w.lvPages->Add(0, source.toLower(), QStringLiteral("row"));
        row->setTag(source);
        w.lvPages->setSelectedItem(row);
        seam.fileAnswers.push_back({dir + QStringLiteral("/basket"), 1});
        w.mnuContext.value(0)->trigger();
        QCOMPARE(seam.fileRequests.size(), size_t(2));
        // The format comes from the file's data, so a picture of another type under a .jpg name
        // would be caught.
        QCOMPARE(QImageReader(dir + QStringLiteral("/basket.jpg")).format(), QByteArray("jpeg"));
        QCOMPARE(QImage(dir + QStringLiteral("/basket.jpg")).size(), QSize(48, 32));
    }
};

VT_QTEST_MAIN(tst_SaveImageDocument)
#include "SaveImageDocument_test.moc"
