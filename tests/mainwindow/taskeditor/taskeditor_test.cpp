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
};

VT_QTEST_MAIN(tst_taskeditor)
#include "taskeditor_test.moc"
