// How a full-screen run of the screensaver ends: a click or a key that gives a character ends it; moving
// the mouse does not.
#include "templates/saver/SaverWindow.h"
#include "tests/support/TestEnv.h"
#include <QSignalSpy>
#include <QTest>

class TstSaverEnding : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clickOrCharacterEndsMouseMovementDoesNot()
    {
        saver::frmMain w(false, QString(), {}, saver::SaverSettings());
        w.resize(200, 150);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QSignalSpy ended(&w, &saver::frmMain::ended);
        for (QPoint p : {QPoint(10, 10), QPoint(120, 90), QPoint(190, 140)})
            QTest::mouseMove(&w, p);
        QTest::keyClick(&w, Qt::Key_Shift);
        QCOMPARE(ended.count(), 0);
        QTest::keyClick(&w, Qt::Key_A);
        QCOMPARE(ended.count(), 1);
        QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(ended.count(), 2);
    }
};

VT_QTEST_MAIN(TstSaverEnding)
#include "SaverEnding_test.moc"
