/*
 * Drives the open, save, colour and folder dialogs without showing a window: a ScriptedInteraction
 * object hands out queued answers and records what was asked. The file dialogs take their input
 * from global variables and put the result back there, so a later dialog in the same test starts
 * from what the earlier one left. The colour test likewise follows the last colour and the custom
 * row through three dialogs in a row, and its steps depend on that order.
 */
#include "foundation/dialogs/CommonDialogs.h"
#include "core/Globals.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include <QColorDialog>
#include <QtTest>

namespace {
// The user edits the custom-colour row while the dialog is open.
struct RowChanger : ScriptedInteraction {
    bool change = false;
    std::optional<QColor> colorDialog(QWidget* o, const QColor& i, bool c) override
    {
        // Changed before the base class answers, so the edit counts as made inside the dialog even
        // when that answer is a cancel.
        if (change)
            QColorDialog::setCustomColor(3, QColor(1, 2, 3));
        return ScriptedInteraction::colorDialog(o, i, c);
    }
};
}

class TestDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openAndSaveRoundTrip()
    {
        ScriptedInteraction si;
        strDialogTitle = "Open task basket";
        strDialogFilter = "Task basket file (*.tbf)|*.tbf|All files|*.*|";
        lngDialogFlags = 5;
        lngDialogFilterIndex = 0;
        strDialogFileName = "";
        // An answer is the chosen path and the filter pair picked; the 2 comes back in
        // lngDialogFilterIndex below.
        si.fileAnswers.push_back({"/home/u/tasks/one.tbf", 2});
        fncShowOpenDialog();
        QCOMPARE(si.fileRequests.size(), size_t(1));
        const FileDialogRequest& r = si.fileRequests.back();
        QVERIFY(!r.save);
        QCOMPARE(r.title, QString("Open task basket"));
        QCOMPARE(r.filter, strDialogFilter);
        QCOMPARE(r.filterIndex, 1);     // 0 means the first pair
        QVERIFY(r.fileName.isEmpty());  // the name box starts blank
        QCOMPARE(strDialogFileName, QString("/home/u/tasks/one.tbf"));
        QCOMPARE(strDialogFileTitle, QString("one.tbf"));
        QCOMPARE(lngDialogFilterIndex, 2);

        // Cancel: the name stays as the caller set it and the filter index is kept for the next dialog.
        strDialogFileName = "";
        strDialogTitle = "Save task basket";
        // An empty path is a cancel. Its index 1 must not be stored: the 2 of the first dialog
        // remains.
        si.fileAnswers.push_back({"", 1});
        fncShowSaveDialog();
        QVERIFY(si.fileRequests.back().save);
        QCOMPARE(si.fileRequests.back().filterIndex, 2);
        QCOMPARE(strDialogFileName, QString());
        QCOMPARE(strDialogFileTitle, QString("one.tbf"));
        QCOMPARE(lngDialogFilterIndex, 2);
    }

    void colourChooserKeepsColourAndCustomRow()
    {
        RowChanger si;
        // Needs colour state that no earlier dialog in this process has touched.
        QCOMPARE(colorchooser::lastColor(), 0u);
        for (uint32_t c : colorchooser::customColors())
            QCOMPARE(c, 0xFEFEFEu);
        si.colorAnswers.push_back(QColor(255, 0, 0));
        ColorDialogResult r = fncShowColorDialog(nullptr, -1);
        QVERIFY(!r.blnCancelled);
        QCOMPARE(r.lngColor, 0x0000FF);  // red in the low byte
        si.change = true;
        // No colour means Cancel, yet the edit of slot 3 during this dialog is still kept, as the
        // third dialog shows.
        si.colorAnswers.push_back(std::nullopt);
        r = fncShowColorDialog(nullptr, -1);
        QVERIFY(r.blnCancelled);
        QCOMPARE(r.lngColor, 0);
        QCOMPARE(colorchooser::lastColor(), 0x0000FFu);  // the next dialog starts at the last choice
        QCOMPARE(QColorDialog::customColor(0), QColor(254, 254, 254));
        si.change = false;
        QColorDialog::setCustomColor(3, QColor(9, 9, 9));  // outside a dialog: not the user's row
        si.colorAnswers.push_back(QColor(0, 0, 255));
        r = fncShowColorDialog(nullptr, 0);
        QCOMPARE(QColorDialog::customColor(3), QColor(1, 2, 3));  // the row kept from the earlier use
        // Blue sits in the high byte: QColor(0, 0, 255) gives 0xFF0000.
        QCOMPARE(r.lngColor, 0xFF0000);
        QCOMPARE(si.colorRequests, 3);
    }

    void folderPicker()
    {
        ScriptedInteraction si;
        si.folderAnswers.push_back("/data/out");
        QCOMPARE(fncBrowseDestinationFolder(nullptr, "/nowhere"), QString("/data/out"));
        QCOMPARE(TrappingString, QString("Returning selected folder from the Browse dialog"));
        // A path of blanks counts as no choice and comes back empty.
        si.folderAnswers.push_back("   ");
        QCOMPARE(fncBrowseDestinationFolder(nullptr, ""), QString());
        QCOMPARE(Folder_Browse(nullptr, "Pick", 0), QString());  // cancelled
        QCOMPARE(si.folderRequests, 3);
    }
};

VT_QTEST_MAIN(TestDialogs)
#include "dialogs_test.moc"
