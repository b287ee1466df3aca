// The scanning dialog against SANE's "test" device: the three roads, the overwrite rule, G4 only for
// bilevel pages, a jam in the middle of the feeder, refused names; files checked by pdfinfo, qpdf and
// tiffinfo.
#include "tests/mainwindow/acquisition/acquisition_fixture.h"
#include "controls/ocroption/ucOcrOption.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

// Scans from a simulated ten-sheet feeder through the acquisition dialog and checks what reaches
// the basket, the target folder and the list of messages. A slot builds a Run, which joins a main
// window, scripted answers and the dialog; toDisk sets the save controls, and acquire queues the
// source choice before it starts the scan. The scan has ended when the click handler returns, so
// the checks follow at once. TwainSettings is shared by the whole process and outlives a Run, so a
// choice stored by one slot is still there for the next.
class TestTwain : public QObject {
    Q_OBJECT

    struct Run {
        // The order of these members matters: they are destroyed from last to first, so the dialog
        // goes before the window whose acquisition object it was built on.
        AcquisitionWindow w;
        ScriptedInteraction ui;
        std::unique_ptr<frmTwain> dlg;
        Run()
        {
            dlg = std::make_unique<frmTwain>(*w.acq);
            // Begins with no overrides. A slot that wants another resolution assigns a whole new
            // set before it calls acquire.
            dlg->ImageBox1->twainDeviceOptions = testDeviceOptions({});
        }
        // The kind is both the index into optFile and the choice of format box: 0 writes one file
        // per page, 1 writes one document for all pages. Both radio buttons are clicked before the
        // texts are set, so whatever their handlers do to the panel is done by then.
        void toDisk(int kind, const QString& format, const QString& folder, bool overwrite, const QString& stem)
        {
            dlg->optAcquire[1]->click();
            dlg->optFile[size_t(kind)]->click();
            (kind == 0 ? dlg->cboSinglepage : dlg->cboMultipage)->setCurrentText(format);
            dlg->txtFolder->setText(folder);
            dlg->txtFileName->setText(stem);
            dlg->chkOverwrite->setChecked(overwrite);
        }
        // The source choice has to be queued first, because cmdAcquire_Click opens the selection
        // dialog and does not return until the scan is over. An answer queued afterwards would
        // come too late.
        void acquire()
        {
            chooseFirstSource(ui);
            dlg->cmdAcquire_Click();
        }
    };

private Q_SLOTS:
    // Runs once before the first slot, not before each one, so a slot that changes a setting
    // others depend on has to put it back itself.
    void initTestCase() { TwainSettings = TwainSettingsRecord{}; }

    void tenFeederPagesIntoTheBasket()
    {
        Run r;
        r.dlg->optAcquire[0]->click();
        r.acquire();
        QCOMPARE(r.w.lvPages->Count(), 10);
        QCOMPARE(TempPageFiles.size(), 10);
        // List rows count from 1 and TempPageFiles from 0, so row 1 belongs to TempPageFiles[0]
        // and row 10 to TempPageFiles[9].
        for (int i = 1; i <= 10; ++i) {
            const QString title = r.w.lvPages->Item(i)->Text();
            // The underscore is part of the check: without it the title of page 10, "10_...",
            // would also pass as page 1.
            QVERIFY2(title.startsWith(QString::number(i) + u'_'), qPrintable(title));
            QVERIFY(QFileInfo(r.w.lvPages->Item(i)->Tag()).size() > 0);
            QCOMPARE(r.w.lvPages->Item(i)->Tag(), TempPageFiles[i - 1]);
        }
        // The preview shows the last page; the size label its size.
        QCOMPARE(r.w.ibMain->Tag, TempPageFiles.last());
        QCOMPARE(r.dlg->lblSize->text(),
                 QStringLiteral("%1 X %2").arg(r.w.ibMain->ImgWidth()).arg(r.w.ibMain->ImgHeight()));
        QVERIFY(r.ui.messages.empty());
        // Type 0 is the basket road; the scan itself stores the choice in the shared settings.
        QCOMPARE(TwainSettings.OptionAcquireType, uint8_t(0));
    }

