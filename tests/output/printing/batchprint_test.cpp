// Printing the basket to PDF files: one job per page in basket order, named by the titles, and the print
// settings handed to the control and taken back.
#include "core/ErrorTrap.h"
#include "core/Globals.h"
#include "platform/imagebox/control/ImageCore.h"
#include "core/LongOperation.h"
#include "tests/support/ScriptedInteraction.h"
#include "foundation/settings/Settings.h"
#include "tests/support/TestEnv.h"
#include "output/printing/modBatchPrint.h"
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include "tests/support/PeerTools.h"
#include <gtest/gtest.h>

namespace {
// These tests drive subBatchPrintBasket through a host that stands in for the window. For each row
// the host loads the page and points the box's printer at a PDF of its own, so each job can be
// read back by its title. The print dialog is answered by handlers queued in ScriptedInteraction,
// and bCancelProcess is the program-wide flag through which a run is stopped. Afterwards the tests
// check the PDF files, the calls the host counted, the reported errors and what came back in the
// settings record.
struct StatusLog : ProgressSink {
    QStringList messages;
    int maximum = -1, value = -1;
    void setMessage(const QString& m) override { messages << m; }
    void setRange(int m) override { maximum = m; }
    void setValue(int v) override { value = v; }
};

// The box is held by reference and has to be the one handed to subBatchPrintBasket, otherwise the
// page shown and the output name would not be those of the job. The rows are a copy.
struct Host : BatchPrintHost {
    Host(ImageCore& b, std::vector<BasketEntry> r, QString o) : box(b), rows(std::move(r)), out(std::move(o)) {}
    void showItem(int row) override
    {
        // Rows count from 1 while the vector counts from 0: row 1 loads rows[0].
        box.ImgLoadFile(rows[size_t(row - 1)].loadPath);
        // Set anew for each row, before that row's job starts. Row 2 goes to job2.pdf; with one
        // fixed name a later job would replace the file of the one before.
        box.printer().setOutputFileName(out + QStringLiteral("/job%1.pdf").arg(row));
        shown << row;
    }
    ProgressSink& showStatus(int maximum) override
    {
        // Counted so that a test can tell one status display for the whole run from one per page.
        ++statusShows;
        status.setRange(maximum);
        return status;
    }
    void unloadStatus() override { ++statusUnloads; }
    ImageCore& box;
    std::vector<BasketEntry> rows;
    QString out;
    QList<int> shown;
    StatusLog status;
    int statusShows = 0, statusUnloads = 0;
};

QString pdfTitle(const QString& path) { return peer::pdfInfoField(path, QStringLiteral("Title")); }

struct BatchPrintFixture : ::testing::Test {
    void SetUp() override
    {
        // The hook captures the fixture, so TearDown has to remove it before the fixture is gone.
        // A report reads "source:number description".
        setGlobalErrorHandlerHook([this](const QString& d, int32_t n, int32_t, const QString& r) {
            reports << QStringLiteral("%1:%2 %3").arg(r).arg(n).arg(d);
        });
        // The folder carries the running test's name, so job files of one test are not found by
        // the next.
        dir = testenv::freshDir(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        for (const char* t : {"first", "second", "third"}) {
            QImage img(50, 40, QImage::Format_RGB32);
            img.fill(Qt::darkGreen);
            const QString path = dir + QStringLiteral("/%1.png").arg(QLatin1String(t));
            img.save(path);
            BasketEntry e;
            e.title = QStringLiteral("Title %1").arg(QLatin1String(t));
            e.loadPath = e.source = path;
            rows.push_back(e);
        }
        settings = PrintSettingsRecord{};
        settings.PrinterIndex = -1;
        settings.PrintCopies = 1;
        settings.PrintScale = 50;
        settings.PrintUnits = 1;
        settings.PrintLeft = 1.5;
        settings.PrintFit = true;
    }
    void TearDown() override { setGlobalErrorHandlerHook({}); }
    ScriptedInteraction answers;
    ImageCore ibMain;
    std::vector<BasketEntry> rows;
    PrintSettingsRecord settings;
    QString dir;
    QStringList reports;
};
}  // namespace

TEST_F(BatchPrintFixture, ThreeJobsInBasketOrderNamedByTheTitles)
{
    // Plays the user: asks for two copies in the dialog's own printer and accepts. The changed
    // count is what must arrive in the settings record later.
    answers.modalHandlers.push_back([](QDialog& d) {
        auto* pd = qobject_cast<QPrintDialog*>(&d);
        if (pd)
            pd->printer()->setCopyCount(2);
        return int(QDialog::Accepted);
    });
    bCancelProcess = -1;  // left over: cleared at the start
    Host host(ibMain, rows, dir);
    subBatchPrintBasket(rows, ibMain, host, settings);
    EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
    EXPECT_EQ(host.shown, (QList<int>{1, 2, 3}));
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(pdfTitle(dir + QStringLiteral("/job%1.pdf").arg(i)), rows[size_t(i - 1)].title) << i;
    // The first page leaves no message, so three rows give two messages, while the value below
    // still reaches 3.
    EXPECT_EQ(host.status.messages, (QStringList{"Printing.. Title second", "Printing.. Title third"}));
    EXPECT_EQ(host.status.maximum, 3);
    EXPECT_EQ(host.status.value, 3);
    EXPECT_EQ(host.statusShows, 1);
    EXPECT_EQ(host.statusUnloads, 1);
    EXPECT_EQ(answers.modalTitles.size(), 1);  // the dialog for the first page only
    // Taken back: the dialog's copies, and what was handed over unchanged.
    EXPECT_EQ(settings.PrintCopies, 2);
    EXPECT_EQ(settings.PrintScale, 50);
    EXPECT_EQ(settings.PrintUnits, 1);
    EXPECT_EQ(settings.PrintLeft, 1.5);
    EXPECT_TRUE(settings.PrintFit);
    // The next run hands the remembered copies to the control before its dialog.
    int copiesInDialog = 0;
    // This handler answers the second run's dialog and rejects it, so nothing more is printed. The
    // count starts at 0, which makes a dialog that never came up fail the check as well.
    answers.modalHandlers.push_back([&](QDialog& d) {
        copiesInDialog = qobject_cast<QPrintDialog*>(&d)->printer()->copyCount();
        return int(QDialog::Rejected);
    });
    subBatchPrintBasket(rows, ibMain, host, settings);
    EXPECT_EQ(copiesInDialog, 2);
}

TEST_F(BatchPrintFixture, CancelledDialogPrintsNothingAndStillTakesTheSettingsBack)
{
    Host host(ibMain, rows, dir);
    // The record says 3 and the control says 1. Ending with 3 in both shows that the record was
    // handed to the control before the dialog, and that taking the settings back did not bring the
    // old 1.
    settings.PrintCopies = 3;
    ibMain.ImgPrintCopies(1);
    subBatchPrintBasket(rows, ibMain, host, settings);  // no handler: the dialog is rejected
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/job1.pdf")));
    EXPECT_EQ(host.statusShows, 0);
    // Page one is shown before the dialog is asked, so row 1 is recorded although no job follows.
    EXPECT_EQ(host.shown, QList<int>{1});
    EXPECT_EQ(settings.PrintCopies, 3);
    EXPECT_EQ(ibMain.ImgPrintCopies(), 3);
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(BatchPrintFixture, CancelWhilePageTwoPrintsStopsBeforePageThree)
{
    answers.modalHandlers.push_back([](QDialog&) { return int(QDialog::Accepted); });
    // Raises the flag only after the base class has loaded page two and named its file. That job
    // is therefore complete and job2.pdf must exist, while row three must not start.
    struct CancellingHost : Host {
        using Host::Host;
        void showItem(int row) override
        {
            Host::showItem(row);
            if (row == 2)
                bCancelProcess = -1;
        }
    } host(ibMain, rows, dir);
    settings.PrintCopies = 4;
    subBatchPrintBasket(rows, ibMain, host, settings);
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/job2.pdf")));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/job3.pdf")));
    // The run puts the flag back, so the next long operation does not begin as cancelled.
    EXPECT_EQ(bCancelProcess, 0);
    EXPECT_EQ(host.statusUnloads, 1);
    EXPECT_EQ(settings.PrintCopies, 4);
}

TEST_F(BatchPrintFixture, AnErrorIsReportedAndLeavesTheSettingsAlone)
{
    settings.PrintCopies = 0;  // the control refuses it
    Host host(ibMain, rows, dir);
    subBatchPrintBasket(rows, ibMain, host, settings);
    // Fatal on purpose: the next line reads reports[0].
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith(QStringLiteral("FrmMain.cmdBatchPrint_Click:380")));
    // After an error nothing is taken back from the control, so the refused 0 is still in the
    // record.
    EXPECT_EQ(settings.PrintCopies, 0);
}
