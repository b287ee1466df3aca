// The capture roads offscreen with an injected grabber: the region picker driven by synthetic mouse events
// (the cut, its pixels, the outline left out), a grab that gives nothing, refused capture names, and the
// capture file and basket row.
#include "tests/mainwindow/acquisition/acquisition_fixture.h"
#include "mainwindow/acquisition/fCaptureRectangle.h"
#include "mainwindow/acquisition/frmCapture.h"
#include "mainwindow/mousetools/SelectionEditor.h"
#include "platform/screengrab/modCapture.h"
#include <QFileInfo>
#include <QPainter>
#include <QtTest>

namespace {
// A grab whose every pixel tells where it is.
QImage patternScreen(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 40 + (y / 256) * 80));
    return img;
}
}

class TestCapture : public QObject {
    Q_OBJECT
    QString m_folder;
    QImage m_screen;
    int m_grabs = 0;

private Q_SLOTS:
    void initTestCase()
    {
        m_screen = patternScreen(modCapture::screenSize());
        modCapture::setGrabber([this](int l, int t, int w, int h) {
            ++m_grabs;
            return m_screen.copy(l, t, w, h);
        });
    }
    void init() { m_folder = freshCaptureFolder(); }

    void regionDraggedFromBottomRightToTopLeft()
    {
        AcquisitionWindow w;
        ScriptedInteraction ui;
        frmCapture* dlg = nullptr;
        ui.modalHandlers.push_back([&](QDialog& d) {
            dlg = qobject_cast<frmCapture*>(&d);
            dlg->CmdCustom_Click();  // Foreground: grabbed at once and handed to the picker
            return 0;
        });
        w.acq->subShowCapture();
        QVERIFY(dlg);
        fCaptureRectangle* picker = w.acq->fncRegionPicker();
        QCOMPARE(picker->intSelectionState, int16_t(1));
        QCOMPARE(picker->ImageBox1->ImgPicture(), m_screen);
        ImageBox* box = picker->ImageBox1;
        QTest::mousePress(box, Qt::LeftButton, {}, QPoint(300, 220));
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(box, QPoint(300 - 50 * i, 220 - 40 * i));
        QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(100, 60));
        QCOMPARE(picker->intSelectionState, int16_t(3));
        QVERIFY(!box->overlay().empty());  // outline and handles are shown
        picker->cmdBar_Click(1);
        QCOMPARE(picker->lastCut, QRect(QPoint(100, 60), QPoint(300, 220)));
        // The preview holds the cut, pixel for pixel the grab's, with no outline in it.
        QCOMPARE(w.ibMain->ImgPicture(), m_screen.copy(QRect(QPoint(100, 60), QPoint(300, 220))));
        QVERIFY(box->overlay().empty());
        QCOMPARE(w.lvPages->Count(), 1);
        const QString path = w.lvPages->Item(1)->Tag();
        QVERIFY(path.startsWith(m_folder + QStringLiteral("Captured_")) && path.endsWith(QStringLiteral(".jpg")));
        QCOMPARE(QImage(path).size(), QSize(201, 161));
        QCOMPARE(w.lvPages->Item(1)->SubItem(1), QStringLiteral("201 X 161"));
        QCOMPARE(w.host.shown, path);
        QVERIFY(w.host.original.isValid());
        QVERIFY(w.window.isMaximized() || w.window.windowState() & Qt::WindowMaximized);
    }

    void staleHoverNeverAcceptsAnEmptyRegion()
    {
        AcquisitionWindow w;
        ScriptedInteraction ui;
        fCaptureRectangle* picker = w.acq->fncRegionPicker();
        picker->ShowPicture(m_screen);
        ImageBox* box = picker->ImageBox1;
        QTest::mousePress(box, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseMove(box, QPoint(80, 80));
        QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(80, 80));
        QTest::mouseMove(box, QPoint(50, 50));  // hover inside: hit 9
        QCOMPARE(picker->editor->intSelectionHit, int16_t(9));
        picker->cmdBar_Click(0);  // new selection: the rectangle is gone, the hit stays
        QCOMPARE(picker->editor->intSelectionHit, int16_t(9));
        QTest::mouseDClick(box, Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(w.lvPages->Count(), 0);
        // Accepting with no rectangle drawn takes nothing either.
        picker->cmdBar_Click(1);
        QCOMPARE(w.lvPages->Count(), 0);
        QVERIFY(QDir(m_folder).entryList(QDir::Files).isEmpty());
    }

    void theToolbarComesBackOnlyWhereThePickerShowsIt()
    {
        AcquisitionWindow w;
        fCaptureRectangle* picker = w.acq->fncRegionPicker();
        picker->ShowPicture(m_screen);
        QVERIFY(picker->Toolbar1->isVisible());
        picker->cmdBar_Click(2);
        QVERIFY(!picker->Toolbar1->isVisible());
        // The pointer over the image at the top of the screen, idle or drawing a rectangle across the top
        // edge, leaves the toolbar hidden: it would cover the rectangle being drawn.
        ImageBox* box = picker->ImageBox1;
        QTest::mouseMove(box, QPoint(200, 4));
        QVERIFY(!picker->Toolbar1->isVisible());
        QTest::mousePress(box, Qt::LeftButton, {}, QPoint(300, 200));
        QTest::mouseMove(box, QPoint(250, 100));
        QTest::mouseMove(box, QPoint(200, 3));
        QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(200, 3));
        QVERIFY(!picker->Toolbar1->isVisible());
        // A double-click on the image outside the rectangle shows it; the bare window's top edge too.
        picker->OnImgMouseMove(0, 500, 500);
        picker->OnImgDoubleClick();
        QVERIFY(picker->Toolbar1->isVisible());
        picker->cmdBar_Click(2);
        picker->Form_MouseMove(0, 0, 100, 5);
        QVERIFY(picker->Toolbar1->isVisible());
        // Accepting keeps it as it is for the next region.
        picker->cmdBar_Click(2);
        picker->cmdBar_Click(1);
        picker->ShowPicture(m_screen);
        QVERIFY(!picker->Toolbar1->isVisible());
        picker->cmdBar_Click(3);
    }

    void nullGrabIsReportedOnceAndChangesNothing()
    {
        AcquisitionWindow w;
        ScriptedInteraction ui;
        const QImage before(QSize(40, 30), QImage::Format_RGB32);
        w.ibMain->ImgBitmapHandle(before);
        modCapture::setGrabber([](int, int, int, int) { return QImage(); });
        w.acq->capturePicture(0);
        w.acq->capturePicture(1);
        modCapture::setGrabber([this](int l, int t, int wd, int h) { return m_screen.copy(l, t, wd, h); });
        QCOMPARE(int(ui.messages.size()), 2);  // one report per grab
        QCOMPARE(ui.messages[0].prompt, QStringLiteral("There was an internal error! Please try again!"));
        QCOMPARE(ui.messages[0].title, QStringLiteral("INTERNAL ERROR!"));
        QCOMPARE(w.ibMain->ImgPicture(), before);
        QVERIFY(!w.host.original.isValid());
        QCOMPARE(w.lvPages->Count(), 0);
        QVERIFY(QDir(m_folder).entryList(QDir::Files).isEmpty());
    }

    void wholeScreenCaptureAndRefusedNames()
    {
        AcquisitionWindow w;
        ScriptedInteraction ui;
        w.acq->capturePicture(1);
        QCOMPARE(w.lvPages->Count(), 1);
        QCOMPARE(QImage(w.lvPages->Item(1)->Tag()).size(), m_screen.size());
        QCOMPARE(w.ibMain->ImgPicture(), m_screen);
        for (const QString& stem : {QStringLiteral("../up"), QStringLiteral("a/b")}) {
            CaptureSettings.GenericName = stem;
            w.acq->capturePicture(1);
        }
        QCOMPARE(int(ui.messages.size()), 2);
        QCOMPARE(w.lvPages->Count(), 1);
        QCOMPARE(QDir(m_folder).entryList(QDir::Files).size(), 1);
        // A missing capture folder: the permission message, no row.
        CaptureSettings.GenericName = QStringLiteral("Captured");
        CaptureSettings.folderPath = m_folder + QStringLiteral("gone/");
        w.acq->capturePicture(1);
        QCOMPARE(int(ui.messages.size()), 3);
        QVERIFY(ui.messages[2].prompt.startsWith(QStringLiteral("You don't seem to have adequate permission")));
        QCOMPARE(w.lvPages->Count(), 1);
    }

    void captureNamesNeverReplaceAnEarlierCapture()
    {
        // Every name but one taken: the capture takes the free one, the others are untouched.
        for (int n = 0; n < 9999; ++n)
            if (n != 4021) {
                QFile f(m_folder + QStringLiteral("Captured_%1.jpg").arg(n));
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
        AcquisitionWindow w;
        ScriptedInteraction ui;
        w.acq->capturePicture(1);
        QCOMPARE(w.lvPages->Count(), 1);
        QCOMPARE(w.lvPages->Item(1)->Tag(), m_folder + QStringLiteral("Captured_4021.jpg"));
        QCOMPARE(QFileInfo(m_folder + QStringLiteral("Captured_17.jpg")).size(), 0);
    }
};

VT_QTEST_MAIN(TestCapture)
#include "capture_test.moc"
