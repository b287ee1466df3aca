// End to end on a real X server: the edit view is entered on a shown photo, resize, text and frame tasks
// are recorded through their panels, the task basket is saved, emptied and opened again, and a two-page
// PDF is written with the tasks. Screenshots of the edit view and of the rendered first page are left in
// <build>/tests.
#include "core/LongOperation.h"
#include "foundation/forms/frmFrameDummy.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/browse/FolderBrowser.h"
#include "mainwindow/shell/frmMain.h"
#include "mainwindow/taskeditor/TaskEditor.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "output/multipage/modMultiPage.h"
#include "output/pagerun/PageRun.h"
#include "platform/filesystem/FileSystemObject.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "tasks/model/TaskListRows.h"
#include "tasks/record/TaskValues.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

namespace {
void writePhoto(const QString& path, int w, int h, QColor c) { testenv::writeTestPicture(path, w, h, c, "PNG"); }

void typeInto(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

QString artefact(const QString& name)
{
    const QString root = qEnvironmentVariable("VT_BINARY_DIR", QDir::currentPath());
    const QString dir = root + "/tests";
    QDir().mkpath(dir);
    return dir + "/" + name;
}
}

class tst_taskeditor_x11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recordSaveReopenAndWrite()
    {
        ScriptedInteraction seam;
        const QString dir = testenv::freshDir("edit");
        writePhoto(dir + "/a.png", 640, 480, QColor(30, 90, 200));
        writePhoto(dir + "/b.png", 640, 480, QColor(40, 160, 60));

        FileSystem = filesystemobject::create();
        frmMain w;
        w.subSetupBrowseAndPreview();
        FolderSettings.view = 0;
        w.resize(1200, 900);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.ftvBrowse_FolderSelected(dir);
        QTRY_COMPARE_WITH_TIMEOUT(w.lvFolder->Count(), 2, 5000);
        QTRY_VERIFY(!w.fncFolderBrowser()->listing());
        w.subShowItem(w.lvFolder->Item(1));
        QTRY_VERIFY(w.ibMain->ImgHasImage());
        QCOMPARE(w.ibMain->ImgWidth(), 640);

        TaskEditor& ed = *w.fncTaskEditor();
        const TaskPanelControls& c = ed.panels();

        // Into the edit view through the preview toolbar's button.
        QTest::mouseClick(w.CmdPreviewEdit, Qt::LeftButton);
        QCOMPARE(w.currentLayout(), mainlayout::Layout::Edit);
        QTRY_VERIFY(w.eb->isVisible());
        QCOMPARE(w.CmdPreviewEdit->text(), QStringLiteral("     Finish"));
        QCOMPARE(w.cmdOK->text(), QStringLiteral("Finish"));
        QCOMPARE(lngEditMode, 1);

        // A click as the user gives it: the task pane scrolled to the control first.
        auto* paneScroll = w.eb->findChild<QScrollArea*>();
        QVERIFY(paneScroll);
        auto click = [&](QWidget* target) {
            paneScroll->ensureWidgetVisible(target);
            QApplication::processEvents();
            // Option buttons take a click on their indicator or caption, not on the empty rest of their row.
            const bool option = qobject_cast<QRadioButton*>(target) || qobject_cast<QCheckBox*>(target);
            QTest::mouseClick(target, Qt::LeftButton, {},
                              option ? QPoint(8, target->height() / 2) : target->rect().center());
        };
        auto choose = [&](const char* key) {
            auto* item = w.eb->findChild<QToolButton*>(QStringLiteral("item_") + key);
            QVERIFY(item);
            click(item);
            QApplication::processEvents();  // the chosen panel is laid out before it is clicked
        };

        // Resize to 320 wide; "Retain Ratio" (on by default) fills the height.
        choose("Resize");
        QCOMPARE(w.eb->groupCaption("Dialog"), QStringLiteral("Task Option - Resize"));
        QVERIFY(c.picResize->isVisible());
        QVERIFY(c.chkResizeRatio->isChecked());
        typeInto(c.txtResizeWidth, "320");
        QTest::qWait(50);
        QVERIFY(w.eb->grab().save(artefact("taskeditor_resize_panel_x11.png")));
        QCOMPARE(c.txtResizeHeight->text(), QStringLiteral("240"));
        click(w.cmdApply);
        QCOMPARE(w.ibMain->ImgWidth(), 320);
        click(w.cmdOK);
        QCOMPARE(w.lvEditPreview->Count(), 1);

        // Text at the bottom right; Enter in the font size box previews it.
        choose("Text");
        QVERIFY(c.picText->isVisible());
        c.txtDraw->setPlainText(QStringLiteral("Velmora"));
        w.cboPosition->setCurrentIndex(8);
        QVERIFY(c.chkTransparent->isChecked());
        typeInto(w.comboFontSize->lineEdit(), "300");
        QTest::keyClick(w.comboFontSize->lineEdit(), Qt::Key_Return);
        QCOMPARE(w.comboFontSize->currentText(), QStringLiteral("200"));  // clamped before the Preview used it
        typeInto(w.comboFontSize->lineEdit(), "28");
        QTest::qWait(50);
        QVERIFY(w.eb->grab().save(artefact("taskeditor_text_panel_x11.png")));
        click(w.cmdApply);
        click(w.cmdOK);
        QCOMPARE(w.lvEditPreview->Count(), 2);
        QCOMPARE(ed.basket().row(2).param(7), QStringLiteral("28"));

