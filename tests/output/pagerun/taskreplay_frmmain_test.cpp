// The main window's multipage command with a task basket in lvEditBatch: the output dialog is answered
// with PDF and "Process Tasks Basket" ticked, and every page of the file shows both tasks.
#include "platform/listview/ListView.h"
#include "tests/support/ScriptedInteraction.h"
#include "foundation/settings/Settings.h"
#include "tests/support/TestEnv.h"
#include "mainwindow/shell/frmMain.h"
#include "mainwindow/taskeditor/TaskEditor.h"
#include "mainwindow/multipage/modDialogBox.h"
#include "tests/output/pagerun/taskreplay_fixture.h"
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QtTest>

using namespace trfx;

// Runs the command end to end: list rows and basket go in through the window, a queued handler
// answers the modal dialog, and the written PDF is read back with outside tools.
class TestTaskReplayFrmMain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void multipageCommandReplaysTheTaskBasketOnEveryPage()
    {
        const QString dir = testenv::freshDir(QStringLiteral("frmmain"));
        const QString out = testenv::freshDir(QStringLiteral("frmmain-out"));
        const QStringList rows = writePages(dir);
        ScriptedInteraction ui;
        frmMain w;
        QVERIFY(w.lvPages && w.lvEditBatch);
        for (const QString& r : rows)
            w.lvPages->Add(0, QString(), QFileInfo(r).fileName())->setTag(r);
        // The records as the task editor's Confirm leaves them in the task basket, which lvEditBatch shows.
        for (const TaskRecord& t : negativeThenCanvas())
            QVERIFY(w.fncTaskEditor()->basket().append(t));
        QCOMPARE(w.lvEditBatch->Count(), int(negativeThenCanvas().size()));
        // Item counts from 1 and the vector from 0, so both sides are the first task.
        QCOMPARE(w.lvEditBatch->Item(1)->Text(), negativeThenCanvas()[0].strId);
        // Cleared beforehand so that the 1 expected after the command comes from the tick in the
        // dialog and not from an earlier value.
        SaveSettings.ProcessEditingList = 0;
        bool ticked = false;
        // Must be queued before subSaveAsMultiPage, which opens the dialog inside the call. The
        // cast is unchecked, so the dialog this handler answers has to be the OutputFileDialog.
        ui.modalHandlers.push_back([&](QDialog& d) {
            auto& dlg = static_cast<dialogbox::OutputFileDialog&>(d);
            dlg.setDirectory(out);
            dlg.chooseType(2);
            if (auto* box = d.findChild<QCheckBox*>(QStringLiteral("chkProcessEditingList"))) {
                box->setChecked(true);
                ticked = true;
            }
            dlg.nameBox()->setText(QStringLiteral("basket"));
            dlg.accept();
            return d.result();
        });
        w.subSaveAsMultiPage();
        // Fails when the handler never ran or found no such checkbox, since it skips a missing box
        // silently.
        QVERIFY(ticked);
        QCOMPARE(SaveSettings.ProcessEditingList, uint8_t(1));
        QVERIFY2(ui.messages.empty(), ui.messages.empty() ? "" : qPrintable(ui.messages.front().prompt));
        const QString pdf = QDir(out).filePath(QStringLiteral("basket.pdf"));
        QCOMPARE(pdfinfoPages(pdf), 3);
        QVERIFY(qpdfCheck(pdf));
        for (int i = 0; i < 3; ++i) {
            const Page& p = threePages()[size_t(i)];
            // Rendering at the grown size maps one image pixel to one rendered pixel, as
            // checkReplayed needs; the 90x30 page becomes 122x52.
            const QSize grown(p.size.width() + kLeft + kRight, p.size.height() + kTop + kBottom);
            const QString why = checkReplayed(pdfPage(pdf, i + 1, grown), p);
            QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("page %1: %2").arg(i + 1).arg(why)));
        }
    }
};

VT_QTEST_MAIN(TestTaskReplayFrmMain)
#include "taskreplay_frmmain_test.moc"
