// The settings dialog: what it shows without stored values, the box and bar pairs, and what "Ok" writes.
#include "templates/saver/SaverSettings.h"
#include "tests/support/TestEnv.h"
#include "templates/saver/frmSetting.h"
#include <QSettings>
#include <QTest>

using namespace saver;

// Drives the settings dialog through its own widgets and checks the effect in the boxes, the bars
// and the store. One test opens the dialog on a store with no values set, then saves and reads the
// keys back. The other types into the boxes with real key events, so the dialog must be shown and
// exposed before focus changes count.
class TstFrmSetting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultsAndOkWritesEveryKey()
    {
        auto s = openSaverSettings("dialog-defaults");
        frmSetting dlg(*s);
        QCOMPARE(dlg.tLaunchRate->text(), QString("100"));
        QCOMPARE(dlg.tRocketSpeed->text(), QString("20"));
        QCOMPARE(dlg.tTailLength->text(), QString("30"));
        QCOMPARE(dlg.tTransition->text(), QString("3"));
        QVERIFY(dlg.chkShape[0]->isChecked() && dlg.chkShape[4]->isChecked());
        QVERIFY(!dlg.chkShape[1]->isChecked());
        QVERIFY(dlg.chkPlayMusic->isChecked());
        for (QCheckBox* c : dlg.chkShape)
            c->setChecked(false);
        dlg.SaveSettings_Click();
        QCOMPARE(s->value("LaunchRate").toString(), QString("100"));
        // With every shape box cleared, saving still stores ShowRegular as 1, while ShowRandom
        // becomes 0.
        QCOMPARE(s->value("ShowRegular").toString(), QString("1"));
        QCOMPARE(s->value("ShowRandom").toString(), QString("0"));
        // This is 0x80000007 read as a signed 32-bit number: 2147483655 - 4294967296 =
        // -2147483641.
        QCOMPARE(s->value("BgColor").toString(), QString("-2147483641"));
        QCOMPARE(s->value("PlayMusic").toString(), QString("1"));
    }

    void boxesFilterClampAndFollow()
    {
        auto s = openSaverSettings("dialog-edit");
        frmSetting dlg(*s);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.tTailLength->setFocus();
        dlg.tTailLength->selectAll();
        // The letter and the minus are dropped, leaving 999, which is clamped to 255.
        QTest::keyClicks(dlg.tTailLength, "9a-99");
        QCOMPARE(dlg.tTailLength->text(), QString("255"));
        QCOMPARE(dlg.VTailLength->value(), 255);
        dlg.tTailLength->selectAll();
        // Deleting the whole text does not leave the box empty: 255 stays and is selected, so the
        // next digit typed replaces it.
        QTest::keyClick(dlg.tTailLength, Qt::Key_Backspace);
        QCOMPARE(dlg.tTailLength->text(), QString("255"));
        QCOMPARE(dlg.tTailLength->selectedText(), QString("255"));
        // The transition box updates its bar only when it loses focus.
        dlg.tTransition->setFocus();
        dlg.tTransition->selectAll();
        QTest::keyClicks(dlg.tTransition, "45");
        QCOMPARE(dlg.vTransition->value(), 3);
        // Moving the focus away is what carries 45 to the bar, which until then keeps the default
        // 3.
        dlg.tLaunchRate->setFocus();
        QCOMPARE(dlg.vTransition->value(), 45);
        dlg.VRocketSpeed->setValue(37);
        QCOMPARE(dlg.tRocketSpeed->text(), QString("37"));
        QVERIFY(frmSetting::subNumericKeyFilter(Qt::Key_Backspace, "\b"));
        QVERIFY(!frmSetting::subNumericKeyFilter(Qt::Key_Minus, "-"));
    }
};

VT_QTEST_MAIN(TstFrmSetting)
#include "frmSetting_test.moc"
