/*
 * Sets a new image size, either as width and height or as a percentage. Edits in the boxes and
 * check boxes mark the task changed, and a width or height edit may first rewrite the opposite box
 * to hold the proportions. That coupling relies on two flags kept in the editor, which stop the
 * boxes from answering each other. A reset fills the panel, readValues hands the shown values to a
 * Preview, and storeOptions keeps the choices after a Confirm.
 */
#include "mainwindow/taskeditor/ResizeTask.h"
#include "core/Conversions.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/taskeditor/PanelBuilder.h"
#include "mainwindow/taskeditor/TaskEditor.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>

using namespace panelbuild;

void ResizeTask::buildPanel()
{
    QWidget* p = c.picResize;
    auto* g = grid(p);
    c.optResize = options("optResize", {QStringLiteral("Resize"), QStringLiteral("Scale")}, p);
    g->addWidget(c.optResize[0], 0, 0);
    g->addWidget(c.optResize[1], 0, 1);
    c.frameResize = pane("frameResize", p);
    auto* fg = grid(c.frameResize);
    c.txtResizeWidth = box("txtResizeWidth", c.frameResize, {});
    c.txtResizeHeight = box("txtResizeHeight", c.frameResize, {});
    fg->addWidget(label(QStringLiteral("Width"), c.frameResize), 0, 0);
    fg->addWidget(c.txtResizeWidth, 0, 1);
    fg->addWidget(label(QStringLiteral("Height"), c.frameResize), 1, 0);
    fg->addWidget(c.txtResizeHeight, 1, 1);
    c.chkResizeRatio = check("chkResizeRatio", QStringLiteral("Retain Ratio"), c.frameResize);
    fg->addWidget(c.chkResizeRatio, 2, 0, 1, 2);
    g->addWidget(c.frameResize, 1, 0, 1, 2);
    c.FrameScale = pane("FrameScale", p);
    auto* sg = grid(c.FrameScale);
    c.txtScale = box("txtScale", c.FrameScale, QStringLiteral("100"));
    sg->addWidget(label(QStringLiteral("Enter percentage"), c.FrameScale), 0, 0);
    sg->addWidget(c.txtScale, 0, 1);
    g->addWidget(c.FrameScale, 2, 0, 1, 2);
    c.FrameScale->hide();
    c.chkResizeResample = check("chkResizeResample", QStringLiteral("Resample"), p);
    g->addWidget(c.chkResizeResample, 3, 0, 1, 2);
}

void ResizeTask::connectHandlers()
{
    connect(c.chkResizeRatio, &QCheckBox::toggled, this, &ResizeTask::chkResizeRatio_Click);
    connect(c.chkResizeResample, &QCheckBox::toggled, this, &ResizeTask::chkResizeResample_Click);
    connect(c.txtScale, &QLineEdit::textChanged, this, &ResizeTask::txtScale_Change);
    connectOptions(c.optResize, &ResizeTask::optResize_Click);
    filterKeys(c.txtResizeWidth, &ResizeTask::txtResizeWidth_KeyPress);
    filterKeys(c.txtResizeHeight, &ResizeTask::txtResizeHeight_KeyPress);
    connect(c.txtResizeWidth, &QLineEdit::textChanged, this, &ResizeTask::txtResizeWidth_Change);
    connect(c.txtResizeHeight, &QLineEdit::textChanged, this, &ResizeTask::txtResizeHeight_Change);
}

void ResizeTask::optResize_Click(int Index)
{
    // Both panes go before one comes back, so they never show together: Index 0 brings up width
    // and height, any other index the percentage.
    c.frameResize->hide();
    c.FrameScale->hide();
    enabling();
    (Index == 0 ? c.frameResize : c.FrameScale)->show();
}

// The limit of 128 is needed because isDigit also accepts digits of other scripts; only 0 to 9
// pass, so a sign or decimal point does not.
bool ResizeTask::txtResizeWidth_KeyPress(QChar KeyAscii) { return KeyAscii.isDigit() && KeyAscii.unicode() < 128; }
bool ResizeTask::txtResizeHeight_KeyPress(QChar KeyAscii) { return txtResizeWidth_KeyPress(KeyAscii); }

