// Acquisition reached through the main window: the capture and scan buttons and the output dispatcher's
// indexes 5 and 4 open their windows; a capture lands in the window's own preview, basket and shown-file
// marker, and a scan to the basket records its pages as temporary page files.
#include "foundation/files/FileHelpers.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/acquisition/frmCapture.h"
#include "mainwindow/acquisition/frmTwain.h"
#include "mainwindow/shell/frmMain.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "platform/statusbar/StatusBar.h"
#include "platform/screengrab/modCapture.h"
#include "tests/support/SaneTestConfig.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

// Both slots work through ScriptedInteraction: handlers queued in advance stand in for the user
// and are used up in the order in which the modal windows open.
class TestMainAcquisition : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buttonsAndDispatcherOpenTheWindows()
    {
        ScriptedInteraction seam;
        frmMain w;
        // One handler for each of the four windows opened below, each returning 0, which is
        // QDialog::Rejected, so nothing is captured or scanned.
        for (int i = 0; i < 4; ++i)
            seam.modalHandlers.push_back([](QDialog&) { return 0; });
        w.cmdCapture_Click();
        w.cmdTwainAcquire_Click();
        w.subGenerateDocument(5);
        w.subGenerateDocument(4);
        // The order of the titles ties index 5 to the capture window and index 4 to the scan
        // window.
        QCOMPARE(seam.modalTitles, QStringList({QStringLiteral("Capture"), QStringLiteral("Acquire"),
                                                QStringLiteral("Capture"), QStringLiteral("Acquire")}));
        QVERIFY(seam.messages.empty());  // indexes 4 and 5 need no basket rows
    }

    void captureAndScanLandInTheWindow()
    {
        sanetest::configDir();
        ScriptedInteraction seam;
        // A picture of one colour in the size of the screen stands in for the desktop, so the
        // preview can later be compared with it exactly.
        const QImage screen = [] {
            QImage img(modCapture::screenSize(), QImage::Format_RGB32);
            img.fill(QColor(10, 120, 200));
            return img;
        }();
        // The grabber refers to the local picture, so it must be taken out again before this slot
        // returns; the last line does that.
        modCapture::setGrabber([&](int l, int t, int wd, int h) { return screen.copy(l, t, wd, h); });
        frmMain w;
        CaptureSettings.folderPath = testenv::freshDir(QStringLiteral("cap"));
        CaptureSettings.GenericName = QStringLiteral("Captured");
        seam.modalHandlers.push_back([](QDialog& d) {
            auto* dlg = qobject_cast<frmCapture*>(&d);
            dlg->optCapture[1]->click();
            dlg->cmdCapture_Click();
            return 0;
        });
        // The basket is counted relative to this number: the capture adds 1 row and the scan 10,
        // which gives before + 11 at the end.
        const int before = w.lvPages->Count();
        w.cmdCapture_Click();
        QCOMPARE(w.lvPages->Count(), before + 1);
        const QString queue = QStringLiteral("queue");
        QCOMPARE(w.sbMain->Panel(queue)->Text(), QStringLiteral("%1 file(s) in basket").arg(before + 1));
        const QString path = w.lvPages->Item(w.lvPages->Count())->Tag();
        QVERIFY(path.startsWith(CaptureSettings.folderPath + QStringLiteral("Captured_")));
        QCOMPARE(w.PicTiff->Tag, path);
        QCOMPARE(w.ibMain->ImgPicture(), screen);

        // Emptied so that the 10 entries counted below come from the scan alone.
        TempPageFiles.clear();
        // The scan opens three modal windows, so three handlers are queued: this one for the
        // acquisition window, then the source selection, then the scanner's own dialog. The last
        // two open while this handler is still inside cmdAcquire_Click.
        seam.modalHandlers.push_back([](QDialog& d) {
            auto* dlg = qobject_cast<frmTwain*>(&d);
            dlg->optAcquire[0]->click();
            dlg->ImageBox1->twainDeviceOptions = {{QStringLiteral("resolution"), QStringLiteral("20")}};
            dlg->cmdAcquire_Click();
            return 0;
        });
        seam.modalHandlers.push_back([](QDialog& d) {  // the source selection
            d.findChild<QListWidget*>(QStringLiteral("lstSources"))->setCurrentRow(0);
            return int(QDialog::Accepted);
        });
        seam.modalHandlers.push_back([](QDialog&) { return int(QDialog::Accepted); });  // the scanner's "Scan"
        w.cmdTwainAcquire_Click();
        QCOMPARE(w.lvPages->Count(), before + 11);
        QCOMPARE(w.sbMain->Panel(queue)->Text(), QStringLiteral("%1 file(s) in basket").arg(before + 11));
        QCOMPARE(TempPageFiles.size(), 10);
        // The shown-file marker follows the page scanned last.
        QCOMPARE(w.PicTiff->Tag, TempPageFiles.last());
        modCapture::setGrabber({});
    }
};

VT_QTEST_MAIN(TestMainAcquisition)
#include "frmMain_acquisition_test.moc"
