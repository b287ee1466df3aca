// The task editor inside the main window, offscreen: the question when a Preview was not confirmed,
// Confirm of a task never previewed, red-eye correction kept off the basket, removing a middle row, a
// crop drawn with the preview's outline, and Enter in a numeric box clamping before the Preview.
#include "core/Interaction.h"
#include "mainwindow/mousetools/PreviewMouseTools.h"
#include "mainwindow/shell/frmMain.h"
#include "mainwindow/taskeditor/TaskEditor.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "platform/filesystem/FileSystemObject.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "tasks/record/TaskValues.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include "controls/fonts/modFontsCombo.h"
#include "core/OleColor.h"
#include "foundation/settings/Settings.h"
#include "platform/statusbar/StatusBar.h"
#include "tasks/record/TaskRecord.h"
#include <QFile>
#include <QFrame>
#include <QMouseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QTest>

namespace {
QImage photo()
{
    QImage img(200, 150, QImage::Format_RGB32);
    img.fill(QColor(30, 90, 200));
    QPainter p(&img);
    p.fillRect(20, 20, 60, 40, QColor(220, 40, 40));
    return img;
}
}

class tst_taskeditor : public QObject {
    Q_OBJECT
    std::unique_ptr<frmMain> w;
    ScriptedInteraction* seam = nullptr;
    TaskEditor* ed = nullptr;

    void choose(const char* key) { ed->eb_ItemClick(QStringLiteral("Special Group"), QString::fromLatin1(key)); }
    QImage shown() const { return w->ibMain->pixels().convertToFormat(QImage::Format_RGB32); }

private Q_SLOTS:
    void init()
    {
        seam = new ScriptedInteraction;
        FileSystem = filesystemobject::create();
        w = std::make_unique<frmMain>();
        w->resize(1100, 800);
        w->show();
        w->ibMain->ImgFitToView(false);
        w->ibMain->setImage(photo());
        vntOriginalImage = w->ibMain->ImgExportVariant(2);
        ed = w->fncTaskEditor();
        w->CmdPreviewEdit_Click();
        QCOMPARE(w->currentLayout(), mainlayout::Layout::Edit);
    }
    void cleanup()
    {
        w.reset();
        delete seam;
    }

    void anUnconfirmedPreviewIsNeverLostSilently()
    {
        choose("Rotate");
        ed->panels().txtDegrees->setText(QStringLiteral("90"));
        w->cmdApply_Click();
        QCOMPARE(shown().size(), QSize(150, 200));
        seam->messageAnswers.push_back(vbmsg::vbCancel);
        choose("Blur");
        QCOMPARE(lngTaskType, 2);
        QVERIFY(ed->panels().picRotate->isVisible());
        QCOMPARE(shown().size(), QSize(150, 200));
        seam->messageAnswers.push_back(vbmsg::vbNo);
        choose("Blur");
        QCOMPARE(lngTaskType, 4);
        QCOMPARE(shown(), photo());
        QCOMPARE(ed->basket().count(), 0);
        // Yes records the previewed task before the new choice.
        choose("Flip");
        w->cmdApply_Click();
        seam->messageAnswers.push_back(vbmsg::vbYes);
        choose("Blur");
        QCOMPARE(ed->basket().count(), 1);
        QCOMPARE(ed->basket().row(1).strId, QStringLiteral("1"));
        QCOMPARE(seam->messages.size(), size_t(3));
    }

    void confirmWithoutAPreviewRunsItFirst()
    {
        choose("Canvas");
        for (QLineEdit* e : ed->panels().txtCanvasCustom)
            e->setText(QStringLiteral("10"));
        w->flags.bTaskChanged = false;  // as if nothing changed since the choice: Confirm must still preview
        w->cmdOK_Click();
        QCOMPARE(ed->basket().count(), 1);
        QCOMPARE(ed->basket().row(1).param(2), QStringLiteral("10"));
        QCOMPARE(shown().size(), QSize(220, 170));
        QCOMPARE(w->lvEditPreview->Count(), 1);
        QCOMPARE(w->lvEditBatch->Item(1)->SubItem(5), QStringLiteral("10"));
    }

