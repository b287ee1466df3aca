// Acquisition on a real X server: a whole-screen capture of a solid-colour window at a known place, and
// the roads a user takes: ten feeder pages scanned into the basket and written as one PDF, then a region
// captured into the basket; and the scanner's settings window (Gray, 150 dpi, A5, a preview) giving four
// feeder pages in one PDF that pdfinfo reads as A5. Screenshots of the windows are left in the test folder.
#include "tests/mainwindow/acquisition/acquisition_fixture.h"
#include "core/LongOperation.h"
#include "mainwindow/acquisition/ScanPreviewPane.h"
#include "mainwindow/acquisition/frmScanSettings.h"
#include "mainwindow/acquisition/fCaptureRectangle.h"
#include "mainwindow/acquisition/frmCapture.h"
#include "output/multipage/modMultiPage.h"
#include "platform/screengrab/modCapture.h"
#include <QComboBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QRadioButton>
#include <QtTest>

// Drives the acquisition windows on a live display, with every modal dialog answered by a handler
// queued in ScriptedInteraction. A handler must be queued before the call that opens its dialog,
// and several are queued in the order the dialogs appear. Handlers return a dialog result, so they
// note success in local flags that the test checks once the call is back. Each test builds its own
// AcquisitionWindow and reads results from its basket rows, its preview or the written PDF; the
// capture folder is renewed before each one.
class TestAcquisitionX11 : public QObject {
    Q_OBJECT
    QString m_folder;

    // The QVERIFY returns from this helper only, so after a failed exposure the caller still runs
    // on, with the failure recorded. The ten short waits, about 200 ms in all, keep events running
    // so that the window is painted before it is grabbed or clicked.
    static void settle(QWidget& w)
    {
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (int i = 0; i < 10; ++i)
            QTest::qWait(20);
    }

private Q_SLOTS:
    void init() { m_folder = freshCaptureFolder(); }

