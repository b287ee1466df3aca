// The builder dialogs: the quality and interval boxes, what Generate stores and builds, and Exit.
#include "sources/builderdialogs/BuilderDialogs.h"
#include "templates/payload/Payload.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include <QFile>
#include <QImage>
#include <QTest>

class TstBuilderDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void qualityBoxSliderAndBarAgree()
    {
        // The settings are global and outlive the dialogs, so each test sets them before it opens
        // one. The 80 here is the stored quality that the box must show.
        ScreensaverSettings = {1, 80};
        frmScreensaverDemo dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.tTransition->text(), QString("80"));
        QCOMPARE(dlg.lstTemplate->currentRow(), 0);
        dlg.sldQuality->setValue(37);
        QCOMPARE(dlg.tTransition->text(), QString("37"));
        QCOMPARE(dlg.tTransitionD->value(), 37);
        dlg.tTransition->setFocus();
        dlg.tTransition->selectAll();
        // An emptied box takes the lowest value, 1, at once and selects it, so the next digit
        // typed replaces it and does not follow it.
        QTest::keyClick(dlg.tTransition, Qt::Key_Backspace);
        QCOMPARE(dlg.tTransition->text(), QString("1"));
        QCOMPARE(dlg.tTransition->selectedText(), QString("1"));
        dlg.tTransition->selectAll();
        // Characters that are not digits are dropped while typing: "2x5-0" leaves 250. A value
        // that is too high stays for now, as the limit of 100 is applied only when the box loses
        // the focus.
        QTest::keyClicks(dlg.tTransition, "2x5-0");
        QCOMPARE(dlg.tTransition->text(), QString("250"));
        dlg.chkProcessTaskBasket->setFocus();
        QCOMPARE(dlg.tTransition->text(), QString("100"));
        QCOMPARE(dlg.sldQuality->value(), 100);
        // A pasted text that is not a number gives the value back.
        dlg.tTransition->setFocus();
        // setText() does not pass through the key filter, so this reaches the check that runs on
        // leaving the box, which falls back to the last good value.
        dlg.tTransition->setText("abc");
        dlg.chkProcessTaskBasket->setFocus();
        QCOMPARE(dlg.tTransition->text(), QString("100"));
        // Exit keeps the stored quality.
        dlg.cmdCancel->click();
        // The dialog stood at 100 when it was closed; the 80 in the settings shows that moving the
        // controls alone stores nothing.
        QCOMPARE(ScreensaverSettings.Quality, int16_t(80));
    }

    void screensaverGenerateForcesScrAndStoresTheOptions()
    {
        const QString dir = testenv::freshDir("dlg");
        QImage img(20, 10, QImage::Format_RGB32);
        img.fill(Qt::red);
        img.save(dir + "/a.png");
        ScreensaverSettings = {1, 80};
        ScriptedInteraction si;
        // The answers are used in order, one for each round. The first has no extension and must
        // become saver.scr; the second has one in capitals and must be kept as it is.
        si.fileAnswers.push_back({dir + "/saver", 1});
        si.fileAnswers.push_back({dir + "/UPPER.SCR", 1});
        for (int round = 0; round < 2; ++round) {
            frmScreensaverDemo dlg;
            dlg.bSaveType = 1;
            // Both rows name the same picture on purpose: the payload must hold one entry for each
            // row, not one for each file.
            dlg.inputs.rows = {{"a", dir + "/a.png"}, {"b", dir + "/a.png"}};
            dlg.sldQuality->setValue(55);
            dlg.chkProcessTaskBasket->setChecked(false);
            dlg.cmdGenerate->click();
        }
        QCOMPARE(ScreensaverSettings.Quality, int16_t(55));
        QCOMPARE(ScreensaverSettings.ProcessTaskBasket, uint8_t(0));
        QCOMPARE(si.fileRequests[0].title, QString("Save as screensaver"));
        QCOMPARE(si.fileRequests[0].filter, QString("Screensaver file (*.scr)|*.scr"));
        QCOMPARE(payload::readPayloadFile(dir + "/saver.scr", payload::ReaderKind::Plain).Entries.size(), 2);
        QVERIFY(QFile::exists(dir + "/UPPER.SCR"));
        QVERIFY(!QFile::exists(dir + "/UPPER.SCR.scr"));
    }

    void greetingBuildsFromTheShownFile()
    {
        const QString dir = testenv::freshDir("greet");
        QImage img(20, 10, QImage::Format_RGB32);
        img.fill(Qt::blue);
        img.save(dir + "/shown.png");
        GreetingSettings = {1, 80};
        ScriptedInteraction si;
        si.fileAnswers.push_back({dir + "/hello", 1});
        frmGreetingDemo dlg;
        QVERIFY(dlg.Label3);
        // This dialog takes the single file on show and no rows, which is why the payload below
        // has just one entry, with a fixed name.
        dlg.inputs.shownFile = dir + "/shown.png";
        dlg.cmdGenerate->click();
        QCOMPARE(si.fileRequests[0].title, QString("Save as greeting image"));
        const payload::ReadResult r = payload::readPayloadFile(dir + "/hello.exe", payload::ReaderKind::Plain);
        QCOMPARE(r.Entries.size(), 1);
        QCOMPARE(r.Entries[0].Name, QString("Single"));
    }

    void slideshowIntervalColourAndGenerate()
    {
        // The colour does not fit into a signed 32-bit number, hence the cast. The bits stay the
        // same, and backColor() is compared with them as an unsigned value further down.
        SlideShowSettings = {static_cast<int32_t>(0x80000008u), 3, 1, 80};
        ScriptedInteraction si;
        frmSlideShow dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.txtInterval->text(), QString("3"));
        dlg.sldQuality->setValue(37);
        QCOMPARE(dlg.lblQuality->text(), QString("37"));
        dlg.txtInterval->setFocus();
        dlg.txtInterval->selectAll();
        QTest::keyClicks(dlg.txtInterval, "12");
        dlg.chkProcessEditingList->setFocus();
        // The scroll control does not hold the interval itself: 12 in the box, taken over when the
        // focus leaves, puts it at 9.
        QCOMPARE(dlg.vsInterval->value(), 9);
        dlg.txtInterval->selectAll();
        // Emptying the box brings back 3 at once, without a change of focus. This is also the
        // interval that is stored at the end.
        QTest::keyClick(dlg.txtInterval, Qt::Key_Backspace);
        QCOMPARE(dlg.txtInterval->text(), QString("3"));
        // An empty answer stands for a cancelled colour dialog, after which the old colour must
        // remain.
        si.colorAnswers.push_back(std::nullopt);
        dlg.cmdPageBackgroundColor->click();
        QCOMPARE(dlg.backColor(), 0x80000008u);
        si.colorAnswers.push_back(QColor(0x11, 0x22, 0x33));
        dlg.cmdPageBackgroundColor->click();
        // Red is in the lowest byte and blue in the third: 0x11, 0x22, 0x33 become 0x00332211, the
        // reverse of the order in a QRgb.
        QCOMPARE(dlg.backColor(), 0x00332211u);
        // Cancelled save dialog: settings are stored, nothing is built.
        dlg.cmdCreate->click();
        QCOMPARE(SlideShowSettings.Quality, int16_t(37));
        QCOMPARE(SlideShowSettings.bgColor, 0x00332211);
        QCOMPARE(SlideShowPayloadOptions.Interval, int16_t(3));
        // The one request shows that the save dialog was reached, so the settings were stored
        // although no file was chosen.
        QCOMPARE(si.fileRequests.size(), size_t(1));
    }
};

VT_QTEST_MAIN(TstBuilderDialogs)
#include "builderdialogs_test.moc"
