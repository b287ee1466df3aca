// The task editor: Preview, Confirm and Reset of the chosen task, its options stored and put back, the
// common panel under the task panels and the connections. The task pane and the edit view are in
// TaskEditor_TaskPane.cpp, the task basket commands in TaskEditor_Basket.cpp, each task's panel in its
// unit (TaskUnitTable).
#include "mainwindow/taskeditor/TaskEditor.h"
#include "core/LongOperation.h"
#include "foundation/dialogs/CommonDialogs.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/mousetools/PreviewMouseTools.h"
#include "mainwindow/taskeditor/TaskUnitTable.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/imagebox/control/ImageCore.h"
#include "platform/listview/ListView.h"
#include "tasks/record/TaskValues.h"
#include "tasks/selection/SelectionOutline.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

TaskEditorHost::~TaskEditorHost() = default;

TaskEditor::TaskEditor(const TaskEditorControls& controls, WindowFlags& flags, TaskEditorHost& host, QObject* parent)
    : QObject(parent), m_controls(controls), f(flags), m_host(host), m_ownScratch(std::make_unique<ImageCore>())
{
    static_cast<TaskPanelBoxes&>(c) = controls;
    m_units = std::make_unique<TaskUnitTable>(*this, c);
    m_units->buildTaskPanels();
    // The pane is as wide as its widest panel (the text panel) with the pane's scroll bar beside it.
    if (controls.eb)
        controls.eb->resize(std::max(controls.eb->width(), 280), controls.eb->height());
    m_session = std::make_unique<TaskEditorSession>(m_basket, *controls.ibMain, *m_ownScratch);
    if (controls.lvEdit)
        m_bindings.push_back(std::make_unique<TaskListBinding>(m_basket, *controls.lvEdit, TaskListBinding::Display));
    if (controls.lvEditPreview)
        m_bindings.push_back(
            std::make_unique<TaskListBinding>(m_basket, *controls.lvEditPreview, TaskListBinding::Display));
    if (controls.lvEditBatch)
        m_bindings.push_back(
            std::make_unique<TaskListBinding>(m_basket, *controls.lvEditBatch, TaskListBinding::Master));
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

// --- Preview and Confirm

void TaskEditor::clampTaskBoxes()
{
    if (TaskUnit* u = m_units->unit(lngTaskType))
        u->clampBoxes();
}

// What the chosen task's panel shows, with the back colour of the common panel.
TaskPanelValues TaskEditor::readTaskPanel() const
{
    TaskPanelValues v;
    v.backColor = c.picCropBackColor->colour();
    if (const TaskUnit* u = m_units->unit(lngTaskType))
        u->readValues(v);
    return v;
}

void TaskEditor::cmdApply_Click()
{
    if (!f.bTaskChanged)
        return;
    clampTaskBoxes();
    TaskPanelValues v = readTaskPanel();
    v.presetIndex = intPresetIndex;
    if (m_controls.outline)
        v.selection = m_controls.outline->SelectionRect;
    PreviewMouseTools* mt = m_host.mouseTools();
    if (mt) {
        v.DragPoints = mt->DragPoints;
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
    // Preview ran since the task was chosen. The watermark's colour picked from its thumbnail does not
    // mark the task changed, so its colour is compared with the one the last Preview recorded (p5).
    const bool pickedColourDiffers =
        lngTaskType == 9 && m_previewed
        && m_lastPreview.params[4] != QString::number(readTaskPanel().watermarkTransparentColor);
    if (f.bTaskChanged || !m_previewed || pickedColourDiffers) {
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
    // The chosen task's panel from the stored options; the unit says whether that counts as a change.
    TaskUnit* u = m_units->unit(lngTaskType);
    const bool mark = u && u->resetOptions(EditSettings);
    if (mark)
        markChanged();
}

void TaskEditor::subStoreTaskOptions()
{
    if (TaskUnit* u = m_units->unit(lngTaskType))
        u->storeOptions(EditSettings);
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

// --- the common panel's panes

void TaskEditor::picCropBackColor_Click() { colourPick(c.picCropBackColor, true); }

// Checked: the colour under the mouse on the preview becomes the back colour until the button is up.
void TaskEditor::chkCropBackColor_Click()
{
    if (c.chkCropBackColor->isChecked()) {
        f.intSelectionState = 0;
        f.lngMouseMode = 4;
    } else {
        f.lngMouseMode = 0;
    }
}

void TaskEditor::chkSelectLocation_Click()
{
    const bool on = c.chkSelectLocation->isChecked();
    bPickLocation = on;
    if (PreviewMouseTools* mt = m_host.mouseTools()) {
        mt->bLocationPickArmed = on;
        mt->lngTaskType = lngTaskType;
    }
}

void TaskEditor::connectHandlers()
{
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
    for (ListView* list : {m_controls.lvEdit, m_controls.lvEditPreview}) {
        if (!list)
            continue;
        list->setDragEnabled(true);
        list->setDropEnabled(true);
        connect(list, &ListView::OLEStartDrag, this, [this, list] { lvEdit_OLEStartDrag(list); });
        connect(list, &ListView::OLEDragDrop, this,
                guarded([this, list](QPoint pos) { lvEdit_OLEDragDrop(list, pos); }));
    }

    // Enter in a box of a panel presses the default button "Preview".
    for (QLineEdit* e : c.picDialog->findChildren<QLineEdit*>())
        connect(e, &QLineEdit::returnPressed, this, guarded([this] {
                    if (c.cmdApply->isEnabled())
                        cmdApply_Click();
                }));

    connect(c.picCropBackColor, &ColourSwatch::Click, this, &TaskEditor::picCropBackColor_Click);
    connect(c.chkCropBackColor, &QCheckBox::toggled, this, &TaskEditor::chkCropBackColor_Click);
    connect(c.chkSelectLocation, &QCheckBox::toggled, this, &TaskEditor::chkSelectLocation_Click);
    m_units->connectHandlers();
}
