// On a real X server: the option "Add searchable text (OCR)" is ticked in the multipage output dialog,
// three scanned text pages are written as a PDF, and pdftotext finds their words.
#include "controls/ocroption/ucOcrOption.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/multipage/MultiPageRoads.h"
#include "mainwindow/multipage/frmDialogExtension.h"
#include "mainwindow/multipage/modDialogBox.h"
#include "platform/imagebox/box/ImageBox.h"
#include "tests/mainwindow/multipage/answer_output_dialog.h"
#include "tests/output/multipage/multipage_fixture.h"
#include "tests/output/multipage/textpages_fixture.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QtTest>

// Three generated text pages are saved through the real output dialog, and the finished PDF is
// compared with them. The pages go into a basket run while `sources` keeps the file each one came
// from; a scripted answer then handles the dialog and ticks the text option in passing. The save
// settings are a global record, so it is reset before the dialog opens and read again after the
// save. Structure, page count and recognised words are checked last, when the file is complete.
class TestSearchableX11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tickedOptionGivesAPdfWhoseWordsAreFound()
    {
        const QString fixtures = testenv::freshDir(QStringLiteral("fixtures"));
        const QString out = testenv::freshDir(QStringLiteral("out"));
        const QString shots = testenv::artifactsDir();
        multipage::BasketRun run;
        QStringList sources;
        for (int i = 0; i < 3; ++i) {
            const textfx::Scanned page = textfx::scannedText(QDir(fixtures).filePath(QStringLiteral("letter%1").arg(i)),
                                                             textfx::sampleLines(i), i != 1);
            sources << page.source;
            run.pages << page.page;
        }
        QWidget mainWindow;
        mainWindow.resize(640, 480);
        mainWindow.show();
        ImageBox ibTemp;
        // The run keeps plain pointers to the window and the image box, so both must live until
        // the save has returned.
        run.owner = &mainWindow;
        run.work = &ibTemp;
        // With the record back at its defaults, the 1 read from AddText after the save comes from
        // the tick in the dialog.
        SaveSettings = SaveSettingsRecord{};
        QCOMPARE(int(SaveSettings.Ocr.AddText), 0);

        ScriptedInteraction ui;
        bool shownUnticked = false, languageOffered = false;
        // Once PDF is chosen: the text option shown unticked, ticked, and its languages offered.
        const auto tickText = [&](QDialog& d) {
            auto* tick = d.findChild<QCheckBox*>(QStringLiteral("chkOcr"));
            auto* language = d.findChild<QComboBox*>(QStringLiteral("cboOcrLanguage"));
            // Leaving here keeps both flags false, so the checks after the save also fail when the
            // option is missing or hidden.
            if (!tick || !language || !tick->isVisible())
                return false;
            // Read before the click, because ticking the box is what enables the language list.
            shownUnticked = !tick->isChecked() && !language->isEnabled();
            // The click goes near the left edge, onto the box itself: a check box stretched wider
            // than its caption does not react in the empty space on its right.
            QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(8, tick->height() / 2));
            languageOffered = language->isEnabled() && language->findText(QStringLiteral("eng")) >= 0
                              && language->findText(QStringLiteral("eng+deu")) >= 0;
            return true;
        };
        mpfx::answerOutputDialog(ui, out, QStringLiteral("letters"), 2,
                                 shots + QStringLiteral("/multipage_searchable.png"), -1, tickText);
        int32_t filter = 2;
        QVERIFY(multipage::fncSaveToFileDialog(filter, run));
        QVERIFY(shownUnticked);
        QVERIFY(languageOffered);
        QCOMPARE(int(SaveSettings.Ocr.AddText), 1);  // remembered
        const QString pdf = QDir(out).filePath(QStringLiteral("letters.pdf"));
        QVERIFY(mpfx::qpdfCheck(pdf));
        QCOMPARE(mpfx::pdfinfoPages(pdf), 3);
        for (int i = 0; i < 3; ++i) {
            // Each source is read at its page 1, while the PDF's pages count up from 1: i = 2
            // compares sources[2] with page 3.
            const double accuracy = textfx::accuracy(textfx::words(sources[i], 1), textfx::words(pdf, i + 1));
            QVERIFY2(accuracy >= 0.95, qPrintable(QStringLiteral("page %1: %2").arg(i + 1).arg(accuracy)));
        }
        QVERIFY(textfx::text(pdf).contains(QStringLiteral("transfer the amount")));
        QVERIFY(ui.messages.empty());
    }
};

VT_QTEST_MAIN(TestSearchableX11)
#include "searchable_x11_test.moc"
