/*
 * Exercises a status bar whose panels are reached either by text key or by an index that starts at
 * 1. The first test runs one bar through adding, changing and removing panels, so each check rests
 * on the steps before it. The other two show the window first, because panel widths and shortened
 * text only mean something once a layout has taken place.
 */
#include "platform/statusbar/StatusBar.h"
#include "tests/support/TestEnv.h"
#include "core/VbError.h"
#include <QLabel>
#include <QtTest>

class TestStatusBar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void panelsByKeyAndIndex()
    {
        StatusBar sb;
        sb.Add(0, "queue", "No files in basket", sbr::sbrContents);
        sb.Add(0, "status", "", sbr::sbrSpring);
        // Position 2 inserts before the panel that held it, while position 0 appends: "status"
        // moves from index 2 to 3.
        sb.Add(2, "folder", "folder");
        QCOMPARE(sb.Count(), 3);
        QCOMPARE(sb.Panel(2)->Key(), QString("folder"));
        QCOMPARE(sb.Panel("status")->Index(), 3);
        sb.Panel("queue")->setText("3 file(s) in basket");
        QCOMPARE(sb.Panel(1)->Text(), QString("3 file(s) in basket"));
        sb.Panel("folder")->setToolTipText("tip");
        QCOMPARE(sb.Panel("folder")->toolTip(), QString("tip"));
        QPixmap pm(16, 16);
        pm.fill(Qt::green);
        sb.Panel("status")->setPicture(pm);
        QCOMPARE(sb.Panel("status")->Picture().size(), QSize(16, 16));
        try {
            sb.Add(0, "queue");
            QFAIL("duplicate key accepted");
        } catch (const VbError& e) {
            QCOMPARE(e.number(), 35602);
        }
        try {
            sb.Panel("metadata");
            QFAIL("missing key found");
        } catch (const VbError& e) {
            QCOMPARE(e.number(), 35601);
        }
        // Removal closes the gap, so "folder" drops from 2 to 1. For a key that is gone, find()
        // gives a null pointer where Panel() throws.
        sb.Remove(1);
        QCOMPARE(sb.Panel("folder")->Index(), 1);
        QVERIFY(sb.find("queue") == nullptr);
    }

    void springTakesTheRoom()
    {
        StatusBar sb;
        sb.Add(0, "a", "a", sbr::sbrNoAutoSize, 80);
        sb.Add(0, "b", "b", sbr::sbrSpring, 50);
        sb.resize(500, 24);
        sb.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sb));
        QCOMPARE(sb.Panel(1)->width(), 80);
        QVERIFY(sb.Panel(2)->width() > 350);
    }

    // A spring panel narrower than its text shows its start and end (a folder path keeps its last part);
    // Text() stays whole, and a wider bar shows it whole again.
    void aSpringPanelShortensALongTextInTheMiddle()
    {
        StatusBar sb;
        sb.Add(0, "a", "a", sbr::sbrNoAutoSize, 80);
        StatusPanel* folder = sb.Add(0, "folder", {}, sbr::sbrSpring, 50);
        const QString path = QStringLiteral("Current Folder - /tmp/a/very/long/folder/path/of/the/user/photos-2008");
        folder->setText(path);
        sb.resize(300, 24);
        sb.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sb));
        QCOMPARE(folder->Text(), path);
        const auto* label = folder->findChildren<QLabel*>().last();
        // Retried until it holds, since the label may get its shortened text only after the layout
        // has settled. 0x2026 is the ellipsis character.
        QTRY_VERIFY(label->text().contains(QChar(0x2026)));
        QVERIFY(label->text().startsWith(QStringLiteral("Current Folder")));
        QVERIFY(label->text().endsWith(QStringLiteral("2008")));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
        sb.resize(900, 24);
        QTRY_COMPARE(label->text(), path);
    }
};

VT_QTEST_MAIN(TestStatusBar)
#include "statusbar_test.moc"
