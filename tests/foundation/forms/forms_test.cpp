/*
 * Drives the forms with clicks, close calls and menu triggers, then checks captions, progress
 * fields and the calls that come out. The menu forms are given a Recorder as their target, which
 * turns each forwarded call into a string with its index. The status form is tested together with
 * LongOperation: the form raises the cancel request, and the loop learns of it when it yields.
 * ScriptedInteraction supplies the menu choices and collects the opened addresses.
 */
#include "core/Globals.h"
#include "core/LongOperation.h"
#include "foundation/forms/MenuTargets.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include "foundation/forms/frmAbout.h"
#include "foundation/forms/frmDummy.h"
#include "foundation/forms/frmFrameDummy.h"
#include "foundation/forms/frmStatus.h"
#include "platform/imagebox/box/ImageBox.h"
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {
// All handlers append to one list, so a comparison also fixes the order of calls across different
// handlers.
struct Recorder : MenuTargets {
    QStringList calls;
    void subGenerateDocument(int16_t i) override { calls << QString("gen %1").arg(i); }
    void cmdPages_Click(int16_t i) override { calls << QString("pages %1").arg(i); }
    void cmdEXIFBar_Click(int16_t i) override { calls << QString("exif %1").arg(i); }
    void cmdIPTCBar_Click(int16_t i) override { calls << QString("iptc %1").arg(i); }
    void cmdEditBar_Click(int16_t i) override { calls << QString("edit %1").arg(i); }
};
}

class TestForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cancelDuringAYieldingLoopStopsIt()
    {
        frmStatus st;
        st.show();
        QCOMPARE(st.lblStatus->text(), QString("Please wait..... your request is being processed"));
        // The loop reports through the ProgressSink interface, as a caller that does not know the
        // form would.
        ProgressSink& sink = st;
        LongOperation op;
        sink.setRange(10);
        int done = 0;
        // A zero timer fires only once events are processed, so the click arrives during the first
        // yield and not before the loop.
        QTimer::singleShot(0, &st, [&] { QTest::mouseClick(st.cmdCancel, Qt::LeftButton); });
        for (int i = 1; i <= 10; ++i) {
            sink.setValue(i);
            sink.setMessage(QString("item %1").arg(i));
            // Counted before the yield, so the item during which the cancel arrives is included
            // and done ends at 1.
            ++done;
            if (op.yieldAndCheckCancel())
                break;
        }
        QCOMPARE(done, 1);
        QVERIFY(op.cancelled());
        QCOMPARE(st.lblStatus->text(), QString("Please wait...... cancelling operaration"));
        QCOMPARE(st.pbQueue->maximum(), 10);
        // Cancelling rewrites lblStatus only; the last item message stays.
        QCOMPARE(st.lblMessage->text(), QString("item 1"));
    }

    void closeBoxUnderARunningOperationIsCancel()
    {
        frmStatus st;
        st.show();
        {
            // The inner scope sets the lifetime of the operation. While it lives, close() is
            // refused and becomes a cancel request; after the closing brace the same call
            // succeeds.
            LongOperation op;
            QVERIFY(!st.close());
            QVERIFY(st.isVisible());
            QCOMPARE(bCancelProcess, int16_t(-1));
            QVERIFY(op.yieldAndCheckCancel());
        }
        QVERIFY(st.close());
    }

    void saveBatchMapping()
    {
        // The menu position is not the argument: 5 maps to 6, 7 to 4 and 8 to 5, while 10 to 13
        // map to Pages 0 to 3. The None rows keep their place in the numbering, so removing one
        // would shift the entries after it.
        const struct {
            int index;
            frmDummy::BatchTarget::Kind kind;
            int arg;
        } table[] = {
            {0, frmDummy::BatchTarget::GenerateDocument, 0},
            {1, frmDummy::BatchTarget::GenerateDocument, 1},
            {2, frmDummy::BatchTarget::GenerateDocument, 2},
            {3, frmDummy::BatchTarget::GenerateDocument, 3},
            {4, frmDummy::BatchTarget::None, 0},
            {5, frmDummy::BatchTarget::GenerateDocument, 6},
            {6, frmDummy::BatchTarget::None, 0},
            {7, frmDummy::BatchTarget::GenerateDocument, 4},
            {8, frmDummy::BatchTarget::GenerateDocument, 5},
            {9, frmDummy::BatchTarget::None, 0},
            {10, frmDummy::BatchTarget::Pages, 0},
            {11, frmDummy::BatchTarget::Pages, 1},
            {12, frmDummy::BatchTarget::Pages, 2},
            {13, frmDummy::BatchTarget::Pages, 3},
        };
        for (const auto& row : table) {
            // The mapping is static, so it is checked without building a form.
            const auto t = frmDummy::batchTarget(row.index);
            QCOMPARE(int(t.kind), int(row.kind));
            QCOMPARE(int(t.argument), row.arg);
        }
        Recorder rec;
        frmDummy d(&rec);
        QCOMPARE(d.mnuBatchParent->title(), QString("Save Batch"));
        QCOMPARE(d.mnuBatch.size(), 14);
        QVERIFY(d.mnuBatch[4]->isSeparator());
        QCOMPARE(d.mnuBatch[5]->text(), QString("Print all images in basket"));
        ScriptedInteraction si;
        for (const char* caption :
             {"Print all images in basket", "Acquire from twain devices", "Capture..", "Remove selected images"}) {
            // The answer is queued first because popupMenu takes its choice from the script. The
            // four captions sit at positions 5, 7, 8 and 13, which gives the four calls expected
            // below.
            si.menuAnswers.push_back(caption);
            ui().popupMenu(*d.mnuBatchParent, {});
        }
        // Called directly with an index that maps to None; the list below must still hold just
        // four calls.
        d.mnuBatch_Click(6);  // a separator does nothing
        QCOMPARE(rec.calls, QStringList({"gen 6", "gen 4", "gen 5", "pages 3"}));
    }

    void frameDummyMenusForwardWithTheirIndex()
    {
        Recorder rec;
        // The form serves as a holder for menus and is expected to stay hidden after construction.
        frmFrameDummy f(&rec);
        QVERIFY(!f.isVisible());
        QVERIFY(f.ibTemp != nullptr);
        QCOMPARE(f.mnuMetadata->title(), QString("Metatada"));
        QCOMPARE(f.mnuEXIF.size(), 6);
        QCOMPARE(f.mnuIPTC.size(), 5);
        QCOMPARE(f.mnuTaskBasket.size(), 4);
        // Unlike the batch menu, these pass their position on unchanged. The task basket entries
        // arrive at cmdEditBar_Click.
        f.mnuEXIF[5]->trigger();
        f.mnuIPTC[1]->trigger();
        f.mnuTaskBasket[3]->trigger();
        QCOMPARE(f.mnuTaskBasket[3]->text(), QString("Remove selected Task"));
        QCOMPARE(rec.calls, QStringList({"exif 5", "iptc 1", "edit 3"}));
    }

    void aboutBox()
    {
        ScriptedInteraction si;
        // The version record is global and is filled before the form is built, since the label is
        // read without showing the form.
        AppVersionRecord().major = 1;
        AppVersionRecord().minor = 2;
        AppVersionRecord().revision = 602;
        frmAbout a;
        QCOMPARE(a.windowTitle(), QString("About Velmora Tessivo"));
        QCOMPARE(a.lblVersion->text(), QString("Version 1.2.602"));
        QCOMPARE(a.lblDraskell->text(), strMakerWebSite);
        a.show();
        QTest::mouseClick(a.lblDraskell, Qt::LeftButton);
        QTest::mouseClick(a.Image1, Qt::LeftButton);
        // The label and the picture each open an address, hence two entries.
        QCOMPARE(si.openedUrls.size(), 2);
        QCOMPARE(si.openedUrls.first().toString(), strMakerWebSite);
        // The result is set by the button alone, without exec() running the dialog.
        a.cmdOK->click();
        QCOMPARE(a.result(), int(QDialog::Accepted));
    }
};

VT_QTEST_MAIN(TestForms)
#include "forms_test.moc"
