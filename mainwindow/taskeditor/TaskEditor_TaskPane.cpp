// The task editor's task pane and the edit view: the pane's sixteen tasks, the choice of a task (with
// the question when a Preview was not confirmed) and entering and leaving the edit view.
#include "mainwindow/taskeditor/TaskEditor.h"
#include "core/Interaction.h"
#include "mainwindow/mousetools/PreviewMouseTools.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "tasks/record/TaskValues.h"
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {
// The sixteen items of the task pane: key, caption, task id, panel, caption of the options group.
struct PaneItem {
    const char* key;
    const char* caption;
    int32_t id;
    PictureBox* TaskPanelBoxes::*panel;
    const char* groupCaption;
    QStyle::StandardPixmap icon;
};
const PaneItem kItems[] = {
    {"Resize", "Resize", 3, &TaskPanelBoxes::picResize, "Task Option - Resize", QStyle::SP_TitleBarMaxButton},
    {"Canvas", "Canvas", 12, &TaskPanelBoxes::picCanvas, "Task Option - Canvas", QStyle::SP_TitleBarNormalButton},
    {"Crop", "Crop", 8, &TaskPanelBoxes::picCrop, "Task Option - Crop", QStyle::SP_DialogDiscardButton},
    {"Rotate", "Rotate", 2, &TaskPanelBoxes::picRotate, "Task Option - Rotate", QStyle::SP_BrowserReload},
    {"Flip", "Flip", 1, &TaskPanelBoxes::picFlip, "Task Option - Flip", QStyle::SP_ArrowRight},
    {"Invert", "Invert", 11, &TaskPanelBoxes::picNothing, "Task Option - Invert", QStyle::SP_DialogResetButton},
    {"Contrast", "Contrast", 5, &TaskPanelBoxes::picContrast, "Task Option - Contrast", QStyle::SP_MediaVolume},
    {"Sharpen", "Sharpen", 7, &TaskPanelBoxes::picSharpen, "Task Option - Sharpen", QStyle::SP_FileDialogDetailedView},
    {"Blur", "Blur", 4, &TaskPanelBoxes::picBlur, "Task Option - Blur", QStyle::SP_FileDialogContentsView},
    {"Brightness", "Brightness", 6, &TaskPanelBoxes::picBrightness, "Task Option - Brightness",
     QStyle::SP_DialogYesButton},
    {"Text", "Text", 10, &TaskPanelBoxes::picText, "Task Option - Add Text", QStyle::SP_FileDialogInfoView},
    {"Watermark", "Watermark/Merge", 9, &TaskPanelBoxes::picWatermark, "Task Option - Watermark/merge",
     QStyle::SP_FileLinkIcon},
    {"Mask", "Mask", 14, &TaskPanelBoxes::picMask, "Task Option - Mask", QStyle::SP_DirIcon},
    {"Shadow", "Shadow", 15, &TaskPanelBoxes::picShadow, "Task Option - Shadow", QStyle::SP_DesktopIcon},
    {"Frame", "Frame", 13, &TaskPanelBoxes::picFrame, "Task Option - Frame", QStyle::SP_FileDialogListView},
    {"RedEye", "Red-Eye Correction", 16, &TaskPanelBoxes::picRedEye, "Red-Eye Correction",
     QStyle::SP_MessageBoxWarning},
};

// The item's icon in ilEdit: its key in lower case, but "RedEye" as it stands (red-eye correction is
// never recorded, so no task row asks for its lower-case key).
QString iconKeyOf(const PaneItem& it)
{
    const QString key = QString::fromLatin1(it.key);
    return key == QLatin1String("RedEye") ? key : key.toLower();
}

// A fixed-size picture button grows with a longer caption, so "     Finish" is never cut.
void setButtonCaption(QPushButton* b, const QString& caption)
{
    if (!b)
        return;
    b->setText(caption);
    // Room for the picture at the left edge and a margin, as the window composed the button.
    const int needed = b->fontMetrics().horizontalAdvance(caption) + 44;
    if (needed > b->width())
        b->setFixedWidth(needed);
    b->update();
}

}

// --- the task pane and the edit view

void TaskEditor::subSetupTaskBar()
{
    ExplorerBar* eb = m_controls.eb;
    ImageList* il = m_controls.ilEdit;
    if (!eb || !il)
        return;
    eb->Clear();
    il->Clear();
    QStyle* style = QApplication::style();
    for (const PaneItem& it : kItems)
        il->Add(iconKeyOf(it), style->standardIcon(it.icon).pixmap(16, 16));
    il->Add(QStringLiteral("generic"), style->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16));
    eb->setSpecialGroup(kSpecialGroup, QStringLiteral("Tasks Chart"),
                        m_controls.picMultiPage ? m_controls.picMultiPage->pixmap() : QPixmap());
    for (const PaneItem& it : kItems)
        eb->AddItem(QString::fromLatin1(it.key), QString::fromLatin1(it.caption), il->Picture(iconKeyOf(it)));
    eb->AddGroup(QStringLiteral("Dialog"), QStringLiteral(" Task Options"));
    eb->setGroupBody(QStringLiteral("Dialog"), c.picDialog);
    eb->AddGroup(QStringLiteral("Editing"), QStringLiteral("Task Basket"));
    eb->setGroupBody(QStringLiteral("Editing"), m_controls.picEditPreview);
}