    // Three scans go into one folder. The first writes Twain1.jpg to Twain10.jpg, the second adds
    // Twain1_1.jpg to Twain10_1.jpg, and the third writes over the first ten, so the file count
    // goes 10, 20, 20.
    void singlePagesKeptUntickedAndReplacedTicked()
    {
        const QString dir = testenv::freshDir(QStringLiteral("single")) + u'/';
        {
            // The block ends this Run, dialog and window included, before the next one is built.
            Run r;
            r.toDisk(0, QStringLiteral("JPG"), dir, false, QStringLiteral("Twain"));
            r.acquire();
        }
        // Sorting by name puts Twain10.jpg ahead of Twain2.jpg, so the loop below asks whether
        // each name is present and does not compare by position.
        QStringList first = QDir(dir).entryList(QDir::Files, QDir::Name);
        QCOMPARE(first.size(), 10);
        for (int i = 1; i <= 10; ++i)
            QVERIFY(first.contains(QStringLiteral("Twain%1.jpg").arg(i)));
        // Time and size of the first scan's page 1 are the reference for both later scans: equal
        // after the unticked one, a different size after the ticked one.
        const QDateTime t1 = QFileInfo(dir + QStringLiteral("Twain1.jpg")).lastModified();
        const qint64 s1 = QFileInfo(dir + QStringLiteral("Twain1.jpg")).size();
        // Moves the clock past t1. Without the pause a quick rewrite of Twain1.jpg could carry the
        // same time stamp and go unnoticed.
        QTest::qWait(20);
        {
            // Unticked: the ten stay, the new pages take "_1".
            Run r;
            // Another resolution gives pages of another size, so a file replaced by mistake shows
            // in its byte count as well as in its time.
            r.dlg->ImageBox1->twainDeviceOptions =
                testDeviceOptions({{QStringLiteral("resolution"), QStringLiteral("25")}});
            r.toDisk(0, QStringLiteral("JPG"), dir, false, QStringLiteral("Twain"));
            r.acquire();
        }
        QCOMPARE(QDir(dir).entryList(QDir::Files).size(), 20);
        QVERIFY(QFileInfo::exists(dir + QStringLiteral("Twain10_1.jpg")));
        QCOMPARE(QFileInfo(dir + QStringLiteral("Twain1.jpg")).lastModified(), t1);
        QCOMPARE(QFileInfo(dir + QStringLiteral("Twain1.jpg")).size(), s1);
        {
            // Ticked: replaced in place, no new names.
            Run r;
            r.dlg->ImageBox1->twainDeviceOptions =
                testDeviceOptions({{QStringLiteral("resolution"), QStringLiteral("25")}});
            r.toDisk(0, QStringLiteral("JPG"), dir, true, QStringLiteral("Twain"));
            r.acquire();
        }
        QCOMPARE(QDir(dir).entryList(QDir::Files).size(), 20);
        // Twain1.jpg now comes from a scan with the same options as Twain1_1.jpg, so its bytes
        // differ from s1 while its pixel dimensions match that neighbour.
        QVERIFY(QFileInfo(dir + QStringLiteral("Twain1.jpg")).size() != s1);
        QCOMPARE(QImage(dir + QStringLiteral("Twain1.jpg")).size(),
                 QImage(dir + QStringLiteral("Twain1_1.jpg")).size());
    }

    // With the overwrite box unticked and Twain.pdf taken, the whole document moves to
    // Twain_1.pdf. The number here marks a free name, not a page.
    void multipagePdfCheckedByPeers()
    {
        const QString dir = testenv::freshDir(QStringLiteral("mpdf")) + u'/';
        QFile old(dir + QStringLiteral("Twain.pdf"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older file of that name");
        // Closing flushes the text to disk, so the scan finds a finished file and the later read
        // gets every byte back.
        old.close();
        Run r;
        r.toDisk(1, QStringLiteral("PDF"), dir, false, QStringLiteral("Twain"));
        r.acquire();
        // The older file stays; the document is the first free name.
        QFile back(dir + QStringLiteral("Twain.pdf"));
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), QByteArray("an older file of that name"));
        const QString pdf = dir + QStringLiteral("Twain_1.pdf");
        verifyTenPagePdf(pdf);
    }