// The boxes keep the ratio of the image the edit view was entered with.
void ResizeTask::txtResizeWidth_Change()
{
    // The flags go in crosswise: this edit raises bUpdatingHeight while it writes the height box,
    // and the height handler receives that same flag as otherFlag and so does not write back.
    resizeBoxChanged(c.txtResizeWidth, c.txtResizeHeight, ed.bUpdatingHeight, ed.bUpdatingWidth, true);
}

void ResizeTask::txtResizeHeight_Change()
{
    resizeBoxChanged(c.txtResizeHeight, c.txtResizeWidth, ed.bUpdatingWidth, ed.bUpdatingHeight, false);
}

void ResizeTask::resizeBoxChanged(QLineEdit* self, QLineEdit* other, bool& ownFlag, bool& otherFlag, bool width)
{
    // An emptied box gets a 0, selected so that the next typed digit replaces it. setText runs
    // this handler again from inside, before the selection is made.
    if (self->text().isEmpty()) {
        self->setText(QStringLiteral("0"));
        self->setSelection(0, 1);
    }
    // The program's own fills (a reset, entering the edit view) set both boxes; only a user's change
    // carries the ratio over.
    if (c.chkResizeRatio->isChecked() && !otherFlag && !inReset()) {
        // Raised before setText, which runs the other box's handler at once. With an entered image
        // of 800 by 600, typing width 400 uses base 800 and otherBase 600 and puts 300 in the
        // height box.
        ownFlag = true;
        try {
            const int32_t v = conv::toLong(self->text());
            const int32_t base = width ? ed.lngEditImageWidth : ed.lngEditImageHeight;
            const int32_t otherBase = width ? ed.lngEditImageHeight : ed.lngEditImageWidth;
            other->setText(QString::number(fncRatioOther(v, base, otherBase)));
        } catch (...) {
            // A zero base or a number beyond range leaves the other box as it was.
        }
        // Reached after a failure too, since the catch lets nothing out; a flag left up would keep
        // the other box from carrying its ratio over.
        ownFlag = false;
    }
    markChanged();
}

void ResizeTask::txtScale_Change() { markChanged(); }
void ResizeTask::chkResizeRatio_Click() { markChanged(); }
void ResizeTask::chkResizeResample_Click() { markChanged(); }

bool ResizeTask::resetOptions(const EditSettingsRecord& s)
{
    // Width and height come from the image because storeOptions does not save them.
    c.txtResizeWidth->setText(QString::number(imageWidth()));
    c.txtResizeHeight->setText(QString::number(imageHeight()));
    c.txtScale->setText(QString::number(s.Resize.percentage));
    checkIndex(c.optResize, s.Resize.OptionType);
    c.chkResizeRatio->setChecked(s.Resize.RetainRatio != 0);
    c.chkResizeResample->setChecked(s.Resize.Resample != 0);
    // Only the percentage option with a value other than 100 counts as a change.
    return s.Resize.OptionType == 1 && c.txtScale->text() != QLatin1String("100");
}

void ResizeTask::storeOptions(EditSettingsRecord& s) const
{
    s.Resize.percentage = boxNumber(c.txtScale);
    s.Resize.OptionType = uint8_t(checkedIndex(c.optResize) == 0 ? 0 : 1);
    s.Resize.RetainRatio = checkValue(c.chkResizeRatio);
    s.Resize.Resample = checkValue(c.chkResizeResample);
}

void ResizeTask::readValues(TaskPanelValues& v) const
{
    v.resizeOption = checkedIndex(c.optResize);
    v.resizeWidth = c.txtResizeWidth->text();
    v.resizeHeight = c.txtResizeHeight->text();
    v.resizeRatio = c.chkResizeRatio->isChecked();
    v.scale = c.txtScale->text();
}
