// The two multipage roads as the commands run them: dialog, status window, writer.
#include "core/Globals.h"
#include "platform/imagebox/control/ImageCore.h"
#include "core/LongOperation.h"
#include "mainwindow/multipage/MultiPageRoads.h"
#include "tests/support/ScriptedInteraction.h"
#include "foundation/settings/Settings.h"
#include "tests/support/TestEnv.h"
#include "foundation/forms/frmStatus.h"
#include "mainwindow/multipage/modDialogBox.h"
#include "tests/output/multipage/multipage_fixture.h"
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QtTest>

using namespace mpfx;

// Checks how the save and append commands behave when the user cancels the dialog, cancels in the
// status window, or when another operation is already running. Each test fills a BasketRun with
// pages and a work image and lets ScriptedInteraction answer the dialogs. The commands return
// false when nothing was started, and the dialog titles, messages and status window show how far
// they got.
class TestMultiPageRoads : public QObject {
    Q_OBJECT
    static frmStatus* statusWindow()
    {
        // Searches the application's top level windows, since the tests hold no pointer to the one
        // the command opens. Hidden ones are passed over, so null means that none is on screen.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<frmStatus*>(w); s && s->isVisible())
                return s;
        return nullptr;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function, so settings changed by one test do not reach
    // the next.
    void init() { SaveSettings = SaveSettingsRecord{}; }

    void cancelledDialogWritesNothing()
    {
        ScriptedInteraction ui;
        ImageCore work;
        multipage::BasketRun run;
        run.work = &work;
        run.pages << QStringLiteral("/nowhere/a.png");
        int32_t filter = 2;
        QVERIFY(!multipage::fncSaveToFileDialog(filter, run));
        // A cancelled dialog must leave the caller's filter as it was.
        QCOMPARE(filter, 2);
        QVERIFY(!multipage::fncAppendToFileDialog(2, run));
        QCOMPARE(ui.modalTitles, (QStringList{QStringLiteral("Save to a multipage format"),
                                              QStringLiteral("Select a multipage image or document")}));
        QVERIFY(ui.messages.empty());
        QVERIFY(!statusWindow());
    }

    void statusWindowCancelStopsAtTheNextPage()
    {
        const QString dir = testenv::freshDir(QStringLiteral("roadcancel"));
        multipage::BasketRun run;
        for (int i = 0; i < 6; ++i)
            run.pages << page(dir, QStringLiteral("p%1.png").arg(i), qRgb(i * 40, 100, 200 - i * 30));
        ImageCore work;
        run.work = &work;
        int seen = 0;
        bool statusShown = false;
        // The replay of the second page clicks Cancel in the status window.
        run.tasks = [&](ImageCore&) {
            frmStatus* s = statusWindow();
            statusShown = statusShown || s;
            if (++seen == 2 && s)
                s->cmdCancel_Click();
        };
        // Switches on the replay of the editing list; the cancel in this test depends on run.tasks
        // being called.
        SaveSettings.ProcessEditingList = 1;
        ScriptedInteraction ui;
        ui.modalHandlers.push_back([&](QDialog& d) {
            auto& dlg = static_cast<dialogbox::OutputFileDialog&>(d);
            dlg.setDirectory(dir);
            dlg.nameBox()->setText(QStringLiteral("out.pdf"));
            dlg.accept();
            return d.result();
        });
        int32_t filter = 2;
        QVERIFY(multipage::fncSaveToFileDialog(filter, run));
        QVERIFY(statusShown);
        QVERIFY(!statusWindow());
        // Cancel comes during page 2, which is still finished, and pages 3 to 6 are left out. The
        // command returns true all the same, and the short file stays.
        QCOMPARE(pdfinfoPages(QDir(dir).filePath(QStringLiteral("out.pdf"))), 2);
        // The cancel flag is global and must be back at 0, or it could stop a later run.
        QCOMPARE(int(bCancelProcess), 0);
    }

    void noSecondRunInsideARunningOne()
    {
        ScriptedInteraction ui;
        ImageCore work;
        multipage::BasketRun run;
        run.work = &work;
        // Stays alive until the end of the test, so both calls below meet an operation in
        // progress.
        LongOperation running;
        int32_t filter = 2;
        QVERIFY(!multipage::fncSaveToFileDialog(filter, run));
        QVERIFY(!multipage::fncAppendToFileDialog(2, run));
        // No title was recorded, so the refusal comes before any dialog is opened.
        QVERIFY(ui.modalTitles.isEmpty());
    }
};

VT_QTEST_MAIN(TestMultiPageRoads)
#include "multipageroads_test.moc"