    void redEyeStaysOffTheBasket()
    {
        choose("RedEye");
        QCOMPARE(lngTaskType, 16);
        w->ibMain->ImgSelectEllipse(20, 20, 80, 60);
        w->flags.bTaskChanged = true;
        w->cmdApply_Click();
        const QImage corrected = shown();
        QVERIFY(corrected != photo());
        w->cmdOK_Click();
        QCOMPARE(ed->basket().count(), 0);
        QCOMPARE(w->lvEditPreview->Count(), 0);
        QCOMPARE(shown(), corrected);
    }

    void removingTheMiddleRowRebuildsFromTheLoadedImage()
    {
        auto record = [&](const char* key, const std::function<void()>& set) {
            choose(key);
            set();
            w->flags.bTaskChanged = true;
            w->cmdOK_Click();
        };
        record("Flip", [] {});
        record("Canvas", [&] {
            for (QLineEdit* e : ed->panels().txtCanvasCustom)
                e->setText(QStringLiteral("0"));
            ed->panels().txtCanvasCustom[0]->setText(QStringLiteral("30"));
        });
        record("Invert", [] {});
        QCOMPARE(ed->basket().count(), 3);
        QCOMPARE(shown().height(), 180);
        w->lvEditPreview->Item(2)->setSelected(true);
        w->cmdEditPreview_Click(3);
        QCOMPARE(ed->basket().count(), 2);
        QCOMPARE(w->lvEdit->Count(), 2);
        QCOMPARE(w->lvEditBatch->Count(), 2);
        QCOMPARE(w->lvEditPreview->Item(2)->Text(), fncGetTaskName(11));
        QImage want = photo().mirrored(true, false);
        want.invertPixels();
        QCOMPARE(shown(), want);
        QCOMPARE(vntImageSnapshot.value<ImageSnapshot>().image.convertToFormat(QImage::Format_RGB32), want);
    }

    void cropDrawnWithTheOutline()
    {
        choose("Crop");
        const TaskPanelControls& c = ed->panels();
        c.optCropSelect[0]->setChecked(true);
        c.chkCropMouse->setChecked(true);
        QCOMPARE(w->flags.intSelectionState, int16_t(1));
        QCOMPARE(w->flags.lngMouseMode, 2);
        PreviewMouseTools* mt = w->fncMouseTools();
        mt->ibMain_MouseDown(1, 0, 120, 90);
        mt->ibMain_MouseMove(1, 100, 70);
        mt->ibMain_MouseMove(1, 30, 20);
        mt->ibMain_MouseUp(1, 0, 30, 20);
        QCOMPARE(w->flags.intSelectionState, int16_t(3));
        QVERIFY(w->flags.bTaskChanged);
        w->cmdApply_Click();
        QCOMPARE(shown(), photo().copy(30, 20, 90, 70));
        QCOMPARE(w->flags.intSelectionState, int16_t(0));
        w->cmdOK_Click();
        QCOMPARE(ed->basket().row(1).param(2), QStringLiteral("30"));
        QCOMPARE(ed->basket().row(1).param(5), QStringLiteral("90"));
        // A crop by mouse without a drag records nothing.
        choose("Crop");
        c.chkCropMouse->setChecked(true);
        mt->ibMain_MouseDown(1, 0, 10, 10);
        mt->ibMain_MouseUp(1, 0, 10, 10);
        w->cmdOK_Click();
        QCOMPARE(ed->basket().count(), 1);
    }

    void leavingTheEditViewShowsThePreviewType()
    {
        for (const char* key : {"Flip", "Invert"}) {
            choose(key);
            w->flags.bTaskChanged = true;
            w->cmdOK_Click();
        }
        QImage both = photo().mirrored(true, false);
        both.invertPixels();
        QCOMPARE(shown(), both);
        // A click on the first row shows the image after it; leaving still shows every confirmed task.
        w->lvEditPreview->Item(1)->setSelected(true);
        ed->lvEditPreview_ItemClick(w->lvEditPreview->Item(1));
        QCOMPARE(shown(), photo().mirrored(true, false));
        w->flags.bOptimizedPreview = true;
        w->CmdPreviewEdit_Click();
        QVERIFY(w->currentLayout() != mainlayout::Layout::Edit);
        QCOMPARE(w->CmdPreviewEdit->text(), QStringLiteral("     Edit"));
        QCOMPARE(shown(), both);
        // With "Original" the explorer view shows the image as loaded; entering again replays every task.
        w->CmdPreviewEdit_Click();
        w->flags.bOptimizedPreview = false;
        w->CmdPreviewEdit_Click();
        QCOMPARE(shown(), photo());
        w->CmdPreviewEdit_Click();
        QCOMPARE(shown(), both);
    }

