// The output file dialog and its options panel: the name and type rules on the filter texts of the
// multipage commands, and the dialog driven as a user would through the interaction seam.
#include "tests/support/ScriptedInteraction.h"
#include "foundation/settings/Settings.h"
#include "tests/support/TestEnv.h"
#include "core/VbError.h"
#include "mainwindow/multipage/frmDialogExtension.h"
#include "mainwindow/multipage/modDialogBox.h"
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using dialogbox::OutputFileDialog;

namespace {
// Exercises the output dialog at two levels. The first tests call the name, filter and selection
// rules directly with plain strings. The later ones open the dialog through fncShowFileDialogEx
// with a frmDialogExtension panel, while a handler queued beforehand in ScriptedInteraction plays
// the user. Choices made in the panel end up in the global SaveSettings, which init() resets
// before each test. The filter texts here are pairs of description and patterns, and their order
// fixes the type numbers used throughout.
const QString kAll = QStringLiteral("All multipage formats (*.tif;*.tiff;*.pdf)|*.tif;*.tiff;*.pdf|"
                                    "Tag Image format (*.tif;*.tiff)|*.tif;*.tiff|Portable document (*.pdf)|*.pdf");
const QString kTiff = QStringLiteral("Tag Image format (*.tif;*.tiff)|*.tif;*.tiff");
const QString kPdf = QStringLiteral("Portable document (*.pdf)|*.pdf");

// An unchecked cast: it holds only because the dialogs these handlers receive are output file
// dialogs.
OutputFileDialog& asDialog(QDialog& d) { return static_cast<OutputFileDialog&>(d); }

// Makes a one byte file, enough for tests that only need the name to exist.
void touch(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
}
}

class TestOutputDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { SaveSettings = SaveSettingsRecord{}; }

    void typeChangeStripsTheExtension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("report.pdf") << "report.pdf"
                                    << "report";
        // Only the last extension goes; an earlier dot belongs to the name.
        QTest::newRow("a.b.tif") << "a.b.tif"
                                 << "a.b";
        QTest::newRow("report.tiff") << "report.tiff"
                                     << "report";
        QTest::newRow("no extension") << "report"
                                      << "report";
        // The dot is third from the end here, while .pdf and .tiff have it fourth and fifth from
        // the end. Two letters after a dot do not count as an extension.
        QTest::newRow("four characters") << "a.bc"
                                         << "a.bc";
        QTest::newRow("dot far back") << "my.document"
                                      << "my.document";
        QTest::newRow("empty") << ""
                               << "";
    }
    void typeChangeStripsTheExtension()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stripped);
        QCOMPARE(dialogbox::stripTypedExtension(typed), stripped);
    }

    void patternsAndTypeNumbers()
    {
        const QString all = dialogbox::prepareFilter(kAll);
        // A short filter is filled up to a fixed length of 260.
        QCOMPARE(all.size(), 260);
        // 270 letters and the four characters of the pattern part make 274, so the prepared text
        // is 276 long.
        const QString longFilter = QString(270, QLatin1Char('a')) + QStringLiteral("|*.x");
        QCOMPARE(dialogbox::prepareFilter(longFilter).size(), longFilter.size() + 2);  // longer than 259: two NULs
        QCOMPARE(dialogbox::prepareFilter(kPdf).size(), 260);
        // The index counts from 0 here, and only the first pattern of an entry is returned:
        // "*.tif;*.tiff" gives "*.tif".
        QCOMPARE(fncCurrentFilterPattern(all, 0), QStringLiteral("*.tif"));
        QCOMPARE(fncCurrentFilterPattern(all, 1), QStringLiteral("*.tif"));
        QCOMPARE(fncCurrentFilterPattern(all, 2), QStringLiteral("*.pdf"));
        // kAll has three entries, 0 to 2, so 3 is past the end and gives an empty string and no
        // error.
        QCOMPARE(fncCurrentFilterPattern(all, 3), QString());
        QCOMPARE(fncCurrentFilterPattern(dialogbox::prepareFilter(kTiff), 0), QStringLiteral("*.tif"));
        // This function counts from 1, keeping 0 for no match, and ignores case. Do not mix its
        // result with the index passed to fncCurrentFilterPattern, which starts at 0.
        QCOMPARE(fncFilterIndexForFile(all, QStringLiteral("scan.TIF")), 1);
        // The first entry lists *.pdf too, but not as its first pattern; the answer is the PDF
        // entry, number 3.
        QCOMPARE(fncFilterIndexForFile(all, QStringLiteral("scan.pdf")), 3);
        QCOMPARE(fncFilterIndexForFile(dialogbox::prepareFilter(kPdf), QStringLiteral("scan.pdf")), 1);
        QCOMPARE(fncFilterIndexForFile(all, QStringLiteral("scan.png")), 0);
        // The extension appended on accept, from the type's first pattern.
        QCOMPARE(dialogbox::withTypeExtension(QStringLiteral("/d/report"), QStringLiteral("*.tif")),
                 QStringLiteral("/d/report.tif"));
        QCOMPARE(dialogbox::withTypeExtension(QStringLiteral("/d/report"), QStringLiteral("*.pdf")),
                 QStringLiteral("/d/report.pdf"));
        // A name that already has an extension keeps it, even one that does not belong to the
        // type.
        QCOMPARE(dialogbox::withTypeExtension(QStringLiteral("/d/report.x"), QStringLiteral("*.pdf")),
                 QStringLiteral("/d/report.x"));
        // The pattern "*" holds no extension, so there is nothing to append.
        QCOMPARE(dialogbox::withTypeExtension(QStringLiteral("/d.e/report"), QStringLiteral("*")),
                 QStringLiteral("/d.e/report"));
    }

    // remembered is both read and written by selectedItemName, so each call starts from what the
    // one before left. The order of the calls matters, and the later cases set it by hand to start
    // afresh.
    void selectionNameRule()
    {
        QString remembered;
        // The path moved: remembered, nothing to put in the box.
        QCOMPARE(dialogbox::selectedItemName(QStringLiteral("/d/a.tif"), true, QStringLiteral("a.tif"), remembered),
                 QString());
        QCOMPARE(remembered, QStringLiteral("/d/a.tif"));
        // Same path (a folder was selected): the item's text goes into the box.
        QCOMPARE(dialogbox::selectedItemName(QStringLiteral("/D/A.TIF"), true, QStringLiteral("Scans"), remembered),
                 QStringLiteral("Scans"));
        QCOMPARE(remembered, QStringLiteral("Scans"));
        remembered = QStringLiteral("/d");
        QCOMPARE(dialogbox::selectedItemName(QStringLiteral("/d"), true, QStringLiteral("x"), remembered), QString());
        QCOMPARE(remembered, QString());
        remembered = QStringLiteral("/d");
        // With no item selected the remembered path is left alone, unlike the call above, which
        // empties it.
        QCOMPARE(dialogbox::selectedItemName(QStringLiteral("/d"), false, QString(), remembered), QString());
        QCOMPARE(remembered, QStringLiteral("/d"));
    }

    void saveDialogTypesAndExtensions()
    {
        const QString dir = testenv::freshDir(QStringLiteral("types"));
        ScriptedInteraction ui;
        frmDialogExtension panel;
        // Each flag starts with the opposite of what is expected, so the test also fails if the
        // handler never runs.
        bool tiffRowAtStart = false, tiffRowForPdf = true, tiffRowBack = false, appendShown = true;
        QString nameAfterSwitch;
        ui.modalHandlers.push_back([&](QDialog& d) {
            OutputFileDialog& dlg = asDialog(d);
            // isVisibleTo tells whether the row would show if the dialog were shown, so it works
            // even while the dialog itself is not on screen.
            appendShown = panel.picAppendMode->isVisibleTo(&dlg);
            tiffRowAtStart = panel.PicTiff->isVisibleTo(&dlg);
            dlg.setDirectory(dir);
            dlg.nameBox()->setText(QStringLiteral("report.tif"));
            // chooseType counts from 0, so 2 is the PDF entry. The switch also takes ".tif" off
            // the typed name.
            dlg.chooseType(2);
            nameAfterSwitch = dlg.nameBox()->text();
            tiffRowForPdf = panel.PicTiff->isVisibleTo(&dlg);
            dlg.chooseType(1);
            tiffRowBack = panel.PicTiff->isVisibleTo(&dlg);
            dlg.chooseType(2);
            dlg.accept();
            return d.result();
        });
        int32_t index = 0;
        const QString path =
            fncShowFileDialogEx(QString(), kAll, index, QStringLiteral("Save to a multipage format"), 0, &panel, 0);
        QCOMPARE(ui.modalTitles, QStringList{QStringLiteral("Save to a multipage format")});
        QVERIFY(!appendShown);
        QVERIFY(tiffRowAtStart);
        QCOMPARE(nameAfterSwitch, QStringLiteral("report"));
        QVERIFY(!tiffRowForPdf);
        QVERIFY(tiffRowBack);
        QCOMPARE(path, QDir(dir).filePath(QStringLiteral("report.pdf")));
        // The index comes back counted from 1: the third entry, chosen as 2 above, is reported as
        // 3.
        QCOMPARE(index, 3);
        // The panel lives on the stack, and a Qt parent deletes its children, so a dialog that
        // still owned it would delete an object it must not.
        QVERIFY(panel.parentWidget() == nullptr);  // given back when the dialog went away

        // With the first type, a bare name gets ".tif".
        ui.modalHandlers.push_back([&](QDialog& d) {
            OutputFileDialog& dlg = asDialog(d);
            dlg.setDirectory(dir);
            dlg.nameBox()->setText(QStringLiteral("report"));
            dlg.accept();
            return d.result();
        });
        frmDialogExtension panel2;
        // The first dialog left 3 here; back to 0 so that the next one opens on its first type.
        index = 0;
        QCOMPARE(fncShowFileDialogEx(QString(), kAll, index, QStringLiteral("t"), 0, &panel2, 0),
                 QDir(dir).filePath(QStringLiteral("report.tif")));
        // Cancelled: "".
        frmDialogExtension panel3;
        // No handler is queued for this call, and the seam then treats the dialog as cancelled.
        QCOMPARE(fncShowFileDialogEx(QString(), kAll, index, QStringLiteral("t"), 0, &panel3, 0), QString());
    }

    void folderChangeAndFolderSelection()
    {
        const QString dir = testenv::freshDir(QStringLiteral("folders"));
        QDir(dir).mkdir(QStringLiteral("Scans"));
        touch(QDir(dir).filePath(QStringLiteral("a.tif")));
        ScriptedInteraction ui;
        frmDialogExtension panel;
        QString afterEnter, afterFolderClick;
        ui.modalHandlers.push_back([&](QDialog& d) -> int {
            OutputFileDialog& dlg = asDialog(d);
            dlg.setDirectory(dir);
            dlg.nameBox()->setText(QStringLiteral("typed"));
            // Entering another folder empties the name box, so "typed" must be gone when it is
            // read below.
            dlg.setDirectory(QDir(dir).filePath(QStringLiteral("Scans")));
            afterEnter = dlg.nameBox()->text();
            dlg.setDirectory(dir);
            QAbstractItemView* list = dlg.fileList();
            QModelIndex folder;
            // The folder's rows may not be there at once. qWaitFor keeps events running and looks
            // again for up to five seconds.
            const bool listed = QTest::qWaitFor(
                [&] {
                    for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r) {
                        const QModelIndex i = list->model()->index(r, 0, list->rootIndex());
                        if (i.data().toString() == u"Scans")
                            folder = i;
                    }
                    return folder.isValid();
                },
                5000);
            // Giving up here leaves afterFolderClick empty, so the last check of the test reports
            // the failure.
            if (!listed)
                return int(QDialog::Rejected);
            // The first selection only records the dialog's path; selecting the folder again with the
            // path unchanged puts its name into the box.
            list->selectionModel()->select(folder, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            // Selecting an item that is already selected changes nothing and sends no signal, so
            // the selection has to be cleared before it can be made a second time.
            list->selectionModel()->clearSelection();
            list->selectionModel()->select(folder, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            afterFolderClick = dlg.nameBox()->text();
            return int(QDialog::Rejected);
        });
        int32_t index = 0;
        QCOMPARE(fncShowFileDialogEx(QString(), kAll, index, QStringLiteral("t"), 0, &panel, 0), QString());
        QCOMPARE(afterEnter, QString());
        QCOMPARE(afterFolderClick, QStringLiteral("Scans"));
    }

    // The panel writes its choices to SaveSettings as they are made, so rejecting the dialog takes
    // back the file choice but not the options.
    void openDialogShowsTheAppendGroupAndKeepsChangesOnCancel()
    {
        ScriptedInteraction ui;
        frmDialogExtension panel;
        bool appendShown = false;
        QString help;
        ui.modalHandlers.push_back([&](QDialog& d) {
            appendShown = panel.picAppendMode->isVisibleTo(&d);
            // The focus event is sent straight to the combo box, so the help text appears without
            // the window having to be active.
            QFocusEvent focus(QEvent::FocusIn);
            QCoreApplication::sendEvent(panel.cboOutputMode, &focus);
            help = panel.lblMessage->text();
            panel.cboAppendMode->setCurrentIndex(1);
            panel.cboOutputMode->setCurrentIndex(1);
            panel.cboColorFormat->setCurrentIndex(6);
            panel.cboTIFFCompression->setCurrentIndex(2);
            panel.chkProcessEditingList->setChecked(false);
            QDir().mkpath(QStringLiteral("/tmp/vt-shots"));
            d.resize(760, 560);
            d.grab().save(QStringLiteral("/tmp/vt-shots/outputdialog_open.png"));
            return int(QDialog::Rejected);
        });
        // Starts at 1 so that unticking the box in the handler is a real change, and the 0 checked
        // at the end can only come from it.
        SaveSettings.ProcessEditingList = 1;
        int32_t index = 0;
        QCOMPARE(fncShowFileDialogEx(QString(), kAll, index, QStringLiteral("Select a multipage image or document"), -1,
                                     &panel, -1),
                 QString());
        QVERIFY(appendShown);
        QCOMPARE(help, frmDialogExtension::helpOutputMode());
        QCOMPARE(int(SaveSettings.AppendMode), 1);
        QCOMPARE(int(SaveSettings.OutputMode), 1);
        QCOMPARE(int(SaveSettings.colorFormat), 6);
        QCOMPARE(int(SaveSettings.compression), 2);
        QCOMPARE(int(SaveSettings.ProcessEditingList), 0);
    }

    void panelSetUpShowsTheRecord()
    {
        // The first two values are compression 2 and colour format 4; the three ones after them
        // cover append mode, output mode and the editing list.
        SaveSettings = {2, 4, 1, 1, 1, {}};
        frmDialogExtension panel;
        panel.subSetUp();
        QCOMPARE(panel.cboTIFFCompression->currentText(), QStringLiteral("CCITT Group 4"));
        QCOMPARE(panel.cboColorFormat->currentText(), QStringLiteral("16 Grayscale"));
        QCOMPARE(panel.cboAppendMode->currentText(), QStringLiteral("End of file"));
        QCOMPARE(panel.cboOutputMode->currentText(), QStringLiteral("New File"));
        QVERIFY(panel.chkProcessEditingList->isChecked());
        // Filling the combo boxes must not write back to the record, although a later change by
        // the user does.
        QCOMPARE(int(SaveSettings.colorFormat), 4);
        QCOMPARE(int(SaveSettings.compression), 2);
        // A stored value outside its list fails the set-up, and no dialog is shown.
        SaveSettings.colorFormat = 9;
        ScriptedInteraction ui;
        frmDialogExtension bad;
        int32_t index = 0;
        // Setting up the panel raises the error, which passes through fncShowFileDialogEx to the
        // caller as a VbError with number 380.
        try {
            fncShowFileDialogEx(QString(), kAll, index, QStringLiteral("t"), 0, &bad, 0);
            QFAIL("no error");
        } catch (const VbError& e) {
            QCOMPARE(e.number(), 380);
        }
        QVERIFY(ui.modalTitles.isEmpty());
    }

    void saveAsksBeforeReplacing()
    {
        const QString dir = testenv::freshDir(QStringLiteral("replace"));
        touch(QDir(dir).filePath(QStringLiteral("old.tif")));
        ScriptedInteraction ui;
        // The answers are used in order, one for each question: No for the first accept, Yes for
        // the second.
        ui.messageAnswers = {vbmsg::vbNo, vbmsg::vbYes};
        frmDialogExtension panel;
        int firstResult = -1;
        ui.modalHandlers.push_back([&](QDialog& d) {
            OutputFileDialog& dlg = asDialog(d);
            dlg.setDirectory(dir);
            // Typed without an extension. The question names old.tif, so the type's extension is
            // added before the dialog looks for an existing file.
            dlg.nameBox()->setText(QStringLiteral("old"));
            // Set beforehand so the first accept leaves a readable trace: if No had closed the
            // dialog as accepted, firstResult would not be Rejected.
            d.setResult(QDialog::Rejected);
            dlg.accept();  // answered No: the dialog stays
            firstResult = d.result();
            dlg.accept();  // answered Yes
            return d.result();
        });
        int32_t index = 0;
        QCOMPARE(
            fncShowFileDialogEx(QString(), kAll, index, QStringLiteral("Save to a multipage format"), 0, &panel, 0),
            QDir(dir).filePath(QStringLiteral("old.tif")));
        QCOMPARE(firstResult, int(QDialog::Rejected));
        // Two equal prompts: the earlier No is not remembered, and the second accept asks again.
        QCOMPARE(ui.messagePrompts(),
                 QStringList(2, QStringLiteral("old.tif already exists.\nDo you want to replace it?")));
        QCOMPARE(ui.messages[0].style, int(vbmsg::vbYesNo | vbmsg::vbExclamation));
    }
};

VT_QTEST_MAIN(TestOutputDialog)
#include "outputdialog_test.moc"
