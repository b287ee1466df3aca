/*
 * Lets the user choose between a numbered frame picture and a plain coloured frame of a given
 * size, showing only the controls of the chosen style. The picture's index is kept in
 * ed.intPresetIndex, not read from the buttons, so resetOptions must set it before storeOptions
 * can save it. The size lives in a text box and a spin control that are kept in step, and the
 * colour in the back colour control that other tasks use too.
 */
#include "mainwindow/taskeditor/FrameTask.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/taskeditor/PanelBuilder.h"
#include "mainwindow/taskeditor/TaskEditor.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollBar>

using namespace panelbuild;

void FrameTask::buildPanel()
{
    QWidget* p = c.picFrame;
    auto* g = grid(p);
    g->addWidget(label(QStringLiteral("Select a frame style"), p), 0, 0, 1, 2);
    c.OptFrameStyle = options("OptFrameStyle", {QStringLiteral("Image"), QStringLiteral("Color")}, p);
    g->addWidget(c.OptFrameStyle[0], 1, 0);
    g->addWidget(c.OptFrameStyle[1], 1, 1);
    c.picFrameImage = pane("picFrameImage", p);
    auto* ig = grid(c.picFrameImage);
    QStringList frames;
    // Captions count from 1 but indexes from 0, so "Frame 1" is picture 0.
    for (int i = 0; i < 8; ++i)
        frames << QStringLiteral("Frame %1").arg(i + 1);
    c.OptFrameImage = options("OptFrameImage", frames, c.picFrameImage);
    // Fills two columns row by row: index 5 lands in row 2, column 1. The eight buttons take rows
    // 0 to 3, which leaves row 4 for the tick box.
    for (int i = 0; i < 8; ++i)
        ig->addWidget(c.OptFrameImage[i], i / 2, i % 2);
    c.chkFrameImageResizeCanvas =
        check("chkFrameImageResizeCanvas", QStringLiteral("Use canvas space"), c.picFrameImage);
    ig->addWidget(c.chkFrameImageResizeCanvas, 4, 0, 1, 2);
    g->addWidget(c.picFrameImage, 2, 0, 1, 2);
    c.picFrameColor = pane("picFrameColor", p);
    auto* fh = row(c.picFrameColor);
    fh->addWidget(label(QStringLiteral("Frame Size"), c.picFrameColor));
    // Three characters are enough for the spin control's top value of 360.
    c.txtFrameSize = box("txtFrameSize", c.picFrameColor, QStringLiteral("0"), 3);
    c.vsFrameSize = spin("vsFrameSize", c.picFrameColor, 0, 360);
    fh->addWidget(c.txtFrameSize);
    fh->addWidget(c.vsFrameSize);
    fh->addStretch();
    g->addWidget(c.picFrameColor, 3, 0, 1, 2);
    c.picFrameColor->hide();
}

void FrameTask::connectHandlers()
{
    connect(c.chkFrameImageResizeCanvas, &QCheckBox::toggled, this, &FrameTask::chkFrameImageResizeCanvas_Click);
    connectOptions(c.OptFrameStyle, &FrameTask::OptFrameStyle_Click);
    connectOptions(c.OptFrameImage, &FrameTask::OptFrameImage_Click);
    connectNumericBox(c.txtFrameSize, &FrameTask::txtFrameSize_KeyPress, &FrameTask::txtFrameSize_Change,
                      &FrameTask::txtFrameSize_LostFocus);
    connect(c.vsFrameSize, &QScrollBar::valueChanged, this, &FrameTask::vsFrameSize_Change);
}

// "Image" shows the frame pictures, "Color" the size box and the back colour as the frame's colour.
void FrameTask::OptFrameStyle_Click(int Index)
{
    c.picFrameImage->setVisible(Index == 0);
    c.picFrameColor->setVisible(Index != 0);
    showBackColorPane(Index != 0);
    markChanged();
}

void FrameTask::OptFrameImage_Click(int Index)
{
    // The mask task writes this same field, so it holds a frame index only while this task is the
    // one being edited.
    ed.intPresetIndex = int16_t(Index);
    markChanged();
}

void FrameTask::chkFrameImageResizeCanvas_Click() { markChanged(); }

bool FrameTask::txtFrameSize_KeyPress(QChar KeyAscii) const
{
    return fncNumericKeyPasses(NumericBox::FrameSize, KeyAscii);
}

void FrameTask::txtFrameSize_Change() { numericBoxChange(c.txtFrameSize, NumericBox::FrameSize); }

void FrameTask::txtFrameSize_LostFocus()
{
    // The text is clamped first, and the spin control then follows quietly, so that its change
    // handler does not write the text again.
    setValueQuietlyIfInRange(c.vsFrameSize, clampBox(c.txtFrameSize, NumericBox::FrameSize).toInt());
}

void FrameTask::vsFrameSize_Change()
{
    // Setting the text also runs txtFrameSize_Change when the text differs, so a spin step takes
    // the same path as typing.
    c.txtFrameSize->setText(QString::number(c.vsFrameSize->value()));
    enabling();
}

bool FrameTask::resetOptions(const EditSettingsRecord& s)
{
    checkIndex(c.OptFrameStyle, s.Frame.Style);
    checkIndex(c.OptFrameImage, s.Frame.FrameImage);
    // Set directly, so the index is right even if checkIndex caused no click, as when the button
    // was already checked.
    ed.intPresetIndex = s.Frame.FrameImage;
    c.txtFrameSize->setText(QString::number(s.Frame.FrameSize));
    setValueQuietlyIfInRange(c.vsFrameSize, s.Frame.FrameSize);
    c.chkFrameImageResizeCanvas->setChecked(s.Frame.ResizeCanvas != 0);
    // The cast and its reverse in storeOptions keep the same 32 bits, so a colour survives the
    // round trip even where the signed field reads as negative.
    c.picCropBackColor->setColour(uint32_t(s.Frame.FrameColor));
    c.picFrameImage->hide();
    c.picFrameColor->hide();
    // A Style other than 1 falls back to the pictures. Pane and colour pane are set together, so
    // they cannot disagree.
    if (s.Frame.Style == 1) {
        c.picFrameColor->show();
        showBackColorPane(true);
    } else {
        c.picFrameImage->show();
        showBackColorPane(false);
    }
    return true;
}

void FrameTask::storeOptions(EditSettingsRecord& s) const
{
    s.Frame.FrameImage = ed.intPresetIndex;
    // The colour and size are saved for the picture style as well, so they are still there when
    // the user goes back to a coloured frame.
    s.Frame.FrameColor = int32_t(c.picCropBackColor->colour());
    s.Frame.FrameSize = boxNumber(c.txtFrameSize);
    s.Frame.ResizeCanvas = checkValue(c.chkFrameImageResizeCanvas);
    s.Frame.Style = uint8_t(checkedIndex(c.OptFrameStyle) == 0 ? 0 : 1);
}

void FrameTask::clampBoxes() { clampBox(c.txtFrameSize, NumericBox::FrameSize); }

void FrameTask::readValues(TaskPanelValues& v) const
{
    v.frameStyle = checkedIndex(c.OptFrameStyle);
    v.frameResizeCanvas = c.chkFrameImageResizeCanvas->isChecked();
    v.frameSize = c.txtFrameSize->text();
}
