/*
 * Drives ImageBox without showing a window: pixels are checked by grabbing the widget into an
 * image, mouse input is sent as events and read back through signal spies, and saved files are
 * checked by tiffinfo or by their first bytes. Each slot builds its own box, so no state passes
 * from one test to the next.
 */
#include "platform/imagebox/box/ImageBox.h"
#include "tests/support/TestEnv.h"
#include <QFile>
#include <QPainter>
#include "tests/support/PeerTools.h"
#include <QSignalSpy>
#include <QTest>

namespace {
// Clockwise from the top left: red, green, blue, white. The right and lower parts take w - w / 2
// and h - h / 2, so odd sizes are covered too; a new QImage is uninitialised and a gap would hold
// random pixels.
QImage quadrants(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    p.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::green);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::blue);
    p.fillRect(0, h / 2, w / 2, h - h / 2, Qt::white);
    return img;
}
}

class TestImageBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fitFollowsTheBoxSizeAtOnceEvenWhileHidden()
    {
        ImageBox box;
        box.resize(200, 100);
        box.ImgBitmapHandle(QImage(400, 400, QImage::Format_RGB32));
        box.ImgFitToView(true);
        // The tighter side decides: 100 / 400 is less than 200 / 400, so the picture shrinks to a
        // quarter.
        QCOMPARE(QSize(box.ImgViewWidth(), box.ImgViewHeight()), QSize(100, 100));
        box.Width(50);
        box.Height(300);
        QCOMPARE(QSize(box.ImgViewWidth(), box.ImgViewHeight()), QSize(50, 50));
        // Now the width is tighter: 50 / 400 = 0.125, given as a percentage.
        QCOMPARE(box.ImgZoom(), 12.5);
        box.ImgFitToView(false);
        box.ImgZoom(100);
        QCOMPARE(box.ImgViewWidth(), 400);
        QVERIFY(!box.isVisible());
    }

    void paintsTheImageAtItsShownSize()
    {
        ImageBox box;
        box.ImgBitmapHandle(quadrants(100, 50));
        box.ImgFitToView(true);
        box.resize(50, 50);
        // Halved to 50 x 25, the picture has its quadrant borders at x = 25 and y = 12.5; the
        // sampled points keep clear of them, so smoothing at the edges cannot change the result.
        const QImage shot = box.grab().toImage();
        shot.save(testenv::freshDir("shots") + "/fit.png");
        QCOMPARE(shot.pixel(5, 5), qRgb(255, 0, 0));
        QCOMPARE(shot.pixel(45, 5), qRgb(0, 255, 0));
        QCOMPARE(shot.pixel(45, 20), qRgb(0, 0, 255));
        QCOMPARE(shot.pixel(5, 20), qRgb(255, 255, 255));
        QCOMPARE(shot.pixel(5, 40), box.palette().window().color().rgb());  // below the 50 x 25 view

        box.ImgFitToView(false);
        box.ImgZoom(100);
        box.resize(100, 50);
        // At 100 percent in a box of the picture's own size, pixels map one to one and can be
        // compared exactly. QImage's comparison also looks at the format, hence the conversion.
        QCOMPARE(box.grab().toImage().convertToFormat(QImage::Format_RGB32), quadrants(100, 50));
    }

    void overlayDrawnTwiceLeavesTheViewAsItWas()
    {
        ImageBox box;
        box.ImgBitmapHandle(quadrants(60, 40));
        box.resize(60, 40);
        const QImage before = box.grab().toImage();
        box.ImgDrawStyle = 1;
        box.ImgDrawRectangle(5, 5, 31, 21);
        box.ImgDrawStyle = 0;
        box.ImgDrawRectangle(4, 4, 7, 7);  // a handle over the outline's corner
        const QImage with = box.grab().toImage();
        with.save(testenv::freshDir("shots") + "/overlay.png");
        QVERIFY(with != before);
        // The mask flips the colour bits and leaves alpha alone: red FFFF0000 becomes FF00FFFF.
        // Two flips of one pixel would cancel out and fail here.
        QCOMPARE(with.pixel(5, 5) ^ 0x00FFFFFFu, before.pixel(5, 5) ^ 0u);  // handle and outline: inverted
        QCOMPARE(with.pixel(15, 15), before.pixel(15, 15));                 // inside stays
        // The overlay must not reach the stored picture, only the view.
        QVERIFY(box.ImgBitmapHandle() == quadrants(60, 40));
        // Inverting twice gives the old value back, so each rectangle is repeated with the same
        // coordinates and the same style; a different style could touch other pixels and leave
        // traces.
        box.ImgDrawRectangle(4, 4, 7, 7);
        box.ImgDrawStyle = 1;
        box.ImgDrawRectangle(5, 5, 31, 21);
        QCOMPARE(box.grab().toImage(), before);
    }

    void mouseEventsInViewPixelsWithButtonAndShiftCodes()
    {
        ImageBox box;
        box.resize(80, 60);
        QSignalSpy down(&box, &ImageBox::MouseDown);
        QSignalSpy move(&box, &ImageBox::MouseMove);
        QSignalSpy up(&box, &ImageBox::MouseUp);
        QTest::mousePress(&box, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(10, 7));
        QTest::mouseRelease(&box, Qt::RightButton, Qt::AltModifier, QPoint(12, 9));
        QTest::mousePress(&box, Qt::LeftButton, Qt::NoModifier, QPoint(1, 2));
        // A move has no button of its own, only the set of those held down, so the expected 1 has
        // to come from the held buttons.
        QMouseEvent drag(QEvent::MouseMove, QPointF(30, 20), QPointF(30, 20), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&box, &drag);
        QCOMPARE(down.size(), 2);
        // The arguments are button, modifier code, x and y; Shift with Ctrl gives 3, and Alt alone
        // gives 4 in the release below.
        QCOMPARE(down[0], (QList<QVariant>{2, 3, 10, 7}));
        QCOMPARE(up[0], (QList<QVariant>{2, 4, 12, 9}));
        QCOMPARE(down[1], (QList<QVariant>{1, 0, 1, 2}));
        QCOMPARE(move.last(), (QList<QVariant>{1, 0, 30, 20}));
    }

    void savesTiffAndPdfThroughTheDocumentRules()
    {
        const QString dir = testenv::freshDir("save");
        ImageBox box;
        box.ImgBitmapHandle(quadrants(40, 30));
        box.ImgColorFormat = 0;
        box.ImgTiffCompression = 2;  // Group 4 makes the page bilevel
        box.ImgSaveFile(dir + "/a.tif");
        const QString text = QString::fromLocal8Bit(peer::tiffinfo(dir + "/a.tif").stdOut);
        QVERIFY2(text.contains("CCITT Group 4") && text.contains("Bits/Sample: 1"), qPrintable(text));
        // Only the name differs from the call above, so its extension selects PDF.
        box.ImgSaveFile(dir + "/a.pdf");
        QFile pdf(dir + "/a.pdf");
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
    }

    void hostProperties()
    {
        QWidget host;
        ImageBox box(&host);
        box.Tag = "/some/file.tif";
        box.Left(5);
        box.Top(6);
        box.Width(70);
        box.Height(30);
        QCOMPARE(box.geometry(), QRect(5, 6, 70, 30));
        // QWidget::isVisible() is false as long as the parent is not shown, so the property has to
        // report the box's own setting instead.
        QVERIFY(box.Visible());  // the property, while the host window is not shown
        box.Visible(false);
        QVERIFY(!box.Visible());
        QCOMPARE(box.Tag, QString("/some/file.tif"));
    }
};

VT_QTEST_MAIN(TestImageBox)
#include "imagebox_test.moc"
