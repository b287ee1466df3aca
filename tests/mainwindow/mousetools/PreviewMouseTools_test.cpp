// The preview's mouse tools driven by mouse events on a real preview box: the selection outline and
// its handles, hit tests and pointers, the region, location and colour picks.
#include "platform/imagebox/box/ImageBox.h"
#include "mainwindow/mousetools/PreviewMouseTools.h"
#include "tasks/selection/SelectionOutline.h"
#include "tests/support/TestEnv.h"
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>

namespace {

// Runs the mouse tools against a shown 200 by 150 ImageBox and compares the result with what the
// selection outline implies. Host stands in for the main window and records what the tools ask of
// it. Rig joins box, outline, flags, host and tools, and forwards the box's mouse signals to the
// tools' handlers. A selection test calls arm() and then drag(), which leads to state 3; hover()
// sets the hit and pointer. overlay() gives what the box holds and expected() works out the same
// list from the outline, so the two can be compared directly.
struct Host : MouseToolsHost {
    Qt::CursorShape pointer = Qt::BlankCursor;
    int menus = 0;
    QMap<QString, QString> labels;
    QStringList unticked;
    uint32_t cropColour = 0;
    int enabled = 0;
    void setPointer(Qt::CursorShape s) override { pointer = s; }
    void popupPreviewMenu(QPoint) override { ++menus; }
    void setLabel(const QString& n, const QString& t) override { labels[n] = t; }
    void setCropBackColor(uint32_t c) override { cropColour = c; }
    void untick(const QString& n) override { unticked << n; }
    void subEnableTaskButtons(bool on) override { enabled += on; }
};

// A failed QVERIFY here would only return from this function and let the Rig carry on with a
// hidden box, so qFatal ends the whole run instead.
void QVERIFY_EXPOSED(QWidget& w)
{
    if (!QTest::qWaitForWindowExposed(&w))
        qFatal("preview box not exposed");
}

using Rect = std::tuple<int, int, int, int, int>;  // left, top, right, bottom, style

// Member order matters: state, mode and changed are references into flags, and tools is built from
// box, outline, flags and host, so those must be declared first.
struct Rig {
    ImageBox box;
    SelectionOutline outline;
    WindowFlags flags;
    int16_t& state = flags.intSelectionState;
    int32_t& mode = flags.lngMouseMode;
    bool& changed = flags.bTaskChanged;
    Host host;
    PreviewMouseTools tools{box, outline, flags, host};
    Rig()
    {
        QImage img(200, 150, QImage::Format_RGB32);
        // Each pixel carries its own position, red = x and green = y, so a colour read from the
        // box tells which pixel it came from. Both sizes stay below 256 and fit a colour byte.
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x)
                img.setPixel(x, y, qRgb(x, y, 7));
        box.ImgBitmapHandle(img);
        // With fitting off and the box as large as the image, view and image coordinates are the
        // same, which lets the tests use one set of numbers for both.
        box.ImgFitToView(false);
        box.resize(200, 150);
        box.show();
        QVERIFY_EXPOSED(box);
        box.ImgDrawMode = 15;
        box.ImgDrawStyle = 1;  // the outline's style, as the preview's set-up leaves it
        QObject::connect(&box, &ImageBox::MouseDown, &box,
                         [this](int b, int s, int x, int y) { tools.ibMain_MouseDown(b, s, x, y); });
        QObject::connect(&box, &ImageBox::MouseMove, &box,
                         [this](int b, int, int x, int y) { tools.ibMain_MouseMove(b, x, y); });
        QObject::connect(&box, &ImageBox::MouseUp, &box,
                         [this](int b, int s, int x, int y) { tools.ibMain_MouseUp(b, s, x, y); });
    }
    // The starting condition for drawing a new selection by dragging. Without it a left drag on a
    // fresh Rig does not begin from the state these tests rely on.
    void arm()
    {
        state = 1;
        mode = 2;
    }
    // The extra stop halfway makes the outline be redrawn during the drag, so a trace left by an
    // earlier position would show up in overlay(). From (10,10) to (50,40) the stop is at (30,25).
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(&box, Qt::LeftButton, {}, from);
        QTest::mouseMove(&box, (from + to) / 2);
        QTest::mouseMove(&box, to);
        QTest::mouseRelease(&box, Qt::LeftButton, {}, to);
    }
    // A move without a button, straight to the box (a window's first pointer move may arrive as an enter).
    void hover(QPoint at)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(at), box.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        // sendEvent delivers before it returns, so the hit and the pointer can be checked straight
        // after hover().
        QApplication::sendEvent(&box, &e);
    }
    // Sorted by coordinates, so that a comparison with expected() does not depend on the order in
    // which the shapes were drawn.
    std::vector<Rect> overlay() const
    {
        std::vector<Rect> v;
        for (const auto& o : box.overlay())
            v.emplace_back(o.left, o.top, o.right, o.bottom, o.style);
        std::sort(v.begin(), v.end());
        return v;
    }
    // What the overlay must hold: the outline and, in state 3, the two squares of every enabled handle.
    std::vector<Rect> expected(bool handles) const
    {
        const auto& r = outline.SelectionRect;
        // The far side is one past x2 and y2, and min and max put the corners in order whichever
        // way the drag went. Dragging (10,10) to (50,40) gives 10,10,51,41; dragging back from
        // (50,40) to (10,10) gives 11,11,50,40. The int16_t cast is needed because x2 + 1 is an
        // int and std::min wants two equal types.
        std::vector<Rect> v{{std::min(r.x1, int16_t(r.x2 + 1)), std::min(r.y1, int16_t(r.y2 + 1)),
                             std::max(r.x1, int16_t(r.x2 + 1)), std::max(r.y1, int16_t(r.y2 + 1)), 1}};
        if (handles)
            for (const auto& h : outline.SelectionHandles)
                if (h.enabled) {
                    // Right and bottom are exclusive, so these are a 3 pixel and a 5 pixel square
                    // centred on the handle. A handle at (10,10) gives 9,9,12,12 and 8,8,13,13.
                    v.emplace_back(h.x - 1, h.y - 1, h.x + 2, h.y + 2, 0);
                    v.emplace_back(h.x - 2, h.y - 2, h.x + 3, h.y + 3, 0);
                }
        std::sort(v.begin(), v.end());
        return v;
    }
};