    void wholeScreenGrabsASolidWindowAtItsPlace()
    {
        // Frameless, so that the geometry set below is exactly the coloured area, and on top, so
        // that no other window covers the sampled pixels.
        QWidget solid(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        solid.setAutoFillBackground(true);
        QPalette p = solid.palette();
        p.setColor(QPalette::Window, QColor(200, 30, 60));
        solid.setPalette(p);
        solid.setGeometry(140, 120, 200, 150);
        solid.show();
        settle(solid);

        AcquisitionWindow w;
        ScriptedInteraction ui;
        ui.modalHandlers.push_back([](QDialog& d) {
            auto* dlg = qobject_cast<frmCapture*>(&d);
            dlg->optCapture[1]->click();
            dlg->cmdCapture_Click();
            return 0;
        });
        w.acq->subShowCapture();
        QCOMPARE(w.lvPages->Count(), 1);
        const QImage shot = w.ibMain->ImgPicture();
        QCOMPARE(shot.size(), modCapture::screenSize());
        // The window covers x 140 to 339 and y 120 to 269. The first and last points lie one pixel
        // inside opposite corners, so a grab shifted by two pixels would miss the colour at one of
        // them.
        for (QPoint at : {QPoint(141, 121), QPoint(240, 195), QPoint(338, 268)})
            QCOMPARE(QColor(shot.pixel(at)), QColor(200, 30, 60));
        // One pixel left of the window and, on the next line, two below its last row: a capture
        // that was stretched or smeared would show the colour here.
        QVERIFY(QColor(shot.pixel(139, 195)) != QColor(200, 30, 60));
        QVERIFY(QColor(shot.pixel(240, 271)) != QColor(200, 30, 60));
    }

    void scanTenPagesIntoOnePdfAndCaptureARegion()
    {
        AcquisitionWindow w;
        ScriptedInteraction ui;
        w.window.show();
        {
            frmTwain dlg(*w.acq);
            // The 40 dpi entry is appended after the reset list, so it comes later than the
            // resolution set there.
            dlg.ImageBox1->twainDeviceOptions =
                testDeviceOptions({{QStringLiteral("resolution"), QStringLiteral("40")}});
            dlg.optAcquire[0]->click();
            // The dialog's own handler is kept and called first, so each page still reaches the
            // basket. The wrapper only adds a screenshot of the progress window at page 5, in the
            // middle of the ten-page run.
            const auto handler = dlg.ImageBox1->OnAcquire;
            bool progressSaved = false;
            dlg.ImageBox1->OnAcquire = [&] {
                handler();
                if (dlg.ImageBox1->ImgTwainPageNumber == 5)
                    for (QWidget* top : QApplication::topLevelWidgets())
                        if (auto* p = qobject_cast<QProgressDialog*>(top); p && p->isVisible()) {
                            QTest::qWait(50);
                            progressSaved = p->grab().save(QStringLiteral("acquire_progress.png"));
                        }
            };
            dlg.show();
            settle(dlg);
            chooseFirstSource(ui);
            dlg.cmdAcquire_Click();
            QCOMPARE(w.lvPages->Count(), 10);
            QVERIFY(progressSaved);
            QTest::qWait(50);
            QVERIFY(dlg.grab().save(QStringLiteral("acquire_twain.png")));
        }
        // Basket rows count from 1, and each row's tag holds the path of its page file.
        QStringList pages;
        for (int i = 1; i <= 10; ++i)
            pages << w.lvPages->Item(i)->Tag();
        ImageBox work;
        NullProgress progress;
        const QString pdf = testenv::freshDir(QStringLiteral("out")) + QStringLiteral("/Scanned.pdf");
        QVERIFY(
            fncSaveToMultiPageFile(1, pages, {}, work, pdf, progress, SaveSettingsRecord{}, PipelineSettingsRecord{}));
        verifyTenPagePdf(pdf);
        // A QCOMPARE that fails inside verifyTenPagePdf leaves only that function, so the test has
        // to stop itself here.
        if (QTest::currentTestFailed())
            return;

        // A region of the real screen into the basket.
        frmCapture* dlgSeen = nullptr;
        bool saved = false;
        ui.modalHandlers.push_back([&](QDialog& d) -> int {
            dlgSeen = qobject_cast<frmCapture*>(&d);
            d.show();
            (void)QTest::qWaitForWindowExposed(&d);
            QTest::qWait(50);
            saved = dlgSeen->grab().save(QStringLiteral("acquire_capture.png"));
            dlgSeen->optCapture[1]->click();
            dlgSeen->CmdCustom_Click();
            return 0;
        });
        w.acq->subShowCapture();
        QVERIFY(dlgSeen);
        QVERIFY(saved);
        fCaptureRectangle* picker = w.acq->fncRegionPicker();
        settle(*picker);
        // Taken before the drag, so the expected picture cannot contain the selection outline.
        const QImage grab = picker->ImageBox1->ImgPicture();
        ImageBox* box = picker->ImageBox1;
        // Dragged from the bottom right to the top left, so the picker has to put the corners in
        // order. The expected QRect includes both corner points: 420 - 60 + 1 = 361 pixels wide
        // and 330 - 80 + 1 = 251 high.
        QTest::mousePress(box, Qt::LeftButton, {}, QPoint(420, 330));
        QTest::mouseMove(box, QPoint(300, 250));
        QTest::mouseMove(box, QPoint(60, 80));
        QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(60, 80));
        QTest::mouseMove(box, QPoint(200, 200));
        QTest::qWait(50);
        QVERIFY(picker->grab().save(QStringLiteral("acquire_region.png")));
        picker->cmdBar_Click(1);
        QCOMPARE(w.lvPages->Count(), 11);
        QCOMPARE(w.ibMain->ImgPicture(), grab.copy(QRect(QPoint(60, 80), QPoint(420, 330))));
        QVERIFY(QFileInfo::exists(w.lvPages->Item(11)->Tag()));
        QVERIFY(w.lvPages->Item(11)->Tag().startsWith(m_folder));
    }

