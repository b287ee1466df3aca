/*
 * Drives the Splitter widget through resizes, mouse drags and saved properties and compares its
 * bar, panes and signals. Widget geometry is in pixels and barRect in twips, 15 to the pixel. A
 * resize places bar and panes from the stored percentage, while a drag changes that percentage on
 * each accepted move and shifts the panes only on release.
 */
#include "controls/splitter/Splitter.h"
#include "tests/support/TestEnv.h"
#include <QLabel>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QtTest>

class TestSplitter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eventsInDeclarationOrder()
    {
        const QMetaObject& mo = Splitter::staticMetaObject;
        QStringList names;
        // Starting at methodOffset leaves out inherited methods, so a signal added, renamed or
        // moved in Splitter itself breaks the comparison.
        for (int i = mo.methodOffset(); i < mo.methodCount(); ++i)
            if (mo.method(i).methodType() == QMetaMethod::Signal)
                names << QString::fromLatin1(mo.method(i).name());
        QCOMPARE(names, QStringList({"Resize", "SplitComplete", "SplitMove", "SplitBegin"}));
    }

    void resizePlacesBarAndPanes()
    {
        Splitter s;
        auto* a = new QLabel(&s);
        auto* b = new QLabel(&s);
        s.setLeftOrTopControl(a);
        s.setRightOrBottomControl(b);
        s.setSplitterPosition(30);
        s.show();
        // Created after show, so that only the explicit resize below is counted.
        QSignalSpy resized(&s, &Splitter::Resize);
        s.resize(600, 200);  // 9000 x 3000 twips
        QCOMPARE(resized.count(), 1);
        // 30 percent of 9000 twips is 2700; 70 is the default bar width.
        QCOMPARE(s.barRect(), QRectF(2700, 0, 70, 3000));
        QCOMPARE(a->geometry(), QRect(0, 0, 180, 200));
        QCOMPARE(b->geometry(), QRect(185, 0, 600 - 185, 200));  // 2770 twips = 184.67 px -> 185
        // The bar ends at 180 + 5 = 185, exactly where the second pane begins, so rounding leaves
        // neither gap nor overlap.
        QCOMPARE(s.picSplitter()->geometry(), QRect(180, 0, 5, 200));
    }

    void dragWithMouseMovesPanesOnRelease()
    {
        Splitter s;
        auto* a = new QLabel(&s);
        auto* b = new QLabel(&s);
        s.setLeftOrTopControl(a);
        s.setRightOrBottomControl(b);
        s.resize(600, 200);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QSignalSpy begin(&s, &Splitter::SplitBegin), move(&s, &Splitter::SplitMove),
            complete(&s, &Splitter::SplitComplete);
        QWidget* bar = s.picSplitter();
        QCOMPARE(bar->x(), 300);
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(0, 10));
        QVERIFY(s.picMover()->isVisible());
        // To 200 px: pointer -100 px inside the bar = -1500 twips; p = 3000 of 9000 -> 33.
        QMouseEvent mv(QEvent::MouseMove, QPointF(-100, 10), bar->mapToGlobal(QPointF(-100, 10)), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
        // The event carries the held left button; a move without it is ignored.
        QApplication::sendEvent(bar, &mv);
        QCOMPARE(s.SplitterPosition(), 33);
        QCOMPARE(a->width(), 300);  // panes wait for the release
        // Beyond the minimum (10% = 900 twips = 60 px): refused, still reported.
        QMouseEvent mv2(QEvent::MouseMove, QPointF(-250, 10), bar->mapToGlobal(QPointF(-250, 10)), Qt::NoButton,
                        Qt::LeftButton, Qt::NoModifier);
        // Measured from the bar's start at 300 px, -250 points to 50 px, which is less than the 60
        // px minimum.
        QApplication::sendEvent(bar, &mv2);
        QCOMPARE(s.SplitterPosition(), 33);
        QCOMPARE(move.count(), 2);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(-100, 10));
        QCOMPARE(begin.count(), 1);
        QCOMPARE(complete.count(), 1);
        QVERIFY(!s.picMover()->isVisible());
        // The panes follow the dragged edge, not the percentage: 4500 - 1500 = 3000 twips is 200
        // px, whereas 33 percent of 9000 would give 2970 twips, or 198 px.
        QCOMPARE(a->width(), 200);
        QCOMPARE(b->x(), 205);                                         // 3070 twips = 204.67 px
        QVERIFY(!s.changedProperties().contains("SplitterPosition"));  // a drag marks nothing
    }

    void hoverWithoutButtonChangesNothing()
    {
        Splitter s;
        s.resize(600, 200);
        QSignalSpy move(&s, &Splitter::SplitMove);
        QMouseEvent mv(QEvent::MouseMove, QPointF(-100, 10), QPointF(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(s.picSplitter(), &mv);
        QCOMPARE(s.SplitterPosition(), 50);
        QCOMPARE(move.count(), 0);
    }

    void onePaneAndDesignTime()
    {
        Splitter s;
        auto* a = new QLabel(&s);
        a->setGeometry(1, 2, 3, 4);
        s.setUserMode(false);
        s.setLeftOrTopControl(a);
        s.show();
        s.resize(300, 100);
        QCOMPARE(a->geometry(), QRect(1, 2, 3, 4));  // design time: panes never move
        // The bar follows the size even at design time: half of 300 px.
        QCOMPARE(s.picSplitter()->x(), 150);
        s.setUserMode(true);
        // Places the pane at the current size, with no resize needed after the mode change.
        s.Refresh();
        QCOMPARE(a->geometry(), QRect(0, 0, 150, 100));
    }

    void orientationMovesBarNotPanes()
    {
        Splitter s;
        auto* a = new QLabel(&s);
        s.setLeftOrTopControl(a);
        s.resize(300, 100);
        const QRect before = a->geometry();
        s.setOrientation(1);
        // The window is 4500 x 1500 twips, so the bar now runs across the full width at half the
        // height, 750.
        QCOMPARE(s.barRect(), QRectF(0, 750, 4500, 70));
        QCOMPARE(a->geometry(), before);
        s.show();
        // The height has to differ, because Qt sends no resize event for an unchanged size. 101 px
        // is 1515 twips; half of that, cut to 757, rounds to 50 px.
        s.resize(300, 101);
        QCOMPARE(a->geometry(), QRect(0, 0, 300, 50));
    }

    void propertyBagRoundTripAndChangedKeys()
    {
        QWidget host;
        Splitter s(&host);
        auto* a = new QLabel(&s);
        s.setLeftOrTopControl(a);
        s.setSplitterMax(80);
        // The maximum is already 80, so 85 is clamped to 80, the value expected after reading
        // back. Setting the position first would store 85 unclamped.
        s.setSplitterPosition(85);
        s.setSplitterColor(0x0000FF);
        QVERIFY(s.changedProperties().contains("SplitterMax"));
        QVERIFY(s.changedProperties().contains("SplitterColor"));
        QVERIFY(s.changedProperties().contains("LeftOrTopControl"));
        PropertyBag bag;
        s.WriteProperties(bag);
        // The write order lists every property, including those whose value is the default and is
        // therefore left out of the bag.
        QCOMPARE(bag.writeOrder(),
                 QStringList({"Enabled", "LeftOrTopControl", "Orientation", "RightOrBottomControl", "SplitterPosition",
                              "SplitterMax", "SplitterMin", "SplitterColor", "SplitterWidth"}));
        QVERIFY(!bag.contains("SplitterWidth"));  // defaults are not stored
        Splitter t(&host);
        t.ReadProperties(bag, true);
        QCOMPARE(t.SplitterMax(), 80);
        QCOMPARE(t.SplitterPosition(), 80);
        QCOMPARE(t.SplitterColor(), 0x0000FFu);
        // The label is a child of s, yet t gets the same widget back, so the stored entry must be
        // resolved beyond t's own children.
        QCOMPARE(t.LeftOrTopControl(), a);
    }

    void deletedPaneIsSkipped()
    {
        Splitter s;
        auto* a = new QLabel(&s);
        auto* b = new QLabel(&s);
        s.setLeftOrTopControl(a);
        s.setRightOrBottomControl(b);
        // The splitter still has this label set as its first pane; the next resize must pass over
        // it and place the other one. The bar ends at 3000 + 70 twips, 204.67 px, which rounds to
        // 205.
        delete a;
        s.show();
        s.resize(400, 100);
        QCOMPARE(b->x(), 200 + 5);
    }
};

VT_QTEST_MAIN(TestSplitter)
#include "splitter_test.moc"