int enabledHandles(const SelectionOutline& o)
{
    return int(std::count_if(o.SelectionHandles.begin(), o.SelectionHandles.end(), [](auto& h) { return h.enabled; }));
}

}  // namespace

class tst_PreviewMouseTools : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dragDrawsOutlineAndEightHandles()
    {
        Rig r;
        r.arm();
        r.drag({10, 10}, {50, 40});
        QCOMPARE(r.state, int16_t(3));
        QCOMPARE(r.outline.SelectionRect.x2, int16_t(50));
        QCOMPARE(enabledHandles(r.outline), 8);
        const auto ov = r.overlay();
        // One outline plus two squares for each of the eight handles: 1 + 8 * 2 = 17.
        QCOMPARE(int(ov.size()), 17);
        // expected() is worked out from the outline's own fields, so these literal numbers are
        // what ties the drawing to the drag itself.
        QVERIFY(std::find(ov.begin(), ov.end(), Rect{10, 10, 51, 41, 1}) != ov.end());
        QVERIFY(ov == r.expected(true));
        QCOMPARE(r.host.pointer, Qt::ArrowCursor);
        QCOMPARE(r.box.ImgDrawStyle, 1);  // the handles' style is put back
    }

    void midpointHandlesNeedSixteenPixels_data()
    {
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<int>("handles");
        // The drag starts at (10,10), so an end at (20,40) is 10 wide and 30 high. A short width
        // takes away the two midpoints on the top and bottom edges, leaving 6 handles.
        QTest::newRow("10 wide") << QPoint(20, 40) << 6;
        QTest::newRow("15 wide") << QPoint(25, 40) << 6;
        // The limit itself counts as wide enough: 26 - 10 = 16 keeps all eight, while 15 in the
        // row above does not.
        QTest::newRow("16 wide") << QPoint(26, 40) << 8;
        QTest::newRow("10 high") << QPoint(50, 20) << 6;
        // 5 by 5 loses both pairs of midpoints and keeps just the four corners.
        QTest::newRow("both short") << QPoint(15, 15) << 4;
    }
    void midpointHandlesNeedSixteenPixels()
    {
        QFETCH(QPoint, to);
        QFETCH(int, handles);
        Rig r;
        r.arm();
        r.drag({10, 10}, to);
        QCOMPARE(enabledHandles(r.outline), handles);
        QVERIFY(r.overlay() == r.expected(true));
    }

    // In the hit column 1 and 2 are corners, 5 and 8 are edge midpoints, 9 is the interior and 0
    // is no hit. The drag runs from "from" to "to", and "at" is where the pointer then rests.
    void hoverPointers_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("hit");
        QTest::addColumn<int>("shape");
        // The larger square around a handle at (10,10) covers 8 to 12, so (8,8) is its last pixel
        // and (7,7) in the next row just misses it.
        QTest::newRow("2 px from corner 1")
            << QPoint(10, 10) << QPoint(50, 40) << QPoint(8, 8) << 1 << int(Qt::SizeFDiagCursor);
        QTest::newRow("3 px from corner 1")
            << QPoint(10, 10) << QPoint(50, 40) << QPoint(7, 7) << 0 << int(Qt::ArrowCursor);
        QTest::newRow("corner 2") << QPoint(10, 10) << QPoint(50, 40) << QPoint(50, 11) << 2
                                  << int(Qt::SizeBDiagCursor);
        QTest::newRow("top midpoint") << QPoint(10, 10) << QPoint(50, 40) << QPoint(30, 10) << 5
                                      << int(Qt::SizeVerCursor);
        QTest::newRow("right midpoint") << QPoint(10, 10) << QPoint(50, 40) << QPoint(50, 25) << 8
                                        << int(Qt::SizeHorCursor);
        // y 18 is clear of the corner square, which ends at 12, and of the midpoint square around
        // y 25, which starts at 23. That leaves the edge itself to decide: x1 belongs to the
        // interior, x2 in the next row does not.
        QTest::newRow("left edge is inside")
            << QPoint(10, 10) << QPoint(50, 40) << QPoint(10, 18) << 9 << int(Qt::SizeAllCursor);
        QTest::newRow("right edge is not")
            << QPoint(10, 10) << QPoint(50, 40) << QPoint(50, 18) << 0 << int(Qt::ArrowCursor);
        // Handle numbers follow the drag and not the screen: corner 1 sits where the button went
        // down, here the lower right.
        QTest::newRow("right to left, corner 1")
            << QPoint(50, 40) << QPoint(10, 10) << QPoint(50, 40) << 1 << int(Qt::SizeBDiagCursor);
        QTest::newRow("right to left, inside")
            << QPoint(50, 40) << QPoint(10, 10) << QPoint(30, 30) << 9 << int(Qt::SizeAllCursor);
        // With x 20 at both ends, corners 1 and 2 fall on the same point and the hit goes to 2.
        // The top midpoint does not compete, as the width is under 16.
        QTest::newRow("zero width grabs handle 2")
            << QPoint(20, 10) << QPoint(20, 40) << QPoint(20, 10) << 2 << int(Qt::SizeFDiagCursor);
    }
    void hoverPointers()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QPoint, at);
        QFETCH(int, hit);
        QFETCH(int, shape);
        Rig r;
        r.arm();
        r.drag(from, to);
        r.hover(at);
        QCOMPARE(int(r.tools.selection().intSelectionHit), hit);
        QCOMPARE(int(r.host.pointer), shape);
    }

    void moveKeepsSize()
    {
        Rig r;
        r.arm();
        r.drag({10, 10}, {50, 40});
        // The hover puts the interior hit in place before the button goes down, as a real pointer
        // would on its way there.
        r.hover({30, 30});
        r.drag({30, 30}, {70, 35});
        QCOMPARE(r.state, int16_t(3));
        const auto& s = r.outline.SelectionRect;
        // The pointer travels by (40,5), and both corners shift by that amount: (10,10) to (50,15)
        // and (50,40) to (90,45).
        QCOMPARE(QRect(QPoint(s.x1, s.y1), QPoint(s.x2, s.y2)), QRect(QPoint(50, 15), QPoint(90, 45)));
        QVERIFY(r.overlay() == r.expected(true));
    }

    void resizeByHandleAndPressOutside()
    {
        Rig r;
        r.arm();
        r.drag({10, 10}, {50, 40});
        r.hover({50, 40});
        r.drag({50, 40}, {60, 45});
        // A reference, so the checks after the second drag read the outline as it is then and not
        // a copy from before.
        auto& s = r.outline.SelectionRect;
        QCOMPARE(QList<int>({s.x1, s.y1, s.x2, s.y2}), QList<int>({10, 10, 60, 45}));
        QVERIFY(r.overlay() == r.expected(true));
        // Pressing outside and dragging moves nothing; the release shows the handles again.
        r.hover({150, 120});
        r.drag({150, 120}, {100, 100});
        QCOMPARE(QList<int>({s.x1, s.y1, s.x2, s.y2}), QList<int>({10, 10, 60, 45}));
        QCOMPARE(r.state, int16_t(3));
        QVERIFY(r.overlay() == r.expected(true));
    }

    void outsideTheImageIsClamped()
    {
        Rig r;
        r.arm();
        // The handlers are called directly here, which hands them coordinates beyond the box
        // without relying on how a simulated event would be delivered there.
        r.tools.ibMain_MouseDown(1, 0, 10, 10);
        r.tools.ibMain_MouseMove(1, 500, -20);
        r.tools.ibMain_MouseUp(1, 0, 500, -20);
        auto& s = r.outline.SelectionRect;
        // x 500 stops at the last column, 199, and y -20 at row 0. y2 now lies above y1, so
        // expected() has to swap them: top 1, bottom 10.
        QCOMPARE(QList<int>({s.x1, s.y1, s.x2, s.y2}), QList<int>({10, 10, 199, 0}));
        QVERIFY(r.overlay() == r.expected(true));
    }

    void rightClickOnlyOpensTheMenu()
    {
        for (int16_t st : {0, 1, 3}) {
            Rig r;
            if (st == 3) {
                r.arm();
                r.drag({10, 10}, {50, 40});
                // Cleared after the drag, so the last check can only see a change made by the
                // right click.
                r.changed = false;
            } else {
                r.state = st;
                r.mode = 2;
            }
            const auto before = r.overlay();
            QTest::mouseClick(&r.box, Qt::RightButton, {}, QPoint(30, 30));
            QCOMPARE(r.host.menus, 1);
            QCOMPARE(r.state, st);
            QVERIFY(r.overlay() == before);
            QVERIFY(!r.changed);
        }
    }

    void clearSelection()
    {
        Rig r;
        r.arm();
        r.drag({10, 10}, {50, 40});
        r.tools.selection().subDrawSelectionHandles();
        r.tools.selection().subDrawSelectionHandles();
        QVERIFY(r.overlay() == r.expected(true));  // twice leaves the view as it was
        r.tools.selection().subClearSelection();
        QVERIFY(r.box.overlay().empty());
        QCOMPARE(r.state, int16_t(0));
        QCOMPARE(enabledHandles(r.outline), 0);
        // A selection that was never drawn leaves nothing, in mode 2 as in mode 0.
        r.mode = 2;
        r.tools.selection().subClearSelection();
        QVERIFY(r.box.overlay().empty());
        // While resizing (handles hidden) only the outline goes.
        r.arm();
        r.drag({10, 10}, {50, 40});
        r.hover({50, 40});
        // The press is not released, which keeps the tools in state 4 while the selection is
        // cleared. Any handle square left behind would fail the empty check that follows.
        QTest::mousePress(&r.box, Qt::LeftButton, {}, QPoint(50, 40));
        QCOMPARE(r.state, int16_t(4));
        r.tools.selection().subClearSelection();
        QVERIFY(r.box.overlay().empty());
    }

    void locationPickForText()
    {
        Rig r;
        r.tools.bLocationPickArmed = true;
        r.tools.lngTaskType = 10;
        r.hover({12, 40});
        QCOMPARE(r.host.labels["lblSelectLocation"], QString("X-12; Y-40"));
        QCOMPARE(r.host.pointer, Qt::IBeamCursor);
        // The click is at another point than the hover, so the stored 15,42 must come from the
        // press or release and not from the earlier move.
        QTest::mouseClick(&r.box, Qt::LeftButton, {}, QPoint(15, 42));
        QCOMPARE(QList<int>({r.tools.lngTextX, r.tools.lngTextY}), QList<int>({15, 42}));
        // With task type 10 the point goes to the text fields alone; the watermark position must
        // keep its starting 0.
        QCOMPARE(r.tools.lngWatermarkX, 0);
        QVERIFY(!r.tools.bLocationPickArmed);
        QCOMPARE(r.host.unticked.count("chkSelectLocation"), 1);
        QVERIFY(r.changed);
        QCOMPARE(r.host.pointer, Qt::ArrowCursor);
        r.hover({20, 20});  // disarmed: stored once
        QCOMPARE(r.tools.lngTextX, 15);
    }

    void regionPick()
    {
        Rig r;
        r.tools.bRegionPickArmed = true;
        // The press sets both ends to the same point, so the end label already has a value before
        // the first move.
        QTest::mousePress(&r.box, Qt::LeftButton, {}, QPoint(12, 40));
        QCOMPARE(r.host.labels["lblSelectRegionStart"], QString("X : 12 ; Y : 40"));
        QCOMPARE(r.host.labels["lblSelectRegionEnd"], QString("X : 12 ; Y : 40"));
        QTest::mouseMove(&r.box, QPoint(80, 90));
        QCOMPARE(r.host.labels["lblSelectRegionEnd"], QString("X : 80 ; Y : 90"));
        // Released one pixel beyond the last move, so the stored end (81,91) proves that the
        // release position counts and not the last one shown while dragging.
        QTest::mouseRelease(&r.box, Qt::LeftButton, {}, QPoint(81, 91));
        QCOMPARE(QList<int>(
                     {r.tools.lngRegionStartX, r.tools.lngRegionStartY, r.tools.lngRegionEndX, r.tools.lngRegionEndY}),
                 QList<int>({12, 40, 81, 91}));
        // DragPoints: the drag as dragged, which the Preview of a crop on a scaled view records.
        const ViewPoints d = r.tools.DragPoints;
        QCOMPARE(QList<int>({d.x1, d.y1, d.x2, d.y2}), QList<int>({12, 40, 81, 91}));
        QVERIFY(!r.tools.bRegionPickArmed);
        QVERIFY(r.host.unticked.contains("chkCropMouse"));
        QVERIFY(r.host.unticked.contains("chkCropBackColor") && r.host.unticked.contains("chkRedEye"));
        // Host adds only calls that pass true, so this holds only if the task buttons were
        // switched on at least once.
        QVERIFY(r.host.enabled > 0);
    }

    void colourPickOnAScaledView()
    {
        Rig r;
        r.mode = 4;
        r.box.ImgFitToView(true);
        r.box.resize(100, 75);  // half size: image pixel = 2 x view pixel
        QTest::mousePress(&r.box, Qt::LeftButton, {}, QPoint(10, 20));
        QCOMPARE(QList<int>({r.tools.lngPickX, r.tools.lngPickY}), QList<int>({20, 40}));
        QCOMPARE(r.host.cropColour, r.box.ImgPixelColor(20, 40));
        QCOMPARE(r.box.ImgBackColor, r.host.cropColour);
        QVERIFY(r.changed);
        // Moving on keeps picking; outside the picture the nearest edge pixel is read.
        QTest::mouseMove(&r.box, QPoint(30, 5));
        QCOMPARE(r.tools.lngPickX, 60);
        // The result shows the limit is applied in view pixels before scaling: x -40 becomes 0, y
        // 400 becomes the last view row 74, and 74 * 2 = 148. Limiting in image pixels would give
        // 149.
        r.tools.ibMain_MouseMove(1, -40, 400);
        QCOMPARE(QList<int>({r.tools.lngPickX, r.tools.lngPickY}), QList<int>({0, 148}));
        QTest::mouseRelease(&r.box, Qt::LeftButton, {}, QPoint(30, 5));
        QVERIFY(r.host.unticked.contains("chkCropBackColor"));
    }
};

VT_QTEST_MAIN(tst_PreviewMouseTools)
#include "PreviewMouseTools_test.moc"