    void multipageTiffG4ForBilevelPagesOnly()
    {
        const QString dir = testenv::freshDir(QStringLiteral("mtif")) + u'/';
        Run r;
        // Pages 1 to 3 bilevel, then grey.
        r.dlg->ImageBox1->twainBeforePage = [](sane::Device& d, int page) {
            d.setOption(QStringLiteral("depth"), page <= 3 ? QStringLiteral("1") : QStringLiteral("8"));
        };
        r.toDisk(1, QStringLiteral("TIF"), dir, false, QStringLiteral("Twain"));
        r.acquire();
        const QString tif = dir + QStringLiteral("Twain.tif");
        int code = -1;
        const QString info = runTool(QStringLiteral("tiffinfo"), {tif}, &code);
        QCOMPARE(code, 0);
        // Ten directories split into eleven pieces, the first being the text ahead of the first
        // marker. Once that is dropped, dirs[0] is page 1.
        QStringList dirs = info.split(QStringLiteral("TIFF Directory"));
        dirs.removeFirst();  // what tiffinfo prints before the first directory
        QCOMPARE(dirs.size(), 10);
        for (int i = 0; i < 10; ++i) {
            const bool g4 = dirs[i].contains(QStringLiteral("CCITT Group 4"));
            // The comparison works both ways: it fails if one of pages 1 to 3 (indexes 0 to 2)
            // lacks Group 4, and also if a grey page has it.
            QVERIFY2(g4 == (i < 3), qPrintable(dirs[i]));
            if (i >= 3)
                QVERIFY2(dirs[i].contains(QStringLiteral("Bits/Sample: 8")), qPrintable(dirs[i]));
        }
    }

    // The device reports a jam when page 5 is read, so pages 1 to 4 stay in the basket and the
    // user gets a single message.
    void jamMidFeedKeepsThePagesWithOneReport()
    {
        Run r;
        r.dlg->optAcquire[0]->click();
        r.dlg->ImageBox1->twainBeforePage = [](sane::Device& d, int page) {
            if (page == 5)
                d.setOption(QStringLiteral("read-return-value"), QStringLiteral("SANE_STATUS_JAMMED"));
        };
        r.acquire();
        QCOMPARE(r.w.lvPages->Count(), 4);
        QCOMPARE(int(r.ui.messages.size()), 1);
        // In the SANE standard status 6 is SANE_STATUS_JAMMED, the same status the hook sets by
        // name.
        QCOMPARE(r.ui.messages[0].prompt, sane::statusText(6));
    }

