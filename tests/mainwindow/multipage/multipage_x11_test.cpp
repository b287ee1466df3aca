// On a real X server: a basket filled from a fixture folder is written as a multipage PDF and TIFF
// through the output dialog, then appended to the TIFF at the beginning; the results pass qpdf --check
// and tiffinfo.
#include "platform/imagebox/box/ImageBox.h"
#include "mainwindow/multipage/MultiPageRoads.h"
#include "tests/support/ScriptedInteraction.h"
#include "foundation/settings/Settings.h"
#include "tests/support/TestEnv.h"
#include "mainwindow/multipage/frmDialogExtension.h"
#include "foundation/forms/frmStatus.h"
#include "mainwindow/multipage/modDialogBox.h"
#include "tests/mainwindow/multipage/answer_output_dialog.h"
#include "tests/output/multipage/multipage_fixture.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QtTest>

using namespace mpfx;

// Writes a basket of four images through the real dialog and checks the files that come out. Each
// round first queues an answer with answerOutputDialog, because the dialog blocks inside the call
// that opens it, and then runs the save or append. The rounds build on each other: the append
// needs the TIFF written by the round before it.
class TestMultiPageX11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void basketToPdfAndTiffThenAppendAtTheBeginning()
    {
        const QString fixtures = testenv::freshDir(QStringLiteral("fixtures"));
        const QString out = testenv::freshDir(QStringLiteral("out"));
        const QString shots = testenv::artifactsDir();
        const QList<QRgb> cs{qRgb(200, 30, 30), qRgb(30, 190, 40), qRgb(30, 40, 200), qRgb(220, 210, 40)};
        page(fixtures, QStringLiteral("1.jpg"), cs[0]);
        page(fixtures, QStringLiteral("2.png"), cs[1]);
        page(fixtures, QStringLiteral("3.tif"), cs[2]);
        page(fixtures, QStringLiteral("4.bmp"), cs[3]);
        multipage::BasketRun run;
        // Sorted by name, the pages come in the order 1 to 4, which is the order of cs. The colour
        // checks depend on that.
        for (const QString& f : QDir(fixtures).entryList(QDir::Files, QDir::Name))
            run.pages << QDir(fixtures).filePath(f);
        QCOMPARE(run.pages.size(), 4);
        QWidget mainWindow;
        mainWindow.resize(640, 480);
        mainWindow.show();
        ImageBox ibTemp;
        run.owner = &mainWindow;
        run.work = &ibTemp;
        // The settings are global, so they are put back to their defaults before the one value
        // this test needs is set.
        SaveSettings = SaveSettingsRecord{};
        SaveSettings.compression = 1;

        ScriptedInteraction ui;
        answerOutputDialog(ui, out, QStringLiteral("basket"), 2, shots + QStringLiteral("/multipage_save_pdf.png"));
        int32_t filter = 2;
        QVERIFY(multipage::fncSaveToFileDialog(filter, run));
        // filter carries a value in and the chosen format out: 2 goes in, and 1 comes back for PDF
        // or 0 for TIFF.
        QCOMPARE(filter, 1);
        const QString pdf = QDir(out).filePath(QStringLiteral("basket.pdf"));
        QVERIFY(qpdfCheck(pdf));
        QVERIFY(sameColours(colours(pdf), cs));

        answerOutputDialog(ui, out, QStringLiteral("basket"), 0, shots + QStringLiteral("/multipage_save_tif.png"));
        // The PDF round overwrote filter with 1, so the starting value has to be set again.
        filter = 2;
        QVERIFY(multipage::fncSaveToFileDialog(filter, run));
        QCOMPARE(filter, 0);
        const QString tif = QDir(out).filePath(QStringLiteral("basket.tif"));
        QCOMPARE(tiffinfoPages(tif), 4);

        answerOutputDialog(ui, out, QStringLiteral("basket.tif"), 0, shots + QStringLiteral("/multipage_append.png"),
                           0);
        QVERIFY(multipage::fncAppendToFileDialog(2, run));
        // Four pages from the save plus the same four appended make eight, and the expected
        // colours are therefore cs twice over.
        QCOMPARE(tiffinfoPages(tif), 8);
        QVERIFY(sameColours(colours(tif), cs + cs));
        QVERIFY(ui.messages.empty());
    }
};

VT_QTEST_MAIN(TestMultiPageX11)
#include "multipage_x11_test.moc"
