#include "mainwindow/taskeditor/TaskEditor.h"
#include "core/Conversions.h"
#include "core/Interaction.h"
#include "core/LongOperation.h"
#include "core/OleColor.h"
#include "foundation/dialogs/CommonDialogs.h"
#include "foundation/imaging/LoadPic.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/mousetools/PreviewMouseTools.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "output/basketfiles/modSaveOpenImageList.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/imagebox/control/ImageCore.h"
#include "platform/listview/ListView.h"
#include "tasks/record/TaskValues.h"
#include "tasks/selection/SelectionOutline.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>

TaskEditorHost::~TaskEditorHost() = default;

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
    {"Brightness", "Brightness", 6, &TaskPanelBoxes::picBrightness, "Task Option - Brightness", QStyle::SP_DialogYesButton},
    {"Text", "Text", 10, &TaskPanelBoxes::picText, "Task Option - Add Text", QStyle::SP_FileDialogInfoView},
    {"Watermark", "Watermark/Merge", 9, &TaskPanelBoxes::picWatermark, "Task Option - Watermark/merge", QStyle::SP_FileLinkIcon},
    {"Mask", "Mask", 14, &TaskPanelBoxes::picMask, "Task Option - Mask", QStyle::SP_DirIcon},
    {"Shadow", "Shadow", 15, &TaskPanelBoxes::picShadow, "Task Option - Shadow", QStyle::SP_DesktopIcon},
    {"Frame", "Frame", 13, &TaskPanelBoxes::picFrame, "Task Option - Frame", QStyle::SP_FileDialogListView},
    {"RedEye", "Red-Eye Correction", 16, &TaskPanelBoxes::picRedEye, "Red-Eye Correction", QStyle::SP_MessageBoxWarning},
};

const QString kSpecialGroup = QStringLiteral("Special Group");
const QString kNothing = QStringLiteral("Nothing");
const QString kTbfFilter = QStringLiteral("Task basket file (*.tbf)|*.tbf");

uint8_t checkValue(const QCheckBox* b) { return b->isChecked() ? 1 : 0; }
int16_t boxNumber(const QLineEdit* b)
{
    try {
        return conv::toInteger(b->text());
    } catch (...) {
        return 0;  // a stored record stays valid whatever the box held
    }
}

// Drops the characters a numeric box does not take; editing keys pass.
class KeyFilter : public QObject {
public:
    KeyFilter(QObject* parent, std::function<bool(QChar)> passes) : QObject(parent), m_passes(std::move(passes)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            const QString t = k->text();
            if (t.size() == 1 && t[0].isPrint() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
                !m_passes(t[0]))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QChar)> m_passes;
};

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

void setValueQuietlyIfInRange(QScrollBar* s, int v)
{
    // A value outside the spin control's range is not given to it; the box's text is what counts.
    if (v >= s->minimum() && v <= s->maximum())
        s->setValue(v);
}
}

TaskEditor::TaskEditor(const TaskEditorControls& controls, WindowFlags& flags, TaskEditorHost& host,
                       QObject* parent)
    : QObject(parent), m_controls(controls), f(flags), m_host(host), m_ownScratch(std::make_unique<ImageCore>())
{
    c = buildTaskPanels(controls);
    // The pane is as wide as its widest panel (the text panel) with the pane's scroll bar beside it.
    if (controls.eb)
        controls.eb->resize(std::max(controls.eb->width(), 280), controls.eb->height());
    m_session = std::make_unique<TaskEditorSession>(m_basket, *controls.ibMain, *m_ownScratch);
    if (controls.lvEdit)
        m_bindings.push_back(std::make_unique<TaskListBinding>(m_basket, *controls.lvEdit, TaskListBinding::Display));
    if (controls.lvEditPreview)
        m_bindings.push_back(std::make_unique<TaskListBinding>(m_basket, *controls.lvEditPreview, TaskListBinding::Display));
    if (controls.lvEditBatch)
        m_bindings.push_back(std::make_unique<TaskListBinding>(m_basket, *controls.lvEditBatch, TaskListBinding::Master));
    connectHandlers();
}

TaskEditor::~TaskEditor() = default;

bool TaskEditor::hasImage() const { return m_controls.ibMain && m_controls.ibMain->ImgHasImage(); }

void TaskEditor::subEnableTaskButtons(bool bEnabled)
{
    c.cmdApply->setEnabled(bEnabled);
    c.cmdOK->setEnabled(bEnabled);
}

void TaskEditor::markChanged()
{
    f.bTaskChanged = true;
    subEnableTaskButtons(true);
}

void TaskEditor::setCmdOKCaption(const QString& caption) { c.cmdOK->setText(caption); }

void TaskEditor::showBackColorPane(bool on) { c.FrameBackColor->setVisible(on); }
void TaskEditor::showLocationPane(bool on) { c.picLocation->setVisible(on); }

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
        il->Add(QString::fromLatin1(it.key).toLower(), style->standardIcon(it.icon).pixmap(16, 16));
    il->Add(QStringLiteral("generic"), style->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16));
    eb->setSpecialGroup(kSpecialGroup, QStringLiteral("Tasks Chart"),
                        m_controls.picMultiPage ? m_controls.picMultiPage->pixmap() : QPixmap());
    for (const PaneItem& it : kItems)
        eb->AddItem(QString::fromLatin1(it.key), QString::fromLatin1(it.caption),
                    il->Picture(QString::fromLatin1(it.key).toLower()));
    eb->AddGroup(QStringLiteral("Dialog"), QStringLiteral(" Task Options"));
    eb->setGroupBody(QStringLiteral("Dialog"), c.picDialog);
    eb->AddGroup(QStringLiteral("Editing"), QStringLiteral("Task Basket"));
    eb->setGroupBody(QStringLiteral("Editing"), m_controls.picEditPreview);
}

