/*
 * Drives the settings form through its own controls and compares the outcome with the global
 * settings records. Each slot calls preset() to put the records in a known state, then builds the
 * form, whose construction copies them into the controls. OK carries the controls back into the
 * records and notifies the host; Cancel leaves both alone. The records outlive each form, so a
 * slot that changes a field preset() does not set has to restore it itself.
 */
#include "core/ErrorTrap.h"
#include "platform/listview/ListView.h"
#include "tests/support/ScriptedInteraction.h"
#include "foundation/settings/Settings.h"
#include "tests/support/TestEnv.h"
#include "foundation/settingsdialog/frmSettings.h"
#include "foundation/input/Shortcuts.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QtTest>

namespace {
// Counts the form's calls back to its owner: one is expected after OK, none after Cancel.
struct Host : SettingsFormHost {
    int updates = 0;
    void subUpdateForm() override { ++updates; }
};
// Folder and queue start out equal because the form edits both through one set of controls. 55 and
// 40 pass through the form unclamped, so any other number in a test comes from that test.
void preset()
{
    AllowTip = 1;
    CaptureSettings.GenericName = "Captured";
    CaptureSettings.folderPath = "/pics/Captured/";
    TwainSettings.GenericName = "Twain";
    TwainSettings.folderPath = "/pics/Acquired/";
    FolderSettings.ThumbnailWidth = QueueSettings.ThumbnailWidth = 55;
    FolderSettings.ThumbnailHeight = QueueSettings.ThumbnailHeight = 40;
    FolderSettings.FileSize = 0;
    FolderSettings.FullRowSelect = QueueSettings.FullRowSelect = false;
}
}

class TestSettingsDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void setupFillsFromRecords()
    {
        preset();
        frmSettings f;
        QVERIFY(f.chkAllowTip->isChecked());
        QCOMPARE(f.txtFolderThumbnailWidth->text(), QString("55"));
        QCOMPARE(f.txtTwainFolder->text(), QString("/pics/Acquired/"));
        QVERIFY(f.optFileSize[0]->isChecked());
        QCOMPARE(f.tbsSettings->count(), 4);
        // The three keys of the lists first, then the window's standard keys.
        QCOMPARE(f.lvShortcuts->Count(), 3 + int(shortcuts::table().size()));
        // Items count from 1, so the three list keys are items 1 to 3 and the standard keys begin
        // at 4.
        QCOMPARE(f.lvShortcuts->Item(2)->SubItem(1), QString("Ctrl + A"));
        QCOMPARE(f.lvShortcuts->Item(3)->Text(), QString("Delete selected files from basket"));
        QStringList keys;
        for (int i = 4; i <= f.lvShortcuts->Count(); ++i)
            keys << f.lvShortcuts->Item(i)->SubItem(1);
        // The order is that of the shortcut table, and the comparison covers the whole list: with
        // these nine keys Count() is 12. A key added to the table needs its text here too.
        QCOMPARE(keys,
                 QStringList({"Ctrl + O", "Ctrl + Q", "Ctrl + P", "Ctrl + S", "F11", "+", "-", "Ctrl + 0", "F5"}));
        // The shared-cache switch follows its record both ways.
        QVERIFY(f.chkWriteThumbnailCache->isChecked());
        f.chkWriteThumbnailCache->setChecked(false);
        f.cmdOK_Click();
        QVERIFY(!DesktopSettings.WriteThumbnailCache);
        // preset() does not touch this record, so without this line the switch would stay off for
        // whatever runs next in the process.
        DesktopSettings.WriteThumbnailCache = true;
        // Tabs count from 1 here, so 4 is the last of the four.
        f.tbsSettings_Click(4);
        // The test does not show the form, so isVisible() would be false for every page;
        // isVisibleTo() tells which page would appear with it.
        QVERIFY(f.picShortcuts->isVisibleTo(&f));
        QVERIFY(!f.picGeneral->isVisibleTo(&f));
    }

    void okClampsIntoBothRecords()
    {
        preset();
        Host host;
        frmSettings f(&host);
        f.txtFolderThumbnailWidth->setText("500");  // typed and confirmed with Enter: no LostFocus ran
        f.txtFolderThumbnailHeight->setText("7");
        f.chkFolderFullRowSelect->setChecked(true);
        // The button's index is the stored value: button 1 gives FileSize 1.
        f.optFileSize[1]->setChecked(true);
        f.chkAllowTip->setChecked(false);
        f.txtCaptureGeneric->setText("Shot");
        f.cmdOK->click();
        // OK clamps by itself: 500 comes down to 300 and 7 goes up to 20, in both records.
        QCOMPARE(FolderSettings.ThumbnailWidth, int16_t(300));
        QCOMPARE(QueueSettings.ThumbnailWidth, int16_t(300));
        QCOMPARE(FolderSettings.ThumbnailHeight, int16_t(20));
        QCOMPARE(QueueSettings.ThumbnailHeight, int16_t(20));
        QVERIFY(FolderSettings.FullRowSelect && QueueSettings.FullRowSelect);
        QCOMPARE(FolderSettings.FileSize, uint8_t(1));
        QCOMPARE(AllowTip, uint8_t(0));
        QCOMPARE(CaptureSettings.GenericName, QString("Shot"));
        QCOMPARE(host.updates, 1);
        QCOMPARE(f.result(), int(QDialog::Accepted));
    }

    void cancelChangesNothing()
    {
        preset();
        ScriptedInteraction si;
        Host host;
        frmSettings f(&host);
        f.txtFolderThumbnailWidth->setText("250");
        f.chkFolderFullRowSelect->setChecked(true);
        // One scripted answer for two browse clicks: the first click uses it up, so the second
        // finds none and counts as cancelled.
        si.folderAnswers.push_back("/elsewhere");
        f.cmdCaptureBrowse->click();
        QCOMPARE(f.txtCaptureFolder->text(), QString("/elsewhere"));
        f.cmdTwainBrowse->click();  // cancelled: the box keeps its text
        QCOMPARE(f.txtTwainFolder->text(), QString("/pics/Acquired/"));
        f.tbsSettings_Click(2);
        f.cmdCancel->click();
        QCOMPARE(FolderSettings.ThumbnailWidth, int16_t(55));
        QCOMPARE(CaptureSettings.folderPath, QString("/pics/Captured/"));
        QVERIFY(!FolderSettings.FullRowSelect);
        QCOMPARE(host.updates, 0);
    }

    void badFileSizeIsReportedOnce()
    {
        preset();
        FolderSettings.FileSize = 5;
        QStringList reported;
        // Set before the form is built, because the failing fill runs during construction. The
        // hook refers to a local list, so it is removed as soon as the form exists.
        setGlobalErrorHandlerHook(
            [&](const QString&, int32_t, int32_t, const QString& routine) { reported << routine; });
        frmSettings f;
        setGlobalErrorHandlerHook(nullptr);
        // Exactly one entry: the routine that met the error reports it, and nothing further up
        // reports it again.
        QCOMPARE(reported, QStringList({"frmSettings.subSetup"}));
        QCOMPARE(f.txtFolderThumbnailWidth->text(), QString("55"));  // filled up to the failure
        FolderSettings.FileSize = 0;
    }

    void emptiedBoxGetsTwentyBack()
    {
        preset();
        frmSettings f;
        f.txtFolderThumbnailWidth->clear();
        // The refill happens during clear() itself, with no loss of focus. The new text is
        // selected so that the next typed digit replaces it.
        QCOMPARE(f.txtFolderThumbnailWidth->text(), QString("20"));
        QCOMPARE(f.txtFolderThumbnailWidth->selectedText(), QString("20"));
    }
};

VT_QTEST_MAIN(TestSettingsDialog)
#include "settingsdialog_test.moc"
