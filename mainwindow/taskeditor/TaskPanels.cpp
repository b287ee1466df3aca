/*
 * Provides the colour button, two helpers for radio groups and the layout that holds the task
 * panels together. buildCommonPanel creates the back-colour and position panes and arranges them
 * with four buttons that must already exist. stackTaskPanels then puts the task panels above that
 * common panel in picDialog. Both work on the same TaskPanelControls, whose pointers the rest of
 * the editor uses to reach the controls.
 */
#include "mainwindow/taskeditor/TaskPanels.h"
#include "core/OleColor.h"
#include "mainwindow/taskeditor/PanelBuilder.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

ColourSwatch::ColourSwatch(const QString& name, QWidget* parent) : QLabel(parent)
{
    setObjectName(name);
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    setFixedSize(40, 20);
    setCursor(Qt::PointingHandCursor);
    setColour(0xFFFFFF);
}

// The palette is the only store of the colour, so what is read here is what is painted. In
// 0x00BBGGRR order, 0x0000FF is red.
uint32_t ColourSwatch::colour() const { return ole::fromQColor(palette().color(QPalette::Window)); }

void ColourSwatch::setColour(uint32_t oleColour)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ole::toQColor(oleColour));
    setPalette(pal);
}

void ColourSwatch::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the swatch cancels the click, as with an ordinary button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT Click();
}

using namespace panelbuild;

// A result of 0 can also mean an empty group or no checked button, so it does not prove that the
// first button is checked.
int checkedIndex(const QList<QRadioButton*>& group)
{
    for (int i = 0; i < group.size(); ++i)
        if (group[i]->isChecked())
            return i;
    return 0;
}

// An index outside the group is ignored: 7 for a group of 4 leaves the present choice standing.
void checkIndex(const QList<QRadioButton*>& group, int index)
{
    if (index >= 0 && index < group.size())
        group[index]->setChecked(true);
}

// The shared back-colour and position panes above the four buttons.
void buildCommonPanel(TaskPanelControls& c)
{
    QWidget* p = c.picEditPanel;
    c.FrameBackColor = pane("FrameBackColor", p);
    auto* bh = row(c.FrameBackColor);
    bh->addWidget(label(QStringLiteral("Back Color"), c.FrameBackColor));
    c.picCropBackColor = new ColourSwatch(QStringLiteral("picCropBackColor"), c.FrameBackColor);
    c.chkCropBackColor = check("chkCropBackColor", QStringLiteral("Pick"), c.FrameBackColor);
    bh->addWidget(c.picCropBackColor);
    bh->addWidget(c.chkCropBackColor);
    bh->addStretch();
    c.picLocation = pane("picLocation", p);
    auto* lh = row(c.picLocation);
    c.chkSelectLocation = check("chkSelectLocation", QStringLiteral("Pick"), c.picLocation);
    c.lblSelectLocation = label({}, c.picLocation, "lblSelectLocation");
    lh->addWidget(c.chkSelectLocation);
    lh->addWidget(label(QStringLiteral("Select a co-ordinate"), c.picLocation));
    lh->addWidget(c.lblSelectLocation);
    auto* g = grid(p);
    g->addWidget(c.FrameBackColor, 0, 0, 1, 2);
    g->addWidget(c.picLocation, 1, 0, 1, 2);
    g->addWidget(c.cmdApply, 2, 0);
    g->addWidget(c.cmdOK, 2, 1);
    g->addWidget(c.cmdReset, 3, 0);
    g->addWidget(c.cmdOriginalImage, 3, 1);
    // Lifts the width limits of these two buttons, so that the grid column decides how wide they
    // are.
    for (QPushButton* b : {c.cmdReset, c.cmdOriginalImage})
        b->setMinimumWidth(0), b->setMaximumWidth(QWIDGETSIZE_MAX);
    // Both panes start hidden; a task unit that needs one shows it through showBackColorPane or
    // showLocationPane.
    c.FrameBackColor->hide();
    c.picLocation->hide();
}

// Call it after the panels are built: a list that is still null, such as cmbCrop before its panel
// exists, is skipped and keeps its own sizing.
void stackTaskPanels(TaskPanelControls& c)
{
    // Lists as wide as the pane gives them, whatever their longest entry (font names run long).
    for (QComboBox* combo : {c.cboMergeStyle, c.cboPosition, c.comboFontSize, c.ComboFontFamily, c.cmbCrop})
        if (combo) {
            combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            // Room for 3 characters is the least for the font size and 8 for the other lists; the
            // layout may still make them wider.
            combo->setMinimumContentsLength(combo == c.comboFontSize ? 3 : 8);
        }
    // The panels stacked over the common panel; only the chosen one is shown.
    auto* v = new QVBoxLayout(c.picDialog);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    for (PictureBox* p :
         {c.picFlip, c.picRotate, c.picResize, c.picBlur, c.picSharpen, c.picContrast, c.picBrightness, c.picCrop,
          c.picWatermark, c.picText, c.picCanvas, c.picFrame, c.picMask, c.picShadow, c.picRedEye, c.picNothing})
        v->addWidget(p);
    // Added last to stay below the chosen panel; hidden panels take no room in the layout.
    v->addWidget(c.picEditPanel);
    c.picDialog->setMinimumHeight(0);
}
