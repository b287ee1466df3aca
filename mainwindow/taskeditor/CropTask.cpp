/*
 * Takes a crop region either from a drag on the preview or from four typed edges, with one pane
 * for each way and at most one of them shown. The option buttons choose the pane, and the mouse
 * pane's tick box arms the mouse tools and the image box for the drag. Typed edges pass a key
 * filter, a change handler and a clamp on leaving the box. The way and the shape go to and from
 * the settings record, but the edges do not: each reset starts them at the whole image.
 */
#include "mainwindow/taskeditor/CropTask.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/mousetools/PreviewMouseTools.h"
#include "mainwindow/taskeditor/PanelBuilder.h"
#include "mainwindow/taskeditor/TaskEditor.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "platform/imagebox/box/ImageBox.h"
#include "tasks/editor/TaskPreview.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

using namespace panelbuild;

void CropTask::buildPanel()
{
    QWidget* p = c.picCrop;
    auto* g = grid(p);
    // The order matters: the button's index is what gets stored as Crop.OptionType, 0 for the
    // mouse and 1 for typed edges.
    c.optCropSelect = options("optCropSelect", {QStringLiteral("Mouse "), QStringLiteral("Key-in")}, p);
    g->addWidget(c.optCropSelect[0], 0, 0);
    g->addWidget(c.optCropSelect[1], 0, 1);
    c.frameCropFixed = pane("frameCropFixed", p);
    auto* fg = grid(c.frameCropFixed);
    c.txtCropLeft = box("txtCropLeft", c.frameCropFixed, QStringLiteral("0"));
    c.txtCropTop = box("txtCropTop", c.frameCropFixed, QStringLiteral("0"));
    c.txtCropRight = box("txtCropRight", c.frameCropFixed, QStringLiteral("0"));
    c.txtCropBot = box("txtCropBot", c.frameCropFixed, QStringLiteral("0"));
    fg->addWidget(label(QStringLiteral("Left"), c.frameCropFixed), 0, 0);
    fg->addWidget(c.txtCropLeft, 0, 1);
    fg->addWidget(label(QStringLiteral("Top"), c.frameCropFixed), 0, 2);
    fg->addWidget(c.txtCropTop, 0, 3);
    fg->addWidget(label(QStringLiteral("Right"), c.frameCropFixed), 1, 0);
    fg->addWidget(c.txtCropRight, 1, 1);
    fg->addWidget(label(QStringLiteral("Bottom"), c.frameCropFixed), 1, 2);
    fg->addWidget(c.txtCropBot, 1, 3);
    fg->addWidget(label(QStringLiteral("Select type"), c.frameCropFixed), 2, 0, 1, 2);
    c.cmbCrop = named(new QComboBox(c.frameCropFixed), "cmbCrop");
    // The item's index is stored as Crop.RegionType, so the order of these two must stay: 0 is the
    // rectangle, 1 the ellipse.
    c.cmbCrop->addItems({QStringLiteral("Rectangle"), QStringLiteral("Ellipse")});
    fg->addWidget(c.cmbCrop, 2, 2, 1, 2);
    g->addWidget(c.frameCropFixed, 1, 0, 1, 2);
    c.frameCropMouse = pane("frameCropMouse", p);
    auto* mg = grid(c.frameCropMouse);
    c.chkCropMouse = check("chkCropMouse", QStringLiteral("Select region"), c.frameCropMouse);
    mg->addWidget(
        label(QStringLiteral("Click the button below and select the crop region from the image."), c.frameCropMouse), 0,
        0, 1, 2);
    mg->addWidget(c.chkCropMouse, 1, 0, 1, 2);
    mg->addWidget(label(QStringLiteral("Starting:"), c.frameCropMouse), 2, 0);
    c.lblSelectRegionStart = label({}, c.frameCropMouse, "lblSelectRegionStart");
    mg->addWidget(c.lblSelectRegionStart, 2, 1);
    mg->addWidget(label(QStringLiteral("Ending:"), c.frameCropMouse), 3, 0);
    c.lblSelectRegionEnd = label({}, c.frameCropMouse, "lblSelectRegionEnd");
    mg->addWidget(c.lblSelectRegionEnd, 3, 1);
    g->addWidget(c.frameCropMouse, 2, 0, 1, 2);
    // Both panes start hidden; resetOptions or optCropSelect_Click later shows the one that fits
    // the chosen way.
    c.frameCropFixed->hide();
    c.frameCropMouse->hide();
}