        // A coloured frame of 12 pixels in the colour picked for the back-colour button.
        choose("Frame");
        click(c.OptFrameStyle[1]);
        QVERIFY(c.picFrameColor->isVisible());
        QVERIFY(c.FrameBackColor->isVisible());
        typeInto(c.txtFrameSize, "12");
        seam.colorAnswers.push_back(QColor(200, 30, 30));
        click(c.picCropBackColor);
        click(w.cmdApply);
        QCOMPARE(w.ibMain->ImgWidth(), 344);
        QTest::qWait(200);
        QVERIFY(w.screen()->grabWindow(0).save(artefact("taskeditor_edit_view_x11.png")));
        click(w.cmdOK);
        QCOMPARE(w.lvEditPreview->Count(), 3);
        QCOMPARE(w.lvEdit->Count(), 3);
        QCOMPARE(taskRecordsOf(w.lvEditBatch), ed.basket().rows());
        const QImage edited = w.ibMain->pixels().convertToFormat(QImage::Format_RGB32);

        // Save, empty and open the task basket through the edit view's toolbar.
        const QString tbf = dir + "/three";
        seam.fileAnswers.push_back({tbf});
        QTest::mouseClick(w.cmdEditPreview[2], Qt::LeftButton);
        QVERIFY(QFile::exists(tbf + ".tbf"));
        QTest::mouseClick(w.cmdEditPreview[0], Qt::LeftButton);
        QCOMPARE(w.lvEditPreview->Count(), 0);
        QCOMPARE(w.lvEditBatch->Count(), 0);
        QCOMPARE(w.ibMain->ImgWidth(), 640);
        seam.fileAnswers.push_back({tbf + ".tbf"});
        QTest::mouseClick(w.cmdEditPreview[1], Qt::LeftButton);
        QCOMPARE(w.lvEditPreview->Count(), 3);
        QCOMPARE(w.lvEditBatch->Count(), 3);
        {
            const QImage reopened = w.ibMain->pixels().convertToFormat(QImage::Format_RGB32);
            if (reopened != edited) {
                reopened.save(artefact("dbg_reopened.png"));
                edited.save(artefact("dbg_edited.png"));
                for (const TaskRecord& r : ed.basket().rows())
                    qWarning() << r.strId << QStringList(r.p.begin(), r.p.end()).join("|");
            }
            QCOMPARE(reopened, edited);
        }

        // A file that is no task basket leaves the three lists as they were.
        QFile bad(dir + "/bad.tbf");
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("garbage\n");
        bad.close();
        seam.fileAnswers.push_back({dir + "/bad.tbf"});
        QTest::mouseClick(w.cmdEditPreview[1], Qt::LeftButton);
        QCOMPARE(w.lvEditPreview->Count(), 3);
        QVERIFY(seam.messagePrompts().contains(
            QStringLiteral("Error opening task basket!\r\nPlease select a valid task basket file.")));

        // A two-page PDF with the tasks of the basket, as the multipage writer runs them.
        const std::vector<TaskRecord> records = w.fncTaskBasket()->rows();
        frmFrameDummy* dummy = w.fncFrameDummy();
        QVERIFY(dummy);
        NullProgress progress;
        SaveSettingsRecord o;
        o.ProcessEditingList = 1;
        const QString pdf = dir + "/out.pdf";
        QVERIFY(fncSaveToMultiPageFile(1, {dir + "/a.png", dir + "/b.png"},
                                       pagerun::bindTaskReplay(&records, dummy->ibTemp.get()), *w.ibTemp, pdf, progress,
                                       o, PipelineSettingsRecord{}));
        QProcess info;
        info.start("pdfinfo", {pdf});
        QVERIFY(info.waitForFinished(20000));
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+2")));
        QCOMPARE(QProcess::execute("qpdf", {"--check", pdf}), 0);
        const QString pagePng = artefact("taskeditor_output_page_x11");
        QCOMPARE(QProcess::execute("pdftoppm", {"-png", "-r", "72", "-f", "1", "-l", "1", "-singlefile", pdf, pagePng}),
                 0);
        QImage page(pagePng + ".png");
        QVERIFY(!page.isNull());
        // The page carries the frame: its edge is the frame colour, its middle the photo's yellow disc.
        const QColor edge = page.pixelColor(page.width() / 2, 3);
        QVERIFY2(edge.red() > 150 && edge.green() < 90 && edge.blue() < 90, qPrintable(edge.name()));
        const QColor mid = page.pixelColor(page.width() / 2, page.height() / 2);
        QVERIFY2(mid.red() > 200 && mid.green() > 200 && mid.blue() < 90, qPrintable(mid.name()));
        QVERIFY2(qAbs(double(page.width()) / page.height() - 344.0 / 264.0) < 0.02,
                 qPrintable(QString("%1x%2").arg(page.width()).arg(page.height())));

        // Finish leaves the edit view.
        click(w.cmdOK);
        QVERIFY(w.currentLayout() != mainlayout::Layout::Edit);
        w.close();
    }
};

VT_QTEST_MAIN(tst_taskeditor_x11)
#include "taskeditor_x11_test.moc"
