// The single-page options dialog: what it shows, enables and stores, its key filters and its checks.
#include "tests/support/ScriptedInteraction.h"
#include "foundation/settings/Settings.h"
#include "tests/support/TestEnv.h"
#include "mainwindow/singlepage/frmSaveSinglePage.h"
#include "controls/ocroption/ucOcrOption.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// Drives the dialog's own widgets against the global SaveSingleSettings record: the tests build a
// dialog from the record, work its controls, then compare widgets and record. Storing happens at
// two moments. The naming option, the folder option and the prefix reach the record at once, while
// the folder path, the editing-list check box and the text recognition choices wait for an
// accepted Save. Message boxes and file choosers are answered by a ScriptedInteraction, which has
// to exist before the click that opens one.
class TestFrmSaveSinglePage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs this before every test function, so changes one test makes to the global record
    // do not reach the next.
    void init()
    {
        // The whole record is replaced first, so fields not named below, such as save and Ocr,
        // start from their defaults.
        SaveSingleSettings = SaveSingleSettingsRecord{};
        SaveSingleSettings.Prefix = QStringLiteral("[Date Today]");
        SaveSingleSettings.Suffix = QStringLiteral("[No Prefix]");
        SaveSingleSettings.Separator1 = QStringLiteral("_");
        SaveSingleSettings.Separator2 = QStringLiteral("-");
        SaveSingleSettings.GenericIdentityToken = QStringLiteral("[Starting 1]");
        SaveSingleSettings.OptionNaming = 1;
        SaveSingleSettings.ImportEXIF = 1;
        SaveSingleSettings.EXIFFile = QStringLiteral("/t/a.xiff");
    }

    void showsTheRecordAndEnablesByOption()
    {
        frmSaveSinglePage d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Save single-page files"));
        QCOMPARE(d.cboRenamePrefix->count(), 25);
        QCOMPARE(d.cboSeparator2->count(), 10);
        QCOMPARE(d.cboRenameSuffix->itemText(0), QStringLiteral("[No Prefix]"));
        QCOMPARE(d.cboRenamePrefix->currentText(), QStringLiteral("[Date Today]"));
        QCOMPARE(d.cboSeparator2->currentText(), QStringLiteral("-"));
        QVERIFY(d.OptName[1]->isChecked());
        // The dialog is never shown here, so isVisible() would be false for all its children;
        // isHidden() tells only whether a widget was hidden itself.
        QVERIFY(!d.frameMetadata->isHidden());
        QVERIFY(!d.txtImportEXIF->isHidden());
        QVERIFY(d.txtImportIPTC->isHidden());
        QCOMPARE(d.txtImportEXIF->text(), QStringLiteral("/t/a.xiff"));
        QVERIFY(!d.txtDestinationFolder->isEnabled());
        // Exactly the dialog's three frames; the format lists stand in none of their own.
        QStringList frames;
        for (const QGroupBox* g : d.findChildren<QGroupBox*>())
            frames << g->title();
        // findChildren follows the object tree, so sorting keeps the comparison independent of the
        // order in which the frames were created.
        frames.sort();
        QCOMPARE(frames, (QStringList{QStringLiteral("Destination Folder"), QStringLiteral("File name"),
                                      QStringLiteral("Import Metadata EXIF/IPTC to all output files ")}));
        QCOMPARE(d.cboFormat->parentWidget()->parentWidget(), &d);

        // Option 1 opens the prefix, separator and suffix boxes, option 2 the generic name and its
        // count, option 0 neither group.
        struct {
            int option;
            bool hybrid;
            bool generic;
        } table[] = {{0, false, false}, {1, true, false}, {2, false, true}};
        for (const auto& row : table) {
            // click() also emits clicked(), which setChecked() would not.
            d.OptName[row.option]->click();
            // The record started at 1, so reading 0 after the first row shows that the click alone
            // stores the option.
            QCOMPARE(SaveSingleSettings.OptionNaming, int16_t(row.option));
            QCOMPARE(d.cboRenamePrefix->isEnabled(), row.hybrid);
            QCOMPARE(d.cboSeparator1->isEnabled(), row.hybrid);
            QCOMPARE(d.cboRenameSuffix->isEnabled(), row.hybrid);
            QCOMPARE(d.txtRenameGeneric->isEnabled(), row.generic);
            QCOMPARE(d.cboRenameGeneric->isEnabled(), row.generic);
        }
        d.optDestinationFolder[1]->click();
        QCOMPARE(SaveSingleSettings.OptionDestinationFolder, uint8_t(1));
        QVERIFY(d.txtDestinationFolder->isEnabled() && d.cmdBrowseFolder->isEnabled());

        // PDF hides the metadata frame but keeps what it holds.
        d.cboFormat->setCurrentIndex(1);
        // Setting the index from code does not emit activated(), so the handler is called by hand.
        d.cboFormat_Click();
        QVERIFY(d.frameMetadata->isHidden());
        d.cboFormat->setCurrentIndex(0);
        d.cboFormat_Click();
        QVERIFY(!d.frameMetadata->isHidden());
        QVERIFY(d.chkImportEXIF->isChecked());
        QCOMPARE(d.txtImportEXIF->text(), QStringLiteral("/t/a.xiff"));

        d.resize(d.sizeHint());
        // The fallback is an ordinary argument, so the fresh folder is requested even when
        // VT_SHOT_DIR is set.
        const QString shots = qEnvironmentVariable("VT_SHOT_DIR", testenv::freshDir(QStringLiteral("shots")));
        QVERIFY(d.grab().save(shots + QStringLiteral("/frmSaveSinglePage.png")));
    }

    void keyFilters()
    {
        frmSaveSinglePage d;
        d.show();
        d.cboRenamePrefix->setEditText({});
        // Keys go to the inner line edit, where typing in an editable combo box lands; the colon,
        // slash and question mark are dropped, leaving "abc".
        QTest::keyClicks(d.cboRenamePrefix->lineEdit(), QStringLiteral("a:b/c?"));
        QCOMPARE(d.cboRenamePrefix->currentText(), QStringLiteral("abc"));
        d.cboRenamePrefix->setCurrentIndex(16);  // picked from the list: not filtered
        QCOMPARE(d.cboRenamePrefix->currentText(), QStringLiteral("[EXIF Make & Model]"));
        // The count box is disabled under option 1, which init chose, and a disabled box takes no
        // typing.
        d.OptName[2]->click();
        d.cboRenameGeneric->setEditText({});
        QTest::keyClicks(d.cboRenameGeneric->lineEdit(), QStringLiteral("1a-2 3"));
        QCOMPARE(d.cboRenameGeneric->currentText(), QStringLiteral("123"));
        // Backspace is no digit but must pass the digit filter, so "123" becomes "12".
        QTest::keyClick(d.cboRenameGeneric->lineEdit(), Qt::Key_Backspace);
        QCOMPARE(d.cboRenameGeneric->currentText(), QStringLiteral("12"));
    }

    // Three Saves are tried in turn with a blank count, a non-numeric one and a valid token; only
    // the last is accepted.
    void saveChecksTheCountWhateverTheOption()
    {
        ScriptedInteraction answers;
        frmSaveSinglePage d;
        d.OptName[0]->click();
        // Blanks alone count as empty. setEditText bypasses the key filter, which is also how
        // "12b" gets into the box further down.
        d.cboRenameGeneric->setEditText(QStringLiteral("  "));
        d.cboRenamePrefix->setEditText(QStringLiteral("Trip "));
        d.cmdStarConversion->click();
        QCOMPARE(answers.messagePrompts(), QStringList{QStringLiteral("The count variable cannot be empty!")});
        QCOMPARE(answers.messages[0].style, 64);
        // result() is 0 both for an unfinished and for a rejected dialog, so this rules out
        // acceptance only; the save flag is checked as well.
        QCOMPARE(d.result(), 0);
        QVERIFY(!SaveSingleSettings.save);
        QCOMPARE(SaveSingleSettings.Prefix, QStringLiteral("Trip "));  // stored at once, untrimmed
        d.cboRenameGeneric->setEditText(QStringLiteral("12b"));
        d.cmdStarConversion->click();
        QCOMPARE(answers.messagePrompts().last(), QStringLiteral("Count should be numeric!"));
        QVERIFY(!SaveSingleSettings.save);
        // Paths and check boxes of the accepted part are not stored before acceptance.
        d.chkProcessEditingList->setChecked(true);
        QCOMPARE(SaveSingleSettings.ProcessEditingList, uint8_t(0));

        d.optDestinationFolder[1]->click();
        // Answers are used in order, and the empty string stands for a cancelled chooser.
        answers.folderAnswers = {QStringLiteral("/data/out"), QString()};
        d.cmdBrowseFolder->click();
        QCOMPARE(d.txtDestinationFolder->text(), QStringLiteral("/data/out"));
        d.cmdBrowseFolder->click();  // cancelled: the text stays
        QCOMPARE(d.txtDestinationFolder->text(), QStringLiteral("/data/out"));
        // A bracketed list entry passes the numeric check even with blanks around it, and is
        // stored with those blanks.
        d.cboRenameGeneric->setEditText(QStringLiteral(" [Starting 1001] "));
        d.cmdStarConversion->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(SaveSingleSettings.save);
        // Acceptance adds the closing slash: "/data/out" in the box becomes "/data/out/" in the
        // record.
        QCOMPARE(SaveSingleSettings.DestinationFolderPath, QStringLiteral("/data/out/"));
        QCOMPARE(SaveSingleSettings.GenericIdentityToken, QStringLiteral(" [Starting 1001] "));
        QCOMPARE(SaveSingleSettings.ProcessEditingList, uint8_t(1));
    }

    // The searchable-text row shows for PDF only, starts from the record and is stored on "Save".
    void searchableTextIsAPdfOptionStoredOnSave()
    {
        SaveSingleSettings.FileType = 0;
        frmSaveSinglePage d;
        // Taken before the switch to PDF, to show that swapping the metadata frame for the text
        // row leaves the dialog's size alone.
        const QSize size = d.size();
        QVERIFY(d.picOcr->isHidden());
        QVERIFY(!d.picOcr->chkOcr->isChecked());
        d.cboFormat->setCurrentIndex(1);
        // Emitting the signal goes through the dialog's own connection, as a pick by the user
        // would.
        d.cboFormat->activated(1);
        QVERIFY(!d.picOcr->isHidden());
        QVERIFY(d.frameMetadata->isHidden());
        QCOMPARE(d.size(), size);
        d.picOcr->chkOcr->click();
        d.picOcr->cboOcrLanguage->setEditText(QStringLiteral("eng+deu"));
        ScriptedInteraction ui;
        d.cmdStarConversion->click();
        QVERIFY(d.chosen().has_value());
        QCOMPARE(int(SaveSingleSettings.Ocr.AddText), 1);
        QCOMPARE(SaveSingleSettings.Ocr.Languages, QStringLiteral("eng+deu"));
        QCOMPARE(int(d.chosen()->Ocr.AddText), 1);

        // A language that is not installed is refused on Save, with the reason.
        frmSaveSinglePage again;
        // The second dialog starts from what the first one's Save stored, so the box is already
        // ticked.
        QVERIFY(again.picOcr->chkOcr->isChecked());
        again.picOcr->cboOcrLanguage->setEditText(QStringLiteral("klingon"));
        again.cmdStarConversion->click();
        QVERIFY(!again.chosen().has_value());
        QVERIFY(ui.messagePrompts().join(u' ').contains(QStringLiteral("\"klingon\" is not installed")));
    }

    void exitLeavesUnaccepted()
    {
        // Preset to true, so the false below has to come from the dialog and not from the reset in
        // init.
        SaveSingleSettings.save = true;
        frmSaveSinglePage d;
        d.cmdCancel->click();
        QVERIFY(!SaveSingleSettings.save);
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    void importBrowseUsesTheOpenDialog()
    {
        ScriptedInteraction answers;
        frmSaveSinglePage d;
        answers.fileAnswers.push_back(FileDialogResult{QStringLiteral("/t/b.ffo"), 1});
        // The browse button is checked as showing only after this click, since init leaves the
        // IPTC import off.
        d.chkImportIPTC->click();
        QVERIFY(!d.cmdImportIPTC->isHidden());
        d.cmdImportIPTC->click();
        QCOMPARE(d.txtImportIPTC->text(), QStringLiteral("/t/b.ffo"));
        QCOMPARE(answers.fileRequests.size(), size_t(1));
        QCOMPARE(answers.fileRequests[0].title, QStringLiteral("Open IPTC .ffo file"));
        QCOMPARE(answers.fileRequests[0].filter, QStringLiteral("IPTC file (*.ffo)|*.ffo"));
    }
};

// The .moc file is included below because a Q_OBJECT class declared in a .cpp file needs its
// generated code in the same unit.
VT_QTEST_MAIN(TestFrmSaveSinglePage)
#include "frmSaveSinglePage_test.moc"