void CropTask::connectHandlers()
{
    connectOptions(c.optCropSelect, &CropTask::optCropSelect_Click);
    connect(c.cmbCrop, &QComboBox::currentIndexChanged, this, &CropTask::cmbCrop_Click);
    connect(c.chkCropMouse, &QCheckBox::toggled, this, &CropTask::chkCropMouse_Click);
    connectNumericBox(c.txtCropTop, &CropTask::txtCropTop_KeyPress, &CropTask::txtCropTop_Change,
                      &CropTask::txtCropTop_LostFocus);
    connectNumericBox(c.txtCropLeft, &CropTask::txtCropLeft_KeyPress, &CropTask::txtCropLeft_Change,
                      &CropTask::txtCropLeft_LostFocus);
    connectNumericBox(c.txtCropRight, &CropTask::txtCropRight_KeyPress, &CropTask::txtCropRight_Change,
                      &CropTask::txtCropRight_LostFocus);
    connectNumericBox(c.txtCropBot, &CropTask::txtCropBot_KeyPress, &CropTask::txtCropBot_Change,
                      &CropTask::txtCropBot_LostFocus);
}

void CropTask::optCropSelect_Click(int Index)
{
    c.frameCropFixed->hide();
    c.frameCropMouse->hide();
    enabling();
    // The choice goes straight into the live settings here, without waiting for storeOptions.
    EditSettings.Crop.OptionType = uint8_t(Index);
    if (Index == 0) {
        c.frameCropMouse->show();
    } else {
        c.frameCropFixed->show();
        // Switching to typed edges proposes the far corner of the image, so 800 by 600 pixels
        // gives Right 800 and Bottom 600. Left and Top keep what they hold. With no image, all
        // four boxes stay as they are.
        if (hasImage()) {
            c.txtCropRight->setText(QString::number(ibMain().ImgWidth()));
            c.txtCropBot->setText(QString::number(ibMain().ImgHeight()));
        }
    }
    // Only a typed ellipse needs the back colour here, so both conditions must hold.
    showBackColorPane(Index == 1 && c.cmbCrop->currentIndex() == 1);
}

// The ellipse's outside takes the back colour.
void CropTask::cmbCrop_Click()
{
    showBackColorPane(false);
    enabling();
    showBackColorPane(c.cmbCrop->currentIndex() == 1);
}

// Ticking arms a region pick and unticking ends it. The mouse tools may be absent, so each use of
// mt is guarded, while the image box is used in either case.
void CropTask::chkCropMouse_Click()
{
    PreviewMouseTools* mt = mouseTools();
    ImageBox& box = ibMain();
    if (c.chkCropMouse->isChecked()) {
        subResetPreview();
        ed.bCropByMouse = true;
        // Both the image box's selection and the mouse tools' own one are cleared, along with the
        // old start and end points, so that a new drag does not begin with remains of the last.
        box.ImgClearSelection();
        if (mt) {
            mt->selection().subClearSelection();
            mt->bRegionPickArmed = true;
            mt->lngRegionStartX = mt->lngRegionStartY = mt->lngRegionEndX = mt->lngRegionEndY = 0;
            mt->DragPoints = {};
        }
        // A scaled view hands the drag to the image box's own rectangle selection, with state and
        // mode at 0. Otherwise state 1 and mode 2 are set and the image box is not asked to
        // select.
        if (fncViewIsScaled(box)) {
            intSelectionState() = 0;
            lngMouseMode() = 0;
            box.ImgMouseSelectRectangle();
        } else {
            intSelectionState() = 1;
            lngMouseMode() = 2;
        }
        setTaskChanged(true);
    } else {
        ed.bCropByMouse = false;
        // The mouse tools untick the box when a drag ends; the drag then stays the task's change.
        const bool dragEnded = mt && !mt->bRegionPickArmed;
        // dragEnded had to be read before this, because afterwards the flag is false in both
        // cases.
        if (mt)
            mt->bRegionPickArmed = false;
        // Unticking by hand while still armed means no region was picked, so the change mark is
        // taken back. Without mouse tools dragEnded is false and the mark is taken back too.
        if (!dragEnded)
            setTaskChanged(false);
    }
}