    void choicesThatChangeTheTaskMarkIt()
    {
        choose("Watermark");
        w->flags.bTaskChanged = false;
        w->cboMergeStyle->setCurrentIndex(w->cboMergeStyle->currentIndex() == 2 ? 3 : 2);
        QVERIFY(w->flags.bTaskChanged);
        QVERIFY(w->cmdApply->isEnabled());
        // The ratio lock carries a user's change over, never the panel's own fill.
        const TaskPanelControls& c = ed->panels();
        choose("Resize");
        c.chkResizeRatio->setChecked(true);
        c.txtResizeWidth->setText(QStringLiteral("100"));
        QCOMPARE(c.txtResizeHeight->text(), QStringLiteral("75"));
        ed->lngEditImageWidth = 400;  // a base of another shape than the shown image
        ed->lngEditImageHeight = 100;
        ed->subResetTaskOptions();
        QCOMPARE(c.txtResizeWidth->text(), QStringLiteral("200"));
        QCOMPARE(c.txtResizeHeight->text(), QStringLiteral("150"));
    }

    void enterClampsTheBoxBeforeThePreview()
    {
        choose("Frame");
        const TaskPanelControls& c = ed->panels();
        c.OptFrameStyle[1]->setChecked(true);
        c.txtFrameSize->setFocus();
        c.txtFrameSize->selectAll();
        QTest::keyClicks(c.txtFrameSize, QStringLiteral("9-99"));  // the minus sign is dropped
        QCOMPARE(c.txtFrameSize->text(), QStringLiteral("999"));
        QTest::keyClick(c.txtFrameSize, Qt::Key_Return);
        QCOMPARE(c.txtFrameSize->text(), QStringLiteral("800"));
        QCOMPARE(shown().size(), QSize(1800, 1750));
        c.txtFrameSize->setText(QString());
        QCOMPARE(c.txtFrameSize->text(), QStringLiteral("0"));
        choose("Rotate");  // answers the question with the default button
        c.txtDegrees->setText(QString());
        QCOMPARE(c.txtDegrees->text(), QStringLiteral("45"));
    }