    void cancelInTheProgressWindowStopsTheDevice()
    {
        Run r;
        r.dlg->optAcquire[0]->click();
        // The dialog's own handler is copied before it is replaced. The replacement calls it
        // first, so page 3 is dealt with as usual before Cancel is clicked.
        const auto handler = r.dlg->ImageBox1->OnAcquire;
        bool windowShown = false;
        r.dlg->ImageBox1->OnAcquire = [&] {
            handler();
            if (r.dlg->ImageBox1->ImgTwainPageNumber == 3)
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) {
                        windowShown = true;
                        p->findChild<QPushButton*>()->click();  // its Cancel button
                    }
        };
        r.acquire();
        // Tells a missing progress window apart from a cancel that had no effect. The count after
        // it is a range, so the scan need not stop at exactly three pages.
        QVERIFY(windowShown);
        // Pages read before the cancel are kept; the feeder's other sheets are not read.
        QVERIFY2(r.w.lvPages->Count() >= 3 && r.w.lvPages->Count() < 10,
                 qPrintable(QString::number(r.w.lvPages->Count())));
        QVERIFY(r.ui.messages.empty());
    }

    void refusedStemWritesNothing()
    {
        const QString dir = testenv::freshDir(QStringLiteral("refused")) + u'/';
        // One stem climbs out of the folder, one names a subfolder and one is no file name at all.
        // A fresh Run for each makes the message count start from zero.
        for (const QString& stem : {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral("..")}) {
            Run r;
            r.toDisk(0, QStringLiteral("TIF"), dir, false, stem);
            chooseFirstSource(r.ui);
            r.dlg->cmdAcquire_Click();
            QCOMPARE(int(r.ui.messages.size()), 1);
            // The queued source choice stays unused, which shows that the name is checked before
            // the selection dialog opens.
            QCOMPARE(int(r.ui.modalTitles.size()), 0);  // no source selection either
        }
        QVERIFY(QDir(dir).entryList(QDir::Files).isEmpty());
        // "../x" would have landed in the parent folder, so that is searched too.
        QVERIFY(QDir(dir + QStringLiteral("..")).entryList({QStringLiteral("x*")}, QDir::Files).isEmpty());
    }

    void basketTargetHidesTheSavePanelOnlyAndTheFolderFits()
    {
        Run r;
        r.dlg->show();
        // Heights and widths mean something only once the window is shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(r.dlg.get()));
        // "Put acquired images to Basket" hides the panel of save options; the "Options" frame stays.
        r.dlg->optAcquire[0]->click();
        // isHidden looks at the widget's own hidden state, so the answer does not depend on
        // whether its parents are on screen.
        QVERIFY(!r.dlg->FrameTwain->isHidden());
        QVERIFY(r.dlg->picSave->isHidden());
        r.dlg->optAcquire[1]->click();
        QVERIFY(!r.dlg->picSave->isHidden());
        // The window grows for the panel: its rows keep their height (picked as a PDF road, so the
        // searchable-text row shows too).
        r.dlg->optFile[0]->click();
        r.dlg->cboSinglepage->setCurrentText(QStringLiteral("PDF"));
        // Lets the pending layout requests run before the heights are read. A row squeezed by a
        // window that did not grow would end up below its size hint.
        QCoreApplication::processEvents();
        for (QWidget* w : std::initializer_list<QWidget*>{r.dlg->txtFileName, r.dlg->txtFolder, r.dlg->picOcr})
            QVERIFY2(w->height() >= w->sizeHint().height(), qPrintable(QStringLiteral("%1: %2 of %3 px")
                                                                           .arg(w->objectName())
                                                                           .arg(w->height())
                                                                           .arg(w->sizeHint().height())));
        // A user's pictures folder is shown whole in "Saved in".
        const QString folder = QStringLiteral("/home/margaret.robinson/Pictures/Acquired/");
        r.dlg->txtFolder->setText(folder);
        QCoreApplication::processEvents();
        const int room = r.dlg->txtFolder->contentsRect().width() - 8;  // the box's own margins and frame
        QVERIFY2(r.dlg->txtFolder->fontMetrics().horizontalAdvance(folder) <= room,
                 qPrintable(QStringLiteral("%1 px of text in %2 px")
                                .arg(r.dlg->txtFolder->fontMetrics().horizontalAdvance(folder))
                                .arg(room)));
    }

    // The searchable-text row shows while the pages go into PDF files; a scan with it ticked writes a
    // valid PDF (the test device's patterns hold no words) and the choice is kept.
    void searchableTextForThePdfRoads()
    {
        const QString dir = testenv::freshDir(QStringLiteral("ocr")) + u'/';
        Run r;
        r.dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(r.dlg.get()));
        r.toDisk(0, QStringLiteral("JPG"), dir, false, QStringLiteral("Text"));
        QVERIFY(r.dlg->picOcr->isHidden());
        r.dlg->cboSinglepage->setCurrentText(QStringLiteral("PDF"));
        QVERIFY(!r.dlg->picOcr->isHidden());
        // The single-page box still says PDF here, yet the row has to hide: only the format of the
        // chosen road counts.
        r.dlg->optFile[1]->click();
        r.dlg->cboMultipage->setCurrentText(QStringLiteral("TIF"));
        QVERIFY(r.dlg->picOcr->isHidden());
        r.toDisk(1, QStringLiteral("PDF"), dir, false, QStringLiteral("Text"));
        QVERIFY(!r.dlg->picOcr->isHidden());
        r.dlg->picOcr->chkOcr->click();
        r.dlg->ImageBox1->twainDeviceOptions =
            testDeviceOptions({{QStringLiteral("resolution"), QStringLiteral("25")}});
        r.acquire();
        verifyTenPagePdf(dir + QStringLiteral("Text.pdf"));
        QVERIFY(r.ui.messages.empty());
        QCOMPARE(int(TwainSettings.Ocr.AddText), 1);
        // The tick was stored in the shared settings, so it is cleared here; otherwise later slots
        // would inherit AddText = 1.
        TwainSettings.Ocr = OcrSettingsRecord{};
    }

    void declinedSourceStoresTheChoices()
    {
        Run r;
        r.dlg->optAcquire[1]->click();
        r.dlg->txtFileName->setText(QStringLiteral("Stack"));
        // Takes the place of acquire(), which would queue an accepted choice. Rejecting the dialog
        // ends the run with no pages, yet the stem and the target must still be stored.
        r.ui.modalHandlers.push_back([](QDialog&) { return int(QDialog::Rejected); });
        r.dlg->cmdAcquire_Click();
        QCOMPARE(TwainSettings.GenericName, QStringLiteral("Stack"));
        QCOMPARE(TwainSettings.OptionAcquireType, uint8_t(1));
        QCOMPARE(r.w.lvPages->Count(), 0);
    }
};

VT_QTEST_MAIN(TestTwain)
#include "twain_test.moc"