// The four boxes share the same helpers; the NumericBox value tells them which edge is meant, so
// it must match the box that is passed or connected.
bool CropTask::txtCropTop_KeyPress(QChar KeyAscii) const { return fncNumericKeyPasses(NumericBox::CropTop, KeyAscii); }
bool CropTask::txtCropLeft_KeyPress(QChar KeyAscii) const
{
    return fncNumericKeyPasses(NumericBox::CropLeft, KeyAscii);
}
bool CropTask::txtCropRight_KeyPress(QChar KeyAscii) const
{
    return fncNumericKeyPasses(NumericBox::CropRight, KeyAscii);
}
bool CropTask::txtCropBot_KeyPress(QChar KeyAscii) const
{
    return fncNumericKeyPasses(NumericBox::CropBottom, KeyAscii);
}
void CropTask::txtCropTop_Change() { numericBoxChange(c.txtCropTop, NumericBox::CropTop); }
void CropTask::txtCropLeft_Change() { numericBoxChange(c.txtCropLeft, NumericBox::CropLeft); }
void CropTask::txtCropRight_Change() { numericBoxChange(c.txtCropRight, NumericBox::CropRight); }
void CropTask::txtCropBot_Change() { numericBoxChange(c.txtCropBot, NumericBox::CropBottom); }
void CropTask::txtCropTop_LostFocus() { clampBox(c.txtCropTop, NumericBox::CropTop); }
void CropTask::txtCropLeft_LostFocus() { clampBox(c.txtCropLeft, NumericBox::CropLeft); }
void CropTask::txtCropRight_LostFocus() { clampBox(c.txtCropRight, NumericBox::CropRight); }
void CropTask::txtCropBot_LostFocus() { clampBox(c.txtCropBot, NumericBox::CropBottom); }

bool CropTask::resetOptions(const EditSettingsRecord& s)
{
    const int w = imageWidth();
    const int h = imageHeight();
    // The record's edges are not used, since they belong to a particular image; the boxes start at
    // the full size of the present one.
    c.txtCropTop->setText(QStringLiteral("0"));
    c.txtCropLeft->setText(QStringLiteral("0"));
    c.txtCropRight->setText(QString::number(w));
    c.txtCropBot->setText(QString::number(h));
    checkIndex(c.optCropSelect, s.Crop.OptionType);
    c.frameCropFixed->hide();
    c.frameCropMouse->hide();
    // The pane is chosen here directly, so the result does not depend on whether checkIndex set
    // off optCropSelect_Click. An OptionType other than 1 shows the mouse pane.
    if (s.Crop.OptionType == 1) {
        c.frameCropFixed->show();
        c.txtCropRight->setText(QString::number(w));
        c.txtCropBot->setText(QString::number(h));
    } else {
        c.frameCropMouse->show();
    }
    // Keeps an out-of-range stored type on a real item: 7 becomes 1, the ellipse.
    c.cmbCrop->setCurrentIndex(std::clamp<int>(s.Crop.RegionType, 0, 1));
    // Must follow setCurrentIndex: a changed index runs cmbCrop_Click, which shows the colour pane
    // for an ellipse without looking at the mouse or typed choice.
    showBackColorPane(c.cmbCrop->currentIndex() == 1 && s.Crop.OptionType == 1);
    return true;
}

void CropTask::storeOptions(EditSettingsRecord& s) const
{
    // Whatever checkedIndex returns other than 0 is stored as 1, typed edges.
    s.Crop.OptionType = uint8_t(checkedIndex(c.optCropSelect) == 0 ? 0 : 1);
    // An empty selection in a combo box is -1, which the cast alone would turn into 255; max makes
    // it 0, the rectangle.
    s.Crop.RegionType = uint8_t(std::max(0, c.cmbCrop->currentIndex()));
}

// Bounds all four edges at once, including a box that still has the focus and so has not had its
// LostFocus handler run.
void CropTask::clampBoxes()
{
    clampBox(c.txtCropLeft, NumericBox::CropLeft);
    clampBox(c.txtCropTop, NumericBox::CropTop);
    clampBox(c.txtCropRight, NumericBox::CropRight);
    clampBox(c.txtCropBot, NumericBox::CropBottom);
}

void CropTask::readValues(TaskPanelValues& v) const
{
    v.cropSelect = checkedIndex(c.optCropSelect);
    v.cropShape = c.cmbCrop->currentIndex();
    // The edges go out as text, exactly as the boxes show it, so anything typed since the last
    // clamp is passed on unbounded.
    v.cropLeft = c.txtCropLeft->text();
    v.cropTop = c.txtCropTop->text();
    v.cropRight = c.txtCropRight->text();
    v.cropBottom = c.txtCropBot->text();
}