    void settingsWindowGivesFourA5PagesInOnePdf()
    {
        AcquisitionWindow w;
        ScriptedInteraction ui;
        w.window.show();
        const QString dir = testenv::freshDir(QStringLiteral("a5")) + u'/';
        frmTwain dlg(*w.acq);
        dlg.ImageBox1->twainDeviceOptions = testDeviceOptions({});
        dlg.optAcquire[1]->click();
        dlg.optFile[1]->click();
        dlg.cboMultipage->setCurrentText(QStringLiteral("PDF"));
        dlg.txtFolder->setText(dir);
        dlg.txtFileName->setText(QStringLiteral("Letters"));
        dlg.show();
        settle(dlg);
        QVERIFY(dlg.grab().save(QStringLiteral("acquire_twain_disk.png")));
        ui.modalHandlers.push_back([](QDialog& d) {
            d.findChild<QListWidget*>(QStringLiteral("lstSources"))->setCurrentRow(0);
            return int(QDialog::Accepted);
        });
        // Stays false on every early return of the handler below, so a step that fails or times
        // out there is caught by the QVERIFY after the scan.
        bool shown = false;
        ui.modalHandlers.push_back([&](QDialog& d) -> int {
            auto* s = qobject_cast<frmScanSettings*>(&d);
            if (!s)
                return 0;
            s->show();
            settle(*s);
            if (!QTest::qWaitFor([&] { return s->optionsRead() && !s->deviceBusy(); }, 10000))
                return 0;
            // Setting the text does not emit activated, which Qt keeps for a user's choice, so it
            // is emitted by hand. Waiting until the device is idle keeps the next option from
            // being set while this one is still in work.
            auto choose = [&](const QString& option, const QString& value) {
                auto* box = qobject_cast<QComboBox*>(s->optionEditor(option));
                if (!box)
                    return false;
                box->setCurrentText(value);
                Q_EMIT box->activated(box->currentIndex());
                return QTest::qWaitFor([&] { return !s->deviceBusy(); }, 10000);
            };
            // The order matters: the preview is read from the flatbed, and the source changes to
            // the feeder only once the preview is there.
            if (!choose(QStringLiteral("test-picture"), QStringLiteral("Grid"))
                || !choose(QStringLiteral("source"), QStringLiteral("Flatbed"))
                || !choose(QStringLiteral("mode"), QStringLiteral("Gray"))
                || !choose(QStringLiteral("resolution"), QStringLiteral("150")))
                return 0;
            s->cboPageSize->setCurrentText(QStringLiteral("A5"));
            s->cboPageSize_Click(s->cboPageSize->currentIndex());
            if (!QTest::qWaitFor([&] { return !s->deviceBusy(); }, 10000))
                return 0;
            s->cmdPreview->click();
            if (!QTest::qWaitFor([&] { return s->picPreview->hasPreview() && !s->deviceBusy(); }, 20000))
                return 0;
            if (!choose(QStringLiteral("source"), QStringLiteral("Automatic Document Feeder")))
                return 0;
            // The feeder gives ten pages in the basket test above; this limit is what makes the
            // PDF four pages long.
            s->spnPages->setValue(4);
            s->cmdAdvanced->click();
            QTest::qWait(100);
            shown = s->grab().save(QStringLiteral("acquire_scan_settings.png"))
                    && s->picPreview->grab().save(QStringLiteral("acquire_scan_preview.png"));
            s->cmdOK->click();
            return s->result();
        });
        dlg.cmdAcquire_Click();
        QVERIFY(shown);
        const QString pdf = dir + QStringLiteral("Letters.pdf");
        QCOMPARE(peer::pdfPages(pdf), 4);
        QVERIFY(peer::qpdfCheck(pdf));
        // Every page A5 as pdfinfo reads it: 148 x 210 mm is 419.53 x 595.28 pt, less than a point away at
        // 150 dpi's whole pixels. (pdfinfo's own paper names reach A4 only: its ISO sizes are rounded.)
        for (int page = 1; page <= 4; ++page) {
            // At 150 dpi a pixel is 0.48 pt. A5 is about 874 x 1240 pixels, or 419.52 x 595.2 pt,
            // so the tolerance of one point leaves room for a pixel or two of rounding.
            const QSizeF size = peer::pdfPageSize(pdf, page);
            QVERIFY2(qAbs(size.width() - 419.53) < 1 && qAbs(size.height() - 595.28) < 1,
                     qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        }
        QVERIFY(ui.messages.empty());
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included below; without it the program does not link.
VT_QTEST_MAIN(TestAcquisitionX11)
#include "acquisition_x11_test.moc"
