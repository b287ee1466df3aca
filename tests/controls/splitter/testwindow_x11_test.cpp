// A small window made only of the program's own pieces (splitter with two list views, a picture button,
// the keyed status bar), shown on a real X server, grabbed from the screen and checked from its pixels.
#include "platform/listview/ListView.h"
#include "controls/splitter/Splitter.h"
#include "platform/statusbar/StatusBar.h"
#include "tests/support/TestEnv.h"
#include "controls/picturebuttons/modButtonPicture.h"
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest>

class TestWindowX11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Looks for the red bar along one row of the screen grab, then compares its start and width
    // with the percentage worked out in twips and with the geometry of both panes.
    void splitterPositionFromScreenPixels()
    {
        QWidget win;
        win.setWindowTitle("pieces");
        auto* lay = new QVBoxLayout(&win);
        lay->setContentsMargins(0, 0, 0, 0);
        auto* button = new QPushButton("    Edit", &win);
        // The fixed height puts the icon's centre at y = 14, where the pixel is sampled later.
        button->setFixedSize(100, 28);
        QPixmap icon(16, 16);
        icon.fill(Qt::white);
        {
            QPainter p(&icon);
            p.fillRect(3, 3, 10, 10, Qt::darkBlue);
        }
        auto* pic = new QLabel(&win);
        pic->setPixmap(icon);
        auto* spl = new Splitter(&win);
        // The low byte of the colour value is red, unlike in a QRgb, where 0x0000FF would be blue.
        spl->setSplitterColor(0x0000FF);  // red bar, to find it on screen
        spl->setSplitterWidth(150);       // 10 px
        auto* left = new ListView(spl);
        auto* right = new ListView(spl);
        left->AddColumn("File Name", 150);
        right->AddColumn("File Name", 150);
        for (int i = 1; i <= 4; ++i) {
            left->Add(0, QString("l%1").arg(i), QString("Left %1").arg(i));
            right->Add(0, QString("r%1").arg(i), QString("Right %1").arg(i));
        }
        right->setView(lvw::lvwIcon);
        spl->setLeftOrTopControl(left);
        spl->setRightOrBottomControl(right);
        spl->setSplitterPosition(30);
        auto* sb = new StatusBar(&win);
        sb->Add(0, "queue", "No files in basket", sbr::sbrContents);
        sb->Add(0, "status", "Ready", sbr::sbrSpring);
        lay->addWidget(button);
        // The stretch gives the splitter the spare height, so the row through its middle crosses
        // the bar.
        lay->addWidget(spl, 1);
        lay->addWidget(sb);
        subSetButtonPicture(button, pic);
        win.resize(600, 400);
        win.move(40, 40);
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        // An exposed window need not be fully painted yet; the pause lets the drawing reach the
        // screen before the grab.
        QTest::qWait(300);

        // Window 0 is the whole screen. Image pixels are later indexed with mapToGlobal
        // coordinates, which match only when the primary screen starts at (0, 0) and has a pixel
        // ratio of 1.
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        // freshDir is an argument here, so it runs even when the variable is set and its result
        // goes unused.
        const QString dir = qEnvironmentVariable("VT_BINARY_DIR", testenv::freshDir("shots"));
        shot.save(dir + "/tst_testwindow_x11.png");
        const QImage img = shot.toImage();
        // Find the red bar on a row through the splitter's middle.
        const QPoint mid = spl->mapToGlobal(QPoint(0, spl->height() / 2));
        int first = -1, last = -1;
        for (int x = 0; x < img.width(); ++x) {
            const QColor c(img.pixel(x, mid.y()));
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) {
                // The first hit stays fixed while last moves on with each further one, so any
                // other red on this row would widen the measured bar and fail the width check.
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        QVERIFY2(first >= 0, "bar not found on screen");
        const QPoint origin = spl->mapToGlobal(QPoint(0, 0));
        // For a width of 600 px: 9000 twips, 30 percent is 2700, divided by 15 gives 180. Adding
        // 0.5 before the cut rounds to the nearest pixel.
        const int expected = int(std::floor(spl->width() * 15 * 30 / 100.0) / 15.0 + 0.5);  // 30 % in twips
        QCOMPARE(first - origin.x(), expected);
        QCOMPARE(last - first + 1, 10);
        QCOMPARE(left->width(), expected);
        QCOMPARE(right->x(), expected + 10);

        // The button's icon shows at x = 5, centred.
        const QPoint b = button->mapToGlobal(QPoint(5 + 8, 14));
        const QColor ic(img.pixel(b));
        // The sample is icon pixel (8, 8), inside the dark blue square. Comparing blue with red
        // avoids depending on the exact shade.
        QVERIFY2(ic.blue() > ic.red() + 40, qPrintable(ic.name()));
        subRemoveButtonPicture(button);
    }
};

VT_QTEST_MAIN(TestWindowX11)
#include "testwindow_x11_test.moc"
