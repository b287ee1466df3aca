/*
 * Pads button captions with trailing blanks and draws a label's pixmap over a push button, then
 * reads the rendered pixels back. subSetButtonPicture does both steps; subRemoveButtonPicture
 * stops the drawing but leaves the padded caption. Text widths are measured with the same font
 * that is passed to the padding, so the table holds for any font.
 */
#include "tests/support/TestEnv.h"
#include "controls/picturebuttons/modButtonPicture.h"
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QtTest>

class TestPictureButtons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paddingTableFromFontMetrics()
    {
        QFont f = QApplication::font();
        const QFontMetrics fm(f);
        const struct {
            const char* caption;
            int width;
            // Pixels of the width that may stay unfilled: "    Edit" on 100 is padded to at least
            // 89, while the caption with an ampersand must reach 95.
            int margin;
        } table[] = {
            {"    Edit", 100, 11},
            {"    &Edit", 100, 5},
            {"    Print all", 80, 11},
            {"", 40, 11},
        };
        for (const auto& r : table) {
            const QString in = QString::fromLatin1(r.caption);
            const QString out = fncPadButtonCaption(in, r.width, f);
            QVERIFY(out.startsWith(in));
            QVERIFY(out.size() > in.size());  // always at least one blank
            QVERIFY(out.mid(in.size()).trimmed().isEmpty());
            QVERIFY(fm.horizontalAdvance(out) >= r.width - r.margin);
            // With a single blank the caption may have been wide enough already, so only longer
            // padding is tested for being the shortest.
            if (out.size() > in.size() + 1)  // the shortest padding that reaches the width
                QVERIFY(fm.horizontalAdvance(out.chopped(1)) < r.width - r.margin);
        }
        // A caption already wider than the button still gets its one blank.
        QCOMPARE(fncPadButtonCaption("A very long caption indeed", 20, f), QString("A very long caption indeed "));
    }

    void iconIsAndedOverTheFaceAndRemovable()
    {
        QWidget host;
        auto* b = new QPushButton("    Edit", &host);
        b->setGeometry(10, 10, 100, 30);
        QPixmap icon(16, 16);
        icon.fill(Qt::white);
        {
            QPainter p(&icon);
            p.fillRect(4, 4, 8, 8, Qt::black);
        }
        auto* pic = new QLabel(&host);
        pic->setPixmap(icon);
        subRemoveButtonPicture(b);  // never set up: nothing happens
        QVERIFY(!fncButtonHasPicture(b));
        // Taken before the picture is set, as the reference for what the bare face looks like.
        const QImage plain = b->grab().toImage();
        subSetButtonPicture(b, pic);
        QVERIFY(fncButtonHasPicture(b));
        QVERIFY(!pic->isVisible());
        QVERIFY(b->text().startsWith("    Edit "));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QImage withIcon = b->grab().toImage();
        withIcon.save(testenv::freshDir("btn") + "/button.png");
        // The icon is centred vertically and starts at x = 5: 15 - 8 = 7. The sample at (13, 15)
        // is icon pixel (8, 8), inside the black square; (6, 8) is icon pixel (1, 1), which is
        // white.
        const int y = qRound(30 / 2.0 - 16 / 2.0);
        QCOMPARE(QColor(withIcon.pixel(5 + 8, y + 8)), QColor(Qt::black));  // the dark part shows
        QCOMPARE(withIcon.pixel(5 + 1, y + 1), plain.pixel(5 + 1, y + 1));  // white leaves the face
        const QString padded = b->text();
        subRemoveButtonPicture(b);
        QVERIFY(!fncButtonHasPicture(b));
        QCOMPARE(b->text(), padded);
        QVERIFY(QColor(b->grab().toImage().pixel(5 + 8, y + 8)) != QColor(Qt::black));
    }
};

VT_QTEST_MAIN(TestPictureButtons)
#include "picturebuttons_test.moc"