void TaskEditor::eb_ItemClick(const QString& sGroup, const QString& sItemKey)
{
    if (blnPreviewed) {
        const int answer = MsgBox(
            QStringLiteral("The image has been modified!\r\nDo you want to confirm the changes made to the image?"),
            vbmsg::vbInformation | vbmsg::vbYesNoCancel);
        if (answer == vbmsg::vbYes)
            cmdOK_Click();
        else if (answer == vbmsg::vbNo)
            cmdReset_Click();
        else
            return;
    }
    if (sItemKey != kNothing) {
        setCmdOKCaption(QStringLiteral("Confirm"));
        subEnableTaskButtons(true);
    } else {
        setCmdOKCaption(QStringLiteral("Finish"));
        subEnableTaskButtons(false);
    }
    for (const PaneItem& it : kItems)
        (c.*it.panel)->hide();
    c.picNothing->hide();
    clearTaskParams();
    m_previewed = false;
    m_lastPreview = {};
    strTaskKey = sItemKey.toLower();
    if (sGroup.toLower() == QLatin1String("special group")) {
        if (sItemKey == kNothing) {
            if (m_controls.eb)
                m_controls.eb->SetGroupCaption(QStringLiteral("Dialog"), QStringLiteral("Options"));
            c.lblNothing->setText(
                QStringLiteral("Select a task from above, or click finish button to exit edit mode."));
            c.picNothing->show();
        }
        for (const PaneItem& it : kItems) {
            if (sItemKey != QLatin1String(it.key))
                continue;
            lngTaskType = it.id;
            if (m_controls.eb)
                m_controls.eb->SetGroupCaption(QStringLiteral("Dialog"), QString::fromLatin1(it.groupCaption));
            if (it.id == taskid::Negative)
                c.lblNothing->setText(
                    QStringLiteral("No Options Available. Click 'Preview' or 'Confirm' below to continue."));
            (c.*it.panel)->show();
        }
    }
    if (PreviewMouseTools* mt = m_host.mouseTools())
        mt->lngTaskType = lngTaskType;
    subResetTaskOptions();
}

void TaskEditor::CmdPreviewEdit_Click()
{
    if (!hasImage())
        return;
    ImageBox& box = *m_controls.ibMain;
    if (m_host.isEditView()) {
        m_host.showEditLayout(false);
        if (m_controls.mnuPreviewEdit)
            m_controls.mnuPreviewEdit->setText(QStringLiteral("Edit/Enhance image"));
        lngEditMode = 0;
        setButtonCaption(m_controls.CmdPreviewEdit, QStringLiteral("     Edit"));
        cmdReset_Click();
        // Whatever a list click showed, the explorer view's "Optimized" image is every confirmed task.
        m_session->subRestoreSnapshot();
        blnPreviewed = false;
        vntImageSnapshot = QVariant();
        if (m_controls.cmdPreviewType)
            m_controls.cmdPreviewType->setEnabled(true);
        if (!f.bOptimizedPreview && vntOriginalImage.isValid())
            box.ImgImportVariant(2, vntOriginalImage);
    } else {
        m_host.showEditLayout(true);
        if (m_controls.mnuPreviewEdit)
            m_controls.mnuPreviewEdit->setText(QStringLiteral("Back to Explorer view"));
        lngEditMode = 1;
        m_inReset = true;
        c.txtResizeWidth->setText(QString::number(box.ImgWidth()));
        c.txtResizeHeight->setText(QString::number(box.ImgHeight()));
        m_inReset = false;
        if (m_controls.cmdPreviewType)
            m_controls.cmdPreviewType->setEnabled(false);
        lngTaskType = 0;
        blnPreviewed = false;
        eb_ItemClick(kSpecialGroup, kNothing);
        // The edit view always starts from the loaded image with every task of the basket, whichever
        // preview type was shown: that is what every Preview and every output builds on.
        m_session->subRebuildSnapshot();
        lngEditImageWidth = box.ImgWidth();
        lngEditImageHeight = box.ImgHeight();
        m_inReset = true;
        c.txtResizeWidth->setText(QString::number(box.ImgWidth()));
        c.txtResizeHeight->setText(QString::number(box.ImgHeight()));
        m_inReset = false;
        f.bTaskChanged = false;
        setButtonCaption(m_controls.CmdPreviewEdit, QStringLiteral("     Finish"));
    }
    m_host.subResize();
}