    // The order of the task basket is the order of the replay: rows move up and down with the buttons of
    // both bars and by a drag, every list follows, the picture is replayed in the new order and the
    // ".tbf" keeps it.
    void tasksMoveUpAndDownInReplayOrder()
    {
        auto record = [&](const char* key, const std::function<void()>& set) {
            choose(key);
            set();
            w->flags.bTaskChanged = true;
            w->cmdOK_Click();
        };
        record("Flip", [] {});
        record("Invert", [] {});
        record("Canvas", [&] {
            for (QLineEdit* e : ed->panels().txtCanvasCustom)
                e->setText(QStringLiteral("0"));
            ed->panels().txtCanvasCustom[0]->setText(QStringLiteral("30"));
        });
        const auto order = [&](ListView* list) {
            QStringList out;
            for (int i = 1; i <= list->Count(); ++i)
                out << list->Item(i)->Text();
            return out;
        };
        // Canvas last: the added strip keeps the back colour; before Invert it comes out inverted.
        const QColor strip = shown().pixelColor(100, 5);
        w->lvEditPreview->Item(3)->setSelected(true);
        w->cmdEditPreview_Click(4);  // up
        const QStringList moved = {fncGetTaskName(1), fncGetTaskName(12), fncGetTaskName(11)};
        QCOMPARE(order(w->lvEditPreview), moved);
        QCOMPARE(order(w->lvEdit), moved);
        QStringList ids;
        for (int i = 1; i <= w->lvEditBatch->Count(); ++i)
            ids << w->lvEditBatch->Item(i)->Text();
        QCOMPARE(ids, (QStringList{"1", "12", "11"}));
        QCOMPARE(w->lvEditPreview->SelectedItem()->Index(), 2);
        QCOMPARE(shown().pixelColor(100, 5).rgb(),
                 QColor(255 - strip.red(), 255 - strip.green(), 255 - strip.blue()).rgb());
        w->cmdEditPreview_Click(4);  // up again: first
        w->cmdEditPreview_Click(4);  // already first: nothing
        QCOMPARE(order(w->lvEditPreview), (QStringList{fncGetTaskName(12), fncGetTaskName(1), fncGetTaskName(11)}));
        w->cmdEditPreview_Click(5);  // down
        QCOMPARE(order(w->lvEditPreview), moved);
        // A drag of row 1 onto row 3 puts it there.
        ed->subMoveTask(1, 3);
        QCOMPARE(order(w->lvEdit), (QStringList{fncGetTaskName(12), fncGetTaskName(11), fncGetTaskName(1)}));
        // Saved in that order.
        const QString tbf = testenv::freshDir(QStringLiteral("order")) + QStringLiteral("/order.tbf");
        seam->fileAnswers.push_back({tbf, 1});
        w->cmdEditBar_Click(2);
        QFile f(tbf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        QVERIFY(lines.size() >= 3);
        QVERIFY(lines[0].startsWith("\"12\""));
        QVERIFY(lines[1].startsWith("\"11\""));
        QVERIFY(lines[2].startsWith("\"1\""));
    }

    // Picking the watermark's transparent colour from its thumbnail does not mark the task changed; a
    // Confirm after it still records the colour the panel shows.
    void thePickedTransparentColourIsRecordedWithoutMarkingTheTask()
    {
        const QString logo = testenv::freshDir(QStringLiteral("logo")) + QStringLiteral("/logo.png");
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(QColor(200, 30, 30));
        QPainter(&img).fillRect(32, 0, 32, 48, QColor(20, 40, 220));
        QVERIFY(img.save(logo));
        EditSettings.Watermark.lastFile = logo;
        EditSettings.Watermark.AllowTransparent = 1;
        choose("Watermark");
        const TaskPanelControls& c = ed->panels();
        QCOMPARE(c.picWatermarkImage->parentWidget(), c.picWatermarkImageContainer);
        QVERIFY(c.picWatermarkImageContainer->contentsRect().contains(c.picWatermarkImage->geometry()));
        w->flags.bTaskChanged = true;
        w->cmdApply_Click();
        QVERIFY(!w->flags.bTaskChanged);
        c.chkWatermarkTransparentColor->setChecked(true);
        const QPoint onBlue(c.picWatermarkImage->width() * 3 / 4, c.picWatermarkImage->height() / 2);
        QMouseEvent move(QEvent::MouseMove, onBlue, c.picWatermarkImage->mapToGlobal(onBlue), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(c.picWatermarkImage, &move);
        const uint32_t blue = c.picWatermarkTransparentColor->colour();
        QCOMPARE(QColor::fromRgb(ole::toQColor(blue).rgb()).blue() > 150, true);
        QVERIFY(!w->flags.bTaskChanged);
        w->cmdOK_Click();
        QCOMPARE(ed->basket().count(), 1);
        QCOMPARE(ed->basket().row(1).param(5), QString::number(blue));
    }

    // The Text task starts with the desktop's sans-serif family, also when the stored position is gone.
    void theTextTaskStartsWithTheSansSerifFamily()
    {
        for (const int16_t stored : {int16_t(-1), int16_t(30000)}) {
            EditSettings.Text.fontFamily = stored;
            choose("Nothing");
            choose("Text");
            QCOMPARE(w->ComboFontFamily->currentText(), fncSystemSansFamily());
            QVERIFY(!w->ComboFontFamily->currentText().contains(QLatin1Char('[')));
        }
    }

    // After a Preview that resizes the picture the status bar gives its new size.
    void theStatusBarFollowsAResizePreview()
    {
        choose("Resize");
        const TaskPanelControls& c = ed->panels();
        c.chkResizeRatio->setChecked(false);
        c.txtResizeWidth->setText(QStringLiteral("100"));
        c.txtResizeHeight->setText(QStringLiteral("50"));
        w->cmdApply_Click();
        QCOMPARE(shown().size(), QSize(100, 50));
        QVERIFY2(w->sbMain->Panel(QStringLiteral("resolution"))->Text().startsWith(QStringLiteral("100 X 50 X ")),
                 qPrintable(w->sbMain->Panel(QStringLiteral("resolution"))->Text()));
    }
};

VT_QTEST_MAIN(tst_taskeditor)
#include "taskeditor_test.moc"
