/*
 * Drives the numeric-box and preview helpers with real Qt widgets and checks the text, positions
 * and scroll values that result. The key and range routines are first called directly, then
 * through NumericBoxFilter, where typing may pass the limits and losing focus corrects the text.
 * The geometry tests feed in plain sizes. Pan state lives outside the widgets, so begin, move and
 * end must come in that order.
 */
#include "platform/listview/ListView.h"
#include "foundation/input/NumericInput.h"
#include "tests/support/TestEnv.h"
#include "foundation/input/ViewHelpers.h"
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QtTest>

namespace {
// A picture box whose sizes the test sets directly. subSetScrollBars goes by image while fit is
// false and by view once it is true.
struct FakeBox : PreviewBox {
    QWidget w;
    bool fit = false;
    QSize image, view;
    QWidget* widget() override { return &w; }
    bool ImgFitToView() const override { return fit; }
    int ImgViewWidth() const override { return view.width(); }
    int ImgViewHeight() const override { return view.height(); }
    int ImgWidth() const override { return image.width(); }
    int ImgHeight() const override { return image.height(); }
};
}

class TestInput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keyPressTable()
    {
        // allowed is one extra character code to let through, or -1 for none: 45 lets '-' pass but
        // still drops '.'. A dropped key is rewritten to 0 in place.
        const struct {
            int key;
            int allowed;
            int out;
        } table[] = {
            {'5', -1, '5'}, {'0', -1, '0'}, {8, -1, 8},   {'a', -1, 0},
            {'-', -1, 0},   {'-', 45, '-'}, {'.', 45, 0}, {' ', -1, 0},
        };
        for (const auto& r : table) {
            int16_t k = int16_t(r.key);
            subKeyPressNumeric(k, int16_t(r.allowed));
            QCOMPARE(int(k), r.out);
        }
    }

    void lostFocusRangeTable()
    {
        // Numbers go to the nearer limit, 250 to 100 and -7 to 1. Text that is no number goes to
        // the upper limit, so a lone '-' gives 100.
        const struct {
            const char* text;
            const char* out;
        } table[] = {
            {"250", "100"}, {"0", "1"}, {"99999", "100"}, {"-", "100"}, {"50", "50"}, {"-7", "1"}, {"abc", "100"},
        };
        for (const auto& r : table) {
            QLineEdit e(QString::fromLatin1(r.text));
            subLostFocusRange(&e, 1, 100);
            QCOMPARE(e.text(), QString::fromLatin1(r.out));
        }
    }

    void filterOnARealBox()
    {
        QWidget host;
        auto* e = new QLineEdit("20", &host);
        auto* other = new QLineEdit(&host);
        NumericBoxFilter::install(e, 1, 100, "20");
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        e->setFocus();
        QTRY_VERIFY(e->hasFocus());
        QCOMPARE(e->cursorPosition(), 2);
        QVERIFY(!e->hasSelectedText());
        QTest::keyClick(e, Qt::Key_X);  // a letter is dropped
        QCOMPARE(e->text(), QString("20"));
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClick(e, Qt::Key_Backspace);  // emptied: the default comes back, selected
        QCOMPARE(e->text(), QString("20"));
        QCOMPARE(e->selectedText(), QString("20"));
        // The restored 20 is selected, so the first digit replaces it. 250 stays while typing, and
        // the focus change below brings it down to 100.
        QTest::keyClicks(e, "250");
        QCOMPARE(e->text(), QString("250"));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(e->text(), QString("100"));
    }

    void editingKeysPassAndPastesAreFiltered()
    {
        QWidget host;
        auto* e = new QLineEdit("55", &host);
        auto* other = new QLineEdit(&host);
        NumericBoxFilter::install(e, 1, 300, "20");
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        e->setFocus();
        QTRY_VERIFY(e->hasFocus());
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);  // select all, then type over it
        QTest::keyClicks(e, "100");
        QCOMPARE(e->text(), QString("100"));
        QTest::keyClick(e, Qt::Key_Home);
        QTest::keyClick(e, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(e->selectedText(), QString("1"));
        // The cut leaves 1 on the clipboard, which the paste after 00 puts back to make 001.
        QTest::keyClick(e, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(e->text(), QString("00"));
        QTest::keyClick(e, Qt::Key_End);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e->text(), QString("001"));

        // Only the digits 2 and 5 go in, ahead of 001. The result, 25001, is above 300, so leaving
        // the box gives 300.
        QGuiApplication::clipboard()->setText("2a-b5 ");
        QTest::keyClick(e, Qt::Key_Home);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e->text(), QString("25001"));
        QCOMPARE(e->cursorPosition(), 2);
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(e->text(), QString("300"));
    }

    void scrollBarsCentreAndOverhang()
    {
        QFrame viewport;
        viewport.resize(400, 300);
        QScrollBar h(Qt::Horizontal), v(Qt::Vertical);
        // Declared after viewport so that it is destroyed first: w is a member but becomes
        // viewport's child, and a parent deletes the children it still has.
        FakeBox box;
        box.w.setParent(&viewport);
        box.image = QSize(201, 100);
        subSetScrollBars(&viewport, box, &h, &v);
        QCOMPARE(box.w.geometry(), QRect(100, 100, 201, 100));  // (400 - 201) / 2 = 99.5 -> 100
        QVERIFY(!h.isEnabled());
        QVERIFY(!v.isEnabled());
        box.image = QSize(520, 200);  // wider, not taller
        subSetScrollBars(&viewport, box, &h, &v);
        QCOMPARE(box.w.pos(), QPoint(0, 50));
        QVERIFY(h.isEnabled());
        QVERIFY(!v.isEnabled());
        // The range is the overhang, 520 - 400 = 120.
        QCOMPARE(h.maximum(), 120);
        box.fit = true;
        box.view = QSize(300, 300);
        subSetScrollBars(&viewport, box, &h, &v);
        QCOMPARE(box.w.geometry(), QRect(50, 0, 300, 300));
        h.setEnabled(true);
        // The range goes first because setValue clamps to it. Scrolling then places the box at
        // minus the bar's value.
        h.setRange(0, 500);
        h.setValue(120);
        subScrollHorizontal(&box.w, &h);
        QCOMPARE(box.w.x(), -120);
        v.setRange(0, 500);
        v.setValue(30);
        subScrollVertical(&box.w, &v);
        QCOMPARE(box.w.y(), -30);
    }

    void centreInContainer()
    {
        // Centring the taller panel would give y = (100 - 150) / 2 = -25; it is held at 0 so its
        // top stays in view.
        QWidget c;
        c.resize(300, 100);
        QFrame p(&c);
        p.resize(101, 150);
        subCenterInContainer(&c, &p);
        QCOMPARE(p.pos(), QPoint(100, 0));  // (300 - 101) / 2 = 99.5 -> 100; taller: 0
    }

    void panScrollsOnlyWhileOn()
    {
        QScrollBar h(Qt::Horizontal), v(Qt::Vertical);
        h.setRange(0, 500);
        v.setRange(0, 500);
        h.setValue(100);
        v.setValue(100);
        subPanPreview(nullptr, 150, 150, &h, &v);
        QCOMPARE(h.value(), 100);
        subBeginPan(QPointF(20, 20));
        // The move counts 15 units to a pixel, the start point is in pixels. Each bar gains start
        // minus current: 20 - 10 = 10 across, 20 - 20 = 0 down.
        subPanPreview(nullptr, 150, 300, &h, &v);  // 10 px, 20 px
        QCOMPARE(h.value(), 110);
        QCOMPARE(v.value(), 100);
        subEndPan();
        QVERIFY(!fncPanActive());
    }

    void fullRowSelectOnTheListView()
    {
        ListView lv;
        // Set beforehand to show that switching full row select on and off leaves other styles
        // alone.
        lv.setExtendedStyle(lvw::lvsGridLines);
        QVERIFY(fncListViewFullRowSelect(&lv, true, false));
        QVERIFY(lv.FullRowSelect());
        QVERIFY(fncListViewFullRowSelect(&lv, false, false));
        QCOMPARE(lv.extendedStyle(), unsigned(lvw::lvsGridLines));
        QVERIFY(!fncListViewFullRowSelect(nullptr, true, false));
        subInitCommonControls();
    }
};

// The Q_OBJECT class is defined in this .cpp, so its generated .moc must be included after it.
VT_QTEST_MAIN(TestInput)
#include "input_test.moc"
