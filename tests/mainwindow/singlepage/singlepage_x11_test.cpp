// On a real X server: a basket is filled, the single-page dialog is answered by clicking its controls
// (hybrid template), and the written files are checked by name and content.
#include "output/basket/BasketEntry.h"
#include "core/ErrorTrap.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "tests/support/ScriptedInteraction.h"
#include "foundation/settings/Settings.h"
#include "tests/support/TestEnv.h"
#include "mainwindow/singlepage/frmSaveSinglePage.h"
#include "output/naming/modSaveBatch.h"
#include "mainwindow/singlepage/SinglePageRoad.h"
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include "tests/support/PeerTools.h"
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// Follows two pictures from basket rows to finished PDF files. The rows are read back from the
// list and handed to subSaveAsSinglePage, which opens the dialog; a scripted handler fills it in
// and clicks Save, and the choices travel through the global SaveSingleSettings record. The clock
// and error hooks are process-wide, so they are set before the save and cleared at the end.
class TestSinglePageX11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hybridTemplateThroughTheDialog()
    {
        QStringList reports;
        // Errors are gathered as text, so that a failure below can print them.
        setGlobalErrorHandlerHook([&](const QString& d, int32_t n, int32_t, const QString& r) {
            reports << QStringLiteral("%1:%2 %3").arg(r).arg(n).arg(d);
        });
        // A fixed clock makes the date in the names predictable: 3 July 2024 is written as
        // "7.3.2024".
        setNamingClock([] { return QDateTime(QDate(2024, 7, 3), QTime(9, 1, 2)); });
        const QString dir = testenv::freshDir(QStringLiteral("x11basket"));
        const QString out = dir + QStringLiteral("/out");
        // A folder of its own keeps the source pictures out of the listing compared below.
        QDir().mkpath(out);

        QWidget window;
        window.resize(400, 300);
        ListView lvPages(&window);
        ImageList thumbs;
        const QList<QSize> sizes{{64, 48}, {30, 40}};
        for (int i = 0; i < sizes.size(); ++i) {
            QImage img(sizes[i], QImage::Format_RGB32);
            img.fill(i ? Qt::blue : Qt::red);
            const QString path = dir + QStringLiteral("/shot%1.png").arg(i + 1);
            QVERIFY(img.save(path));
            BasketEntry e;
            e.title = QStringLiteral("shot%1").arg(i + 1);
            e.loadPath = e.source = path;
            e.resolution = basketResolutionText(img.width(), img.height());
            appendBasketRow(lvPages, thumbs, e, img.scaled(16, 16));
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        SaveSingleSettings = SaveSingleSettingsRecord{};
        // Save refuses an empty count even when the hybrid template does not use it.
        SaveSingleSettings.GenericIdentityToken = QStringLiteral("[Starting 1]");
        ScriptedInteraction answers;
        answers.modalHandlers.push_back([&](QDialog& d) {
            // The cast is unchecked, so this handler must only ever receive the single-page
            // dialog.
            auto& dlg = static_cast<frmSaveSinglePage&>(d);
            // The handler shows the dialog itself, because the mouse click below needs a window
            // that is on screen.
            dlg.show();
            if (!QTest::qWaitForWindowExposed(&dlg))
                return int(QDialog::Rejected);
            dlg.cboFormat->setCurrentIndex(1);
            dlg.cboFormat_Click();
            dlg.OptName[1]->click();
            dlg.cboRenamePrefix->setCurrentText(QStringLiteral("[Date Today]"));
            dlg.cboSeparator1->setCurrentText(QStringLiteral("_"));
            // This token becomes one blank, so the parts join as "7.3.2024" + "_" + "shot1" + " "
            // + "64x48".
            dlg.cboSeparator2->setCurrentText(QStringLiteral("[WhiteSpace]"));
            dlg.cboRenameSuffix->setCurrentText(QStringLiteral("[Source resolution]"));
            dlg.optDestinationFolder[1]->click();
            dlg.txtDestinationFolder->setText(out);
            QTest::mouseClick(dlg.cmdStarConversion, Qt::LeftButton);
            // Had Save been refused, this would be 0, the same as Rejected.
            return dlg.result();
        });

        std::vector<BasketEntry> rows;
        // List items are numbered from 1, hence the inclusive upper bound.
        for (int i = 1; i <= lvPages.Count(); ++i)
            rows.push_back(basketEntryOf(*lvPages.Item(i)));
        ImageBox ibTemp;
        QStringList written;
        subSaveAsSinglePage(&window, rows, {}, ibTemp, nullptr, &written);

        // Checked before the file names, so a trapped error is reported by its own text and not as
        // a missing file.
        QVERIFY2(reports.isEmpty(), qPrintable(reports.join('\n')));
        QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name),
                 (QStringList{"7.3.2024_shot1 64x48.pdf", "7.3.2024_shot2 30x40.pdf"}));
        // Save raised this flag inside the dialog; it has to be down again once the run is over.
        QVERIFY(!SaveSingleSettings.save);
        for (const QString& f : written) {
            QVERIFY2(peer::qpdfCheck(f), qPrintable(f));
        }
        setNamingClock({});
        // The hook refers to the local list of reports, so it must not outlive this function.
        setGlobalErrorHandlerHook({});
    }
};

VT_QTEST_MAIN(TestSinglePageX11)
#include "singlepage_x11_test.moc"