void TaskEditor::eb_ItemClick(const QString& sGroup, const QString& sItemKey)
{
    if (blnPreviewed) {
        const int answer = MsgBox(QStringLiteral("The image has been modified!\r\nDo you want to confirm the changes made to the image?"),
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
            c.lblNothing->setText(QStringLiteral("Select a task from above, or click finish button to exit edit mode."));
            c.picNothing->show();
        }
        for (const PaneItem& it : kItems) {
            if (sItemKey != QLatin1String(it.key))
                continue;
            lngTaskType = it.id;
            if (m_controls.eb)
                m_controls.eb->SetGroupCaption(QStringLiteral("Dialog"), QString::fromLatin1(it.groupCaption));
            if (it.id == taskid::Negative)
                c.lblNothing->setText(QStringLiteral("No Options Available. Click 'Preview' or 'Confirm' below to continue."));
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

// --- Preview and Confirm

void TaskEditor::clampTaskBoxes()
{
    const int w = hasImage() ? m_controls.ibMain->ImgWidth() : 0;
    const int h = hasImage() ? m_controls.ibMain->ImgHeight() : 0;
    auto clamp = [&](QLineEdit* e, NumericBox rule) {
        const QString t = fncClampBoxText(rule, e->text(), w, h);
        if (t != e->text())
            e->setText(t);
    };
    switch (lngTaskType) {
    case taskid::Rotate: clamp(c.txtDegrees, NumericBox::Degrees); break;
    case taskid::Crop:
        clamp(c.txtCropLeft, NumericBox::CropLeft);
        clamp(c.txtCropTop, NumericBox::CropTop);
        clamp(c.txtCropRight, NumericBox::CropRight);
        clamp(c.txtCropBot, NumericBox::CropBottom);
        break;
    case taskid::Text:
        clamp(c.txtTextAngle, NumericBox::TextAngle);
        if (c.comboFontSize && c.comboFontSize->lineEdit())
            clamp(c.comboFontSize->lineEdit(), NumericBox::FontSize);
        break;
    case taskid::Canvas:
        for (QLineEdit* e : c.txtCanvasCustom)
            clamp(e, NumericBox::CanvasCustom);
        break;
    case taskid::Frame: clamp(c.txtFrameSize, NumericBox::FrameSize); break;
    default: break;
    }
}

void TaskEditor::cmdApply_Click()
{
    if (!f.bTaskChanged)
        return;
    clampTaskBoxes();
    TaskPanelValues v = readTaskPanels(c);
    v.presetIndex = intPresetIndex;
    if (m_controls.outline)
        v.selection = m_controls.outline->SelectionRect;
    PreviewMouseTools* mt = m_host.mouseTools();
    if (mt) {
        v.dragPoints = {mt->lngRegionStartX, mt->lngRegionStartY, mt->lngRegionEndX, mt->lngRegionEndY};
        v.watermarkX = mt->lngWatermarkX;
        v.watermarkY = mt->lngWatermarkY;
        v.textX = mt->lngTextX;
        v.textY = mt->lngTextY;
    }
    if (lngTaskType == 9) {
        bPickLocation = false;
        if (mt)
            mt->bLocationPickArmed = false;
        strWatermarkFile = EditSettings.Watermark.lastFile;
        v.watermarkFile = strWatermarkFile;
    }
    ImageBox& box = *m_controls.ibMain;
    const bool plainMouseCrop = lngTaskType == 8 && v.cropSelect == 0 && !fncViewIsScaled(box);
    if (plainMouseCrop) {
        box.ImgClearSelection();
        if (mt)
            mt->selection().subClearSelection();
    }
    if (lngTaskType == 16) {
        // The eye region is marked on the shown image; the first correction after a reset works on it.
        if (!f.bNoPreviewYet)
            m_session->subRestoreSnapshot();
        m_lastPreview = fncRunTaskPreview(16, v, box, *m_ownScratch);
    } else {
        m_lastPreview = m_session->subPreview(lngTaskType, v);
    }
    strTaskParam = m_lastPreview.params;
    if (lngTaskType == 8) {
        f.lngMouseMode = 0;
        f.intSelectionState = 0;
    }
    c.cmdReset->setEnabled(true);
    c.cmdApply->setEnabled(false);
    m_host.subResize();
    f.bNoPreviewYet = false;
    f.bTaskChanged = false;
    blnPreviewed = true;
    m_previewed = true;
}

void TaskEditor::cmdOK_Click()
{
    if (lngTaskType == 0) {
        CmdPreviewEdit_Click();
        return;
    }
    // Confirm records what the panel shows: the Preview runs first when the options changed or when no
    // Preview ran since the task was chosen.
    if (f.bTaskChanged || !m_previewed) {
        f.bTaskChanged = true;
        cmdApply_Click();
    }
    blnPreviewed = false;
    const int32_t task = lngTaskType;
    if (!m_session->subConfirm(task, strTaskKey, m_lastPreview)) {
        // Nothing recorded: the confirmed image is back and the task stays chosen for another try.
        m_previewed = false;
        f.bTaskChanged = true;
        subEnableTaskButtons(true);
        m_host.subResize();
        return;
    }
    if (task != 16)
        subStoreTaskOptions();
    lngTaskType = 0;
    eb_ItemClick(kSpecialGroup, kNothing);
    setCmdOKCaption(QStringLiteral("Finish"));
    c.cmdOK->setEnabled(true);
    m_host.subResize();
}

void TaskEditor::cmdReset_Click() { subResetPreview(); }

void TaskEditor::subResetPreview()
{
    if (f.bNoPreviewYet)
        return;
    m_session->subRestoreSnapshot();
    subResetTaskOptions();
    m_host.subResize();
}

void TaskEditor::subResetTaskOptions()
{
    m_inReset = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_inReset};
    f.bTaskChanged = false;
    blnPreviewed = false;
    f.bNoPreviewYet = true;
    m_previewed = false;
    c.chkSelectLocation->setChecked(false);
    bPickLocation = false;
    c.chkCropMouse->setChecked(false);
    bCropByMouse = false;
    PreviewMouseTools* mt = m_host.mouseTools();
    if (mt) {
        mt->bLocationPickArmed = false;
        mt->bRegionPickArmed = false;
    }
    if (m_controls.ibMain)
        m_controls.ibMain->ImgClearSelection();
    if (mt)
        mt->selection().subClearSelection();
    f.lngMouseMode = 0;
    showBackColorPane(false);
    showLocationPane(false);
    c.cmdReset->setEnabled(false);
    subEnableTaskButtons(true);
    c.cmdOriginalImage->setEnabled(m_basket.count() > 0);
    const int w = hasImage() ? m_controls.ibMain->ImgWidth() : 0;
    const int h = hasImage() ? m_controls.ibMain->ImgHeight() : 0;
    const EditSettingsRecord& s = EditSettings;
    bool mark = true;
    switch (lngTaskType) {
    case 0:
        subEnableTaskButtons(false);
        c.cmdOK->setEnabled(true);
        mark = false;
        break;
    case taskid::Flip: checkIndex(c.optFlip, s.Flip.OptionType); break;
    case taskid::Rotate:
        showBackColorPane(true);
        c.txtDegrees->setText(QString::number(s.Rotate.Degree));
        setValueQuietlyIfInRange(c.sbDegrees, s.Rotate.Degree);
        c.chkRotateResample->setChecked(s.Rotate.Resample != 0);
        c.picCropBackColor->setColour(uint32_t(s.Rotate.BackColor));
        mark = c.txtDegrees->text() != QLatin1String("0");
        break;
    case taskid::Resize:
        c.txtResizeWidth->setText(QString::number(w));
        c.txtResizeHeight->setText(QString::number(h));
        c.txtScale->setText(QString::number(s.Resize.percentage));
        checkIndex(c.optResize, s.Resize.OptionType);
        c.chkResizeRatio->setChecked(s.Resize.RetainRatio != 0);
        c.chkResizeResample->setChecked(s.Resize.Resample != 0);
        mark = s.Resize.OptionType == 1 && c.txtScale->text() != QLatin1String("100");
        break;
    case taskid::Blur:
        c.sldBlur->setValue(s.Blur.Value);
        c.lblBlur->setText(QString::number(c.sldBlur->value()));
        break;
    case taskid::Contrast:
        c.sldContrast->setValue(s.Contrast.Value);
        c.lblContrastValue->setText(QString::number(c.sldContrast->value()));
        c.chkConRed->setChecked(s.Contrast.AllowRed != 0);
        c.chkConGreen->setChecked(s.Contrast.AllowGreen != 0);
        c.chkConBlue->setChecked(s.Contrast.AllowBlue != 0);
        break;
    case taskid::Brightness:
        c.sldBrightness->setValue(s.Brightness.Value);
        c.lblBrightessValue->setText(QString::number(c.sldBrightness->value()));
        c.chkBrRed->setChecked(s.Brightness.AllowRed != 0);
        c.chkBrGreen->setChecked(s.Brightness.AllowGreen != 0);
        c.chkBrBlue->setChecked(s.Brightness.AllowBlue != 0);
        break;
    case taskid::Sharpen:
        c.sldSharpen->setValue(s.Sharpen.Value);
        c.lblSharpen->setText(QString::number(c.sldSharpen->value()));
        break;
    case taskid::Crop:
        c.txtCropTop->setText(QStringLiteral("0"));
        c.txtCropLeft->setText(QStringLiteral("0"));
        c.txtCropRight->setText(QString::number(w));
        c.txtCropBot->setText(QString::number(h));
        checkIndex(c.optCropSelect, s.Crop.OptionType);
        c.frameCropFixed->hide();
        c.frameCropMouse->hide();
        if (s.Crop.OptionType == 1) {
            c.frameCropFixed->show();
            c.txtCropRight->setText(QString::number(w));
            c.txtCropBot->setText(QString::number(h));
        } else {
            c.frameCropMouse->show();
        }
        c.cmbCrop->setCurrentIndex(std::clamp<int>(s.Crop.RegionType, 0, 1));
        showBackColorPane(c.cmbCrop->currentIndex() == 1 && s.Crop.OptionType == 1);
        break;
    case taskid::Watermark: {
        if (c.cboMergeStyle)
            c.cboMergeStyle->setCurrentIndex(std::clamp<int>(s.Watermark.Style, 0, c.cboMergeStyle->count() - 1));
        showLocationPane(c.cboMergeStyle && c.cboMergeStyle->currentIndex() == 0);
        c.sldWatermarkTransparency->setValue(s.Watermark.Transparency);
        c.chkWatermarkTransparent->setChecked(s.Watermark.AllowTransparent != 0);
        c.picTransparentOptions->setVisible(c.chkWatermarkTransparent->isChecked());
        c.picWatermarkTransparentColor->setColour(uint32_t(s.Watermark.Backgroundcolor));
        const bool exists = QFileInfo(s.Watermark.lastFile).isFile();
        if (exists && c.watermarkImageTag.isEmpty())
            subLoadWatermarkImage(s.Watermark.lastFile);
        mark = exists;
        break;
    }
    case taskid::Text:
        c.chkTextBold->setChecked(s.Text.AllowFontBold != 0);
        c.txtDraw->setPlainText(s.Text.Text);
        c.chkTransparent->setChecked(s.Text.AllowTransparent != 0);
        c.cmdTextBackground->setVisible(!c.chkTransparent->isChecked());
        c.cmdTextBackground->setColour(uint32_t(s.Text.Backgroundcolor));
        // A stored font position that no longer exists (the fonts changed) falls back to the first font.
        if (c.ComboFontFamily && c.ComboFontFamily->count() > 0)
            c.ComboFontFamily->setCurrentIndex(s.Text.fontFamily >= 0 && s.Text.fontFamily < c.ComboFontFamily->count() ? s.Text.fontFamily : 0);
        if (c.comboFontSize)
            c.comboFontSize->setCurrentText(QString::number(s.Text.Fontsize));
        if (c.cboPosition)
            c.cboPosition->setCurrentIndex(std::clamp<int>(s.Text.TextPosition, 0, c.cboPosition->count() - 1));
        showLocationPane(c.cboPosition && c.cboPosition->currentIndex() == 9);
        checkIndex(c.OptTextOrientation, s.Text.OptTextOrientation);
        c.cmdTextColor->setColour(uint32_t(s.Text.FontColor));
        if (c.ComboFilter && c.ComboFilter->count() > 0)
            c.ComboFilter->setCurrentIndex(std::clamp<int>(s.Text.Filter, 0, c.ComboFilter->count() - 1));
        checkIndex(c.OptTextAlignment, s.Text.OptTextAlignment);
        c.txtTextAngle->setText(QString::number(s.Text.Angle));
        setValueQuietlyIfInRange(c.vsbTextAngle, s.Text.Angle);
        mark = !c.txtDraw->toPlainText().isEmpty();
        break;
    case taskid::Negative: break;
    case taskid::Canvas:
        showBackColorPane(true);
        c.picCropBackColor->setColour(uint32_t(s.Canvas.BackColor));
        c.txtCanvasCustom[0]->setText(QString::number(s.Canvas.Top));
        c.txtCanvasCustom[1]->setText(QString::number(s.Canvas.Left));
        c.txtCanvasCustom[2]->setText(QString::number(s.Canvas.Right));
        c.txtCanvasCustom[3]->setText(QString::number(s.Canvas.Bottom));
        break;
    case taskid::Frame:
        checkIndex(c.OptFrameStyle, s.Frame.Style);
        checkIndex(c.OptFrameImage, s.Frame.FrameImage);
        intPresetIndex = s.Frame.FrameImage;
        c.txtFrameSize->setText(QString::number(s.Frame.FrameSize));
        setValueQuietlyIfInRange(c.vsFrameSize, s.Frame.FrameSize);
        c.chkFrameImageResizeCanvas->setChecked(s.Frame.ResizeCanvas != 0);
        c.picCropBackColor->setColour(uint32_t(s.Frame.FrameColor));
        c.picFrameImage->hide();
        c.picFrameColor->hide();
        if (s.Frame.Style == 1) {
            c.picFrameColor->show();
            showBackColorPane(true);
        } else {
            c.picFrameImage->show();
            showBackColorPane(false);
        }
        break;
    case taskid::Mask:
        c.sldMask->setValue(s.Mask.Transparency);
        c.chkMaskTransparent->setChecked(s.Mask.AllowTransparent != 0);
        checkIndex(c.OptMask, s.Mask.MaskIndex);
        intPresetIndex = s.Mask.MaskIndex;
        break;
    case taskid::Shadow:
        checkIndex(c.OptShadow, s.Shadow.ShadowIndex);
        intPresetIndex = int16_t(s.Shadow.ShadowIndex + 8);
        break;
    case taskid::RedEye:
        subEnableTaskButtons(false);
        c.cmdOK->setEnabled(false);
        mark = false;
        break;
    default: mark = false; break;
    }
    if (mark)
        markChanged();
}

void TaskEditor::subStoreTaskOptions()
{
    EditSettingsRecord& s = EditSettings;
    switch (lngTaskType) {
    case taskid::Flip: s.Flip.OptionType = uint8_t(checkedIndex(c.optFlip) == 0 ? 0 : 1); break;
    case taskid::Rotate:
        s.Rotate.Degree = boxNumber(c.txtDegrees);
        s.Rotate.Resample = checkValue(c.chkRotateResample);
        s.Rotate.BackColor = int32_t(c.picCropBackColor->colour());
        break;
    case taskid::Resize:
        s.Resize.percentage = boxNumber(c.txtScale);
        s.Resize.OptionType = uint8_t(checkedIndex(c.optResize) == 0 ? 0 : 1);
        s.Resize.RetainRatio = checkValue(c.chkResizeRatio);
        s.Resize.Resample = checkValue(c.chkResizeResample);
        break;
    case taskid::Blur: s.Blur.Value = int16_t(c.sldBlur->value()); break;
    case taskid::Contrast:
        s.Contrast.Value = int16_t(c.sldContrast->value());
        s.Contrast.AllowRed = checkValue(c.chkConRed);
        s.Contrast.AllowGreen = checkValue(c.chkConGreen);
        s.Contrast.AllowBlue = checkValue(c.chkConBlue);
        break;
    case taskid::Brightness:
        s.Brightness.Value = int16_t(c.sldBrightness->value());
        s.Brightness.AllowRed = checkValue(c.chkBrRed);
        s.Brightness.AllowGreen = checkValue(c.chkBrGreen);
        s.Brightness.AllowBlue = checkValue(c.chkBrBlue);
        break;
    case taskid::Sharpen: s.Sharpen.Value = uint8_t(c.sldSharpen->value()); break;
    case taskid::Crop:
        s.Crop.OptionType = uint8_t(checkedIndex(c.optCropSelect) == 0 ? 0 : 1);
        s.Crop.RegionType = uint8_t(std::max(0, c.cmbCrop->currentIndex()));
        break;
    case taskid::Watermark:
        s.Watermark.Style = int16_t(c.cboMergeStyle ? c.cboMergeStyle->currentIndex() : 1);
        s.Watermark.Transparency = int16_t(c.sldWatermarkTransparency->value());
        s.Watermark.AllowTransparent = checkValue(c.chkWatermarkTransparent);
        s.Watermark.Backgroundcolor = int32_t(c.picWatermarkTransparentColor->colour());
        s.Watermark.lastFile = c.watermarkImageTag;
        break;
    case taskid::Text:
        s.Text.AllowFontBold = checkValue(c.chkTextBold);
        s.Text.Text = c.txtDraw->toPlainText();
        s.Text.AllowTransparent = checkValue(c.chkTransparent);
        s.Text.Backgroundcolor = int32_t(c.cmdTextBackground->colour());
        s.Text.fontFamily = int16_t(c.ComboFontFamily ? std::max(0, c.ComboFontFamily->currentIndex()) : 0);
        s.Text.Fontsize = c.comboFontSize && c.comboFontSize->lineEdit() ? boxNumber(c.comboFontSize->lineEdit()) : 12;
        s.Text.TextPosition = int16_t(c.cboPosition ? std::max(0, c.cboPosition->currentIndex()) : 0);
        s.Text.OptTextOrientation = uint8_t(checkedIndex(c.OptTextOrientation) == 0 ? 0 : 1);
        s.Text.FontColor = int32_t(c.cmdTextColor->colour());
        s.Text.Filter = int16_t(c.ComboFilter ? std::max(0, c.ComboFilter->currentIndex()) : 0);
        s.Text.OptTextAlignment = uint8_t(checkedIndex(c.OptTextAlignment));
        s.Text.Angle = int16_t(c.vsbTextAngle->value());
        break;
    case taskid::Canvas:
        s.Canvas.Top = boxNumber(c.txtCanvasCustom[0]);
        s.Canvas.Left = boxNumber(c.txtCanvasCustom[1]);
        s.Canvas.Right = boxNumber(c.txtCanvasCustom[2]);
        s.Canvas.Bottom = boxNumber(c.txtCanvasCustom[3]);
        s.Canvas.BackColor = int32_t(c.picCropBackColor->colour());
        break;
    case taskid::Frame:
        s.Frame.FrameImage = intPresetIndex;
        s.Frame.FrameColor = int32_t(c.picCropBackColor->colour());
        s.Frame.FrameSize = boxNumber(c.txtFrameSize);
        s.Frame.ResizeCanvas = checkValue(c.chkFrameImageResizeCanvas);
        s.Frame.Style = uint8_t(checkedIndex(c.OptFrameStyle) == 0 ? 0 : 1);
        break;
    case taskid::Mask:
        s.Mask.MaskIndex = intPresetIndex;
        s.Mask.AllowTransparent = checkValue(c.chkMaskTransparent);
        s.Mask.Transparency = int16_t(c.sldMask->value());
        break;
    case taskid::Shadow: s.Shadow.ShadowIndex = int16_t(intPresetIndex - 8); break;
    default: break;
    }
}

void TaskEditor::cmdAngle_Click(int Index)
{
    static const int presets[] = {-15, 15, 45, -45};
    if (Index >= 0 && Index < 4)
        c.sbDegrees->setValue(presets[Index]);
}

void TaskEditor::cmdSelectMerge_Click()
{
    strDialogTitle = QStringLiteral("Load Image for Merging");
    strDialogFileName.clear();
    lngDialogFlags = 5;
    strDialogFilter = QStringLiteral("All Image Files|*.bmp;*.jpg;*.jpeg;*.pcx;*.png;*.gif;*.wbm;*.wbmp;*.psd;*.tif;*.tiff"
                                     "|Bitmap Files (*.bmp)|*.bmp|JPEG Files (*.jpg, *.jpeg)|*.jpg;*.jpeg"
                                     "|PCX Files (*.pcx)|*.pcx|PNG Files (*.png)|*.png"
                                     "|GIF Files (*.gif)|*.gif"
                                     "|Wireless Bitmap Files (*.wbm, *.wbmp)|*.wbm;*.wbmp"
                                     "|Adobe Photoshop Files (*.psd)|*.psd"
                                     "|TIFF Files (*.tif, *.tiff)|*.tif;*.tiff");
    fncShowOpenDialog();
    if (!strDialogFileName.isEmpty()) {
        strWatermarkFile = strDialogFileName;
        EditSettings.Watermark.lastFile = strDialogFileName;
    }
    subLoadWatermarkImage(strWatermarkFile);
}

void TaskEditor::subLoadWatermarkImage(const QString& path)
{
    strWatermarkFile = path;
    int32_t w = 0, h = 0;
    const QImage thumb = path.isEmpty() ? QImage()
                                        : LoadPic(path, 2, c.picWatermarkImage->width(), c.picWatermarkImage->height(),
                                                  0xFFFFFF, w, h);
    c.picWatermarkImage->setPixmap(QPixmap::fromImage(thumb));
    c.watermarkImageTag = path;
    c.lblWatermarkResolution->setText(thumb.isNull() ? QString() : QStringLiteral("%1 x %2").arg(w).arg(h));
    markChanged();
}

void TaskEditor::colourPick(ColourSwatch* swatch, bool mark)
{
    const ColorDialogResult r = fncShowColorDialog(m_host.owner(), -1);
    if (r.blnCancelled || r.lngColor < 0)
        return;
    swatch->setColour(uint32_t(r.lngColor));
    if (mark)
        markChanged();
}

void TaskEditor::cmdTextColor_Click() { colourPick(c.cmdTextColor, true); }

// --- task basket commands

int TaskEditor::selectedRow(ListView* list) const
{
    const ListItem* s = list ? list->SelectedItem() : nullptr;
    return s ? s->Index() : 0;
}

void TaskEditor::cmdEditBar_Click(int16_t Index)
{
    if (taskReplayRunning())
        return;
    switch (Index) {
    case 0:
        if (m_basket.count() == 0)
            return;
        m_session->subNewBasket();
        if (hasImage()) {
            m_host.subResize();
            blnPreviewed = false;
        }
        break;
    case 1: {
        strDialogTitle = QStringLiteral("Open task basket");
        strDialogFileName.clear();
        strDialogFilter = kTbfFilter;
        lngDialogFlags = 5;
        fncShowOpenDialog();
        if (strDialogFileName.isEmpty())
            return;
        // The file is read whole before anything changes: a bad file leaves the basket as it was.
        if (!fncOpenTaskBasket(strDialogFileName, m_basket)) {
            MsgBox(QStringLiteral("Error opening task basket!\r\nPlease select a valid task basket file."), vbmsg::vbInformation);
            return;
        }
        if (hasImage()) {
            m_session->subRebuildSnapshot();
            m_host.subResize();
        }
        break;
    }
    case 2: {
        if (m_basket.count() == 0)
            return;
        strDialogTitle = QStringLiteral("Save task basket");
        strDialogFileName.clear();
        strDialogFilter = kTbfFilter;
        lngDialogFlags = 5;
        fncShowSaveDialog();
        if (strDialogFileName.isEmpty())
            return;
        QString path = strDialogFileName;
        if (!fncSaveTaskBasket(path, m_basket))
            MsgBox(QStringLiteral("Error saving task basket!\r\nPlease try again!"), vbmsg::vbInformation);
        break;
    }
    case 3: {
        if (m_basket.count() == 0)
            return;
        const int k = selectedRow(lngEditMode == 0 ? m_controls.lvEdit : m_controls.lvEditPreview);
        if (k < 1)
            return;
        m_basket.removeAt(k);
        if (hasImage()) {
            m_session->subRebuildSnapshot();
            m_host.subResize();
        }
        break;
    }
    default: break;
    }
    c.cmdOriginalImage->setEnabled(m_basket.count() > 0);
}

void TaskEditor::lvEdit_ItemClick(ListItem* item)
{
    if (m_basket.count() == 0 || !item)
        return;
    m_session->subShowUpTo(item->Index());
    m_host.subResize();
}

void TaskEditor::lvEditPreview_ItemClick(ListItem* item)
{
    if (m_basket.count() == 0 || !item)
        return;
    m_session->subShowUpTo(item->Index());
    m_host.subResize();
    f.bTaskChanged = true;
}

void TaskEditor::cmdOriginalImage_Click()
{
    c.cmdOriginalImage->update();
    if (m_basket.count() == 0)
        return;
    const int answer = MsgBox(QStringLiteral("Resetting to original image will erase all editing functions from the batch list!\r\n Do you want to continue?"),
                              vbmsg::vbInformation | vbmsg::vbYesNo);
    if (answer != vbmsg::vbYes)
        return;
    cmdEditBar_Click(0);
    subResetTaskOptions();
}

void TaskEditor::chkCropMouse_Click()
{
    PreviewMouseTools* mt = m_host.mouseTools();
    ImageBox& box = *m_controls.ibMain;
    if (c.chkCropMouse->isChecked()) {
        subResetPreview();
        bCropByMouse = true;
        box.ImgClearSelection();
        if (mt) {
            mt->selection().subClearSelection();
            mt->bRegionPickArmed = true;
            mt->lngRegionStartX = mt->lngRegionStartY = mt->lngRegionEndX = mt->lngRegionEndY = 0;
        }
        if (fncViewIsScaled(box)) {
            f.intSelectionState = 0;
            f.lngMouseMode = 0;
            box.ImgMouseSelectRectangle();
        } else {
            f.intSelectionState = 1;
            f.lngMouseMode = 2;
        }
        f.bTaskChanged = true;
    } else {
        bCropByMouse = false;
        // The mouse tools untick the box when a drag ends; the drag then stays the task's change.
        const bool dragEnded = mt && !mt->bRegionPickArmed;
        if (mt)
            mt->bRegionPickArmed = false;
        if (!dragEnded)
            f.bTaskChanged = false;
    }
}

// --- the option controls

void TaskEditor::resizeBoxChanged(QLineEdit* self, QLineEdit* other, bool& ownFlag, bool& otherFlag, bool width)
{
    if (self->text().isEmpty()) {
        self->setText(QStringLiteral("0"));
        self->setSelection(0, 1);
    }
    // The program's own fills (a reset, entering the edit view) set both boxes; only a user's change
    // carries the ratio over.
    if (c.chkResizeRatio->isChecked() && !otherFlag && !m_inReset) {
        ownFlag = true;
        try {
            const int32_t v = conv::toLong(self->text());
            const int32_t base = width ? lngEditImageWidth : lngEditImageHeight;
            const int32_t otherBase = width ? lngEditImageHeight : lngEditImageWidth;
            other->setText(QString::number(fncRatioOther(v, base, otherBase)));
        } catch (...) {
            // A zero base or a number beyond range leaves the other box as it was.
        }
        ownFlag = false;
    }
    markChanged();
}

void TaskEditor::connectNumericBox(QLineEdit* box, NumericBox rule, const std::function<void(int)>& after)
{
    box->installEventFilter(new KeyFilter(box, [rule](QChar ch) { return fncNumericKeyPasses(rule, ch); }));
    connect(box, &QLineEdit::textChanged, this, [this, box, rule] {
        if (box->text().isEmpty()) {
            box->setText(QString::fromLatin1(numericBoxRule(rule).defaultText));
            box->selectAll();
        }
        markChanged();
    });
    connect(box, &QLineEdit::editingFinished, this, [this, box, rule, after] {
        const int w = hasImage() ? m_controls.ibMain->ImgWidth() : 0;
        const int h = hasImage() ? m_controls.ibMain->ImgHeight() : 0;
        const QString t = fncClampBoxText(rule, box->text(), w, h);
        if (t != box->text())
            box->setText(t);
        if (after)
            after(t.toInt());
    });
}

void TaskEditor::connectHandlers()
{
    auto mark = [this] { markChanged(); };
    auto onToggle = [this](QCheckBox* b, const std::function<void(bool)>& fn) { connect(b, &QCheckBox::toggled, this, fn); };
    auto onOption = [this](const QList<QRadioButton*>& group, const std::function<void(int)>& fn) {
        for (int i = 0; i < group.size(); ++i)
            connect(group[i], &QRadioButton::toggled, this, [fn, i](bool on) {
                if (on)
                    fn(i);
            });
    };

    // These commands replay tasks through the scratch box or change the task basket, so they pass the
    // door of the long operations like the window's own commands.
    using commandgate::guarded;
    connect(c.cmdApply, &QPushButton::clicked, this, guarded([this] { cmdApply_Click(); }));
    connect(c.cmdOK, &QPushButton::clicked, this, guarded([this] { cmdOK_Click(); }));
    connect(c.cmdReset, &QPushButton::clicked, this, guarded([this] { cmdReset_Click(); }));
    connect(c.cmdOriginalImage, &QPushButton::clicked, this, guarded([this] { cmdOriginalImage_Click(); }));
    if (m_controls.eb)
        connect(m_controls.eb, &ExplorerBar::ItemClick, this,
                guarded([this](const QString& key) { eb_ItemClick(kSpecialGroup, key); }));
    if (m_controls.lvEdit)
        connect(m_controls.lvEdit, &ListView::ItemClick, this, guarded([this](ListItem* it) { lvEdit_ItemClick(it); }));
    if (m_controls.lvEditPreview)
        connect(m_controls.lvEditPreview, &ListView::ItemClick, this,
                guarded([this](ListItem* it) { lvEditPreview_ItemClick(it); }));

    // Enter in a box of a panel presses the default button "Preview".
    for (QWidget* panel : {static_cast<QWidget*>(c.picDialog)})
        for (QLineEdit* e : panel->findChildren<QLineEdit*>())
            connect(e, &QLineEdit::returnPressed, this, guarded([this] {
                if (c.cmdApply->isEnabled())
                    cmdApply_Click();
            }));

    for (QCheckBox* b : {c.chkBrRed, c.chkBrGreen, c.chkBrBlue, c.chkConRed, c.chkConGreen, c.chkConBlue,
                         c.chkRotateResample, c.chkResizeRatio, c.chkResizeResample, c.chkFrameImageResizeCanvas,
                         c.chkMaskTransparent})
        connect(b, &QCheckBox::toggled, this, mark);
    onOption(c.optFlip, [this](int) { markChanged(); });
    onOption(c.OptTextAlignment, [this](int) { markChanged(); });
    if (c.ComboFilter)
        connect(c.ComboFilter, &QComboBox::currentIndexChanged, this, mark);
    connect(c.txtDraw, &QPlainTextEdit::textChanged, this, mark);
    connect(c.txtScale, &QLineEdit::textChanged, this, mark);
    if (c.comboFontSize) {
        connect(c.comboFontSize, &QComboBox::currentIndexChanged, this, mark);
        if (QLineEdit* e = c.comboFontSize->lineEdit()) {
            e->installEventFilter(new KeyFilter(e, [](QChar ch) { return fncNumericKeyPasses(NumericBox::FontSize, ch); }));
            connect(e, &QLineEdit::textEdited, this, [this, e] {
                if (e->text().isEmpty()) {
                    e->setText(QStringLiteral("0"));
                    e->selectAll();
                }
                markChanged();
            });
            connect(e, &QLineEdit::editingFinished, this, [e] {
                const QString t = fncClampBoxText(NumericBox::FontSize, e->text());
                if (t != e->text())
                    e->setText(t);
            });
            connect(e, &QLineEdit::returnPressed, this, guarded([this] {
                if (c.cmdApply->isEnabled())
                    cmdApply_Click();
            }));
        }
    }
    connect(c.chkAntiAlias, &QCheckBox::toggled, this, [this] { f.bTaskChanged = true; });

    onOption(c.optResize, [this](int i) {
        c.frameResize->hide();
        c.FrameScale->hide();
        enabling();
        (i == 0 ? c.frameResize : c.FrameScale)->show();
    });
    onOption(c.optCropSelect, [this](int i) {
        c.frameCropFixed->hide();
        c.frameCropMouse->hide();
        enabling();
        EditSettings.Crop.OptionType = uint8_t(i);
        if (i == 0) {
            c.frameCropMouse->show();
        } else {
            c.frameCropFixed->show();
            if (hasImage()) {
                c.txtCropRight->setText(QString::number(m_controls.ibMain->ImgWidth()));
                c.txtCropBot->setText(QString::number(m_controls.ibMain->ImgHeight()));
            }
        }
        showBackColorPane(i == 1 && c.cmbCrop->currentIndex() == 1);
    });
    connect(c.cmbCrop, &QComboBox::currentIndexChanged, this, [this](int i) {
        showBackColorPane(false);
        enabling();
        showBackColorPane(i == 1);
    });
    onOption(c.OptFrameStyle, [this](int i) {
        c.picFrameImage->setVisible(i == 0);
        c.picFrameColor->setVisible(i != 0);
        showBackColorPane(i != 0);
        markChanged();
    });
    onOption(c.OptFrameImage, [this](int i) { intPresetIndex = int16_t(i); markChanged(); });
    onOption(c.OptMask, [this](int i) { intPresetIndex = int16_t(i); markChanged(); });
    onOption(c.OptShadow, [this](int i) { intPresetIndex = int16_t(i + 8); markChanged(); });
    onOption(c.OptTextOrientation, [this](int i) {
        markChanged();
        c.picTextAlignment->setVisible(i == 0);
    });
    if (c.cboPosition)
        connect(c.cboPosition, &QComboBox::currentIndexChanged, this, [this](int i) {
            markChanged();
            if (i < 0)
                return;
            const bool mouse = i == 9;
            c.picTextOrientation->setVisible(!mouse);
            c.picTextAlignment->setVisible(!mouse && checkedIndex(c.OptTextOrientation) == 0);
            c.picTextOrientationCustom->setVisible(mouse);
            showLocationPane(mouse);
        });
    if (c.cboMergeStyle)
        connect(c.cboMergeStyle, &QComboBox::currentIndexChanged, this, [this](int i) {
            bPickLocation = false;
            if (PreviewMouseTools* mt = m_host.mouseTools())
                mt->bLocationPickArmed = false;
            showLocationPane(i == 0);
            // The style shown is the style Confirm records.
            markChanged();
        });
    onToggle(c.chkTransparent, [this](bool on) {
        c.cmdTextBackground->setVisible(!on);
        markChanged();
    });
    onToggle(c.chkWatermarkTransparent, [this](bool on) {
        c.picTransparentOptions->setVisible(on);
        markChanged();
    });
    if (c.ComboFontFamily)
        connect(c.ComboFontFamily, &QComboBox::currentIndexChanged, this, [this] {
            markChanged();
            QFont font = c.txtDraw->font();
            font.setFamily(c.ComboFontFamily->currentText());
            c.txtDraw->setFont(font);
        });
    auto fontStyle = [this](QCheckBox* b, void (QFont::*set)(bool)) {
        connect(b, &QCheckBox::toggled, this, [this, set](bool on) {
            markChanged();
            QFont font = c.txtDraw->font();
            (font.*set)(on);
            c.txtDraw->setFont(font);
        });
    };
    fontStyle(c.chkTextBold, &QFont::setBold);
    fontStyle(c.chkTextItalic, &QFont::setItalic);
    fontStyle(c.chkTextUnderline, &QFont::setUnderline);
    onToggle(c.chkRedEye, [this](bool on) {
        if (PreviewMouseTools* mt = m_host.mouseTools())
            mt->selection().subClearSelection();
        f.lngMouseMode = 0;
        if (on) {
            subResetPreview();
            m_controls.ibMain->ImgClearSelection();
            f.intSelectionState = 0;
            m_controls.ibMain->ImgMouseSelectEllipse();
            enabling();
        }
    });
    onToggle(c.chkCropBackColor, [this](bool on) {
        if (on) {
            f.intSelectionState = 0;
            f.lngMouseMode = 4;
        } else {
            f.lngMouseMode = 0;
        }
    });
    onToggle(c.chkSelectLocation, [this](bool on) {
        bPickLocation = on;
        if (PreviewMouseTools* mt = m_host.mouseTools()) {
            mt->bLocationPickArmed = on;
            mt->lngTaskType = lngTaskType;
        }
    });
    onToggle(c.chkWatermarkTransparentColor, [this](bool on) {
        if (on)
            bPickTransparentColor = true;
    });
    connect(c.chkCropMouse, &QCheckBox::toggled, this, [this] { chkCropMouse_Click(); });

    // Numeric boxes and their spin controls.
    connectNumericBox(c.txtDegrees, NumericBox::Degrees, [this](int v) { setValueQuietlyIfInRange(c.sbDegrees, v); });
    connectNumericBox(c.txtTextAngle, NumericBox::TextAngle, [this](int v) { setValueQuietlyIfInRange(c.vsbTextAngle, v); });
    connectNumericBox(c.txtFrameSize, NumericBox::FrameSize, [this](int v) { setValueQuietlyIfInRange(c.vsFrameSize, v); });
    for (QLineEdit* e : c.txtCanvasCustom)
        connectNumericBox(e, NumericBox::CanvasCustom);
    connectNumericBox(c.txtCropTop, NumericBox::CropTop);
    connectNumericBox(c.txtCropLeft, NumericBox::CropLeft);
    connectNumericBox(c.txtCropRight, NumericBox::CropRight);
    connectNumericBox(c.txtCropBot, NumericBox::CropBottom);
    connect(c.sbDegrees, &QScrollBar::valueChanged, this, [this](int v) {
        c.txtDegrees->setText(QString::number(v));
        enabling();
    });
    connect(c.vsbTextAngle, &QScrollBar::valueChanged, this, [this](int v) {
        c.txtTextAngle->setText(QString::number(v));
        markChanged();
    });
    connect(c.vsFrameSize, &QScrollBar::valueChanged, this, [this](int v) {
        c.txtFrameSize->setText(QString::number(v));
        enabling();
    });
    for (int i = 0; i < c.cmdAngle.size(); ++i)
        connect(c.cmdAngle[i], &QPushButton::clicked, this, [this, i] { cmdAngle_Click(i); });

    // Resize boxes keep the ratio of the image the edit view was entered with.
    for (QLineEdit* e : {c.txtResizeWidth, c.txtResizeHeight})
        e->installEventFilter(new KeyFilter(e, [](QChar ch) { return ch.isDigit() && ch.unicode() < 128; }));
    connect(c.txtResizeWidth, &QLineEdit::textChanged, this,
            [this] { resizeBoxChanged(c.txtResizeWidth, c.txtResizeHeight, bUpdatingHeight, bUpdatingWidth, true); });
    connect(c.txtResizeHeight, &QLineEdit::textChanged, this,
            [this] { resizeBoxChanged(c.txtResizeHeight, c.txtResizeWidth, bUpdatingWidth, bUpdatingHeight, false); });

    // Sliders: the value label follows, a change marks the task.
    auto sliderLabel = [this](QSlider* s, QLabel* l) {
        connect(s, &QSlider::valueChanged, this, [this, l](int v) {
            l->setText(QString::number(v));
            markChanged();
        });
        connect(s, &QSlider::sliderMoved, l, [l](int v) { l->setText(QString::number(v)); });
    };
    sliderLabel(c.sldBlur, c.lblBlur);
    sliderLabel(c.sldSharpen, c.lblSharpen);
    sliderLabel(c.sldContrast, c.lblContrastValue);
    sliderLabel(c.sldBrightness, c.lblBrightessValue);
    sliderLabel(c.sldMask, c.lblMask);
    sliderLabel(c.sldWatermarkTransparency, c.lblWatermarkTransparency);

    // Colour buttons.
    connect(c.picCropBackColor, &ColourSwatch::Click, this, [this] { colourPick(c.picCropBackColor, true); });
    connect(c.picWatermarkTransparentColor, &ColourSwatch::Click, this, [this] {
        // The transparent colour is part of the task: Confirm records the colour the panel shows.
        colourPick(c.picWatermarkTransparentColor, true);
    });
    connect(c.cmdTextBackground, &ColourSwatch::Click, this, [this] { colourPick(c.cmdTextBackground, true); });
    connect(c.cmdTextColor, &ColourSwatch::Click, this, [this] { cmdTextColor_Click(); });
    connect(c.cmdSelectMerge, &QPushButton::clicked, this, [this] { cmdSelectMerge_Click(); });

    // The transparent colour picked from the thumbnail, inside the picture only.
    c.picWatermarkImage->setMouseTracking(true);
    c.picWatermarkImage->installEventFilter(this);
}

bool TaskEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == c.picWatermarkImage && bPickTransparentColor) {
        if (event->type() == QEvent::MouseMove) {
            const QPixmap pm = c.picWatermarkImage->pixmap();
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            // The picture is centred in the thumbnail; only a point on it gives a colour.
            const QPoint origin((c.picWatermarkImage->width() - pm.width()) / 2,
                                (c.picWatermarkImage->height() - pm.height()) / 2);
            const QPoint p = at - origin;
            if (!pm.isNull() && QRect(QPoint(0, 0), pm.size()).contains(p)) {
                c.picWatermarkTransparentColor->setColour(ole::fromQColor(pm.toImage().pixelColor(p)));
                markChanged();
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            bPickTransparentColor = false;
            c.chkWatermarkTransparentColor->setChecked(false);
        }
    }
    return QObject::eventFilter(watched, event);
}
