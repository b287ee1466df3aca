#pragma once
// The controls of the task option panels by their names, built into the panel boxes the main window
// hands over (picFlip ... picRedEye, picNothing and the common panel picEditPanel): each task's unit
// builds its own panel (TaskUnitTable), the common panel is built here. Every control carries its name
// as objectName, so the preview's mouse tools reach the labels, the check boxes and the back-colour
// button by name.
#include "tasks/editor/TaskPanelValues.h"
#include <QLabel>
#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSlider;
class QWidget;
class PictureBox;

// A colour button: its background colour is the colour (0x00BBGGRR); a click reports Click.
class ColourSwatch : public QLabel {
    Q_OBJECT
public:
    explicit ColourSwatch(const QString& name, QWidget* parent = nullptr);
    uint32_t colour() const;
    void setColour(uint32_t oleColour);
Q_SIGNALS:
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The boxes the main window composed: the panels and the lists it already filled.
struct TaskPanelBoxes {
    PictureBox *picDialog = nullptr, *picEditPanel = nullptr;
    PictureBox *picFlip = nullptr, *picRotate = nullptr, *picResize = nullptr, *picBlur = nullptr,
               *picSharpen = nullptr, *picContrast = nullptr, *picBrightness = nullptr, *picCrop = nullptr,
               *picWatermark = nullptr, *picText = nullptr, *picCanvas = nullptr, *picFrame = nullptr,
               *picMask = nullptr, *picShadow = nullptr, *picRedEye = nullptr, *picNothing = nullptr;
    QPushButton *cmdApply = nullptr, *cmdOK = nullptr, *cmdReset = nullptr, *cmdOriginalImage = nullptr;
    QComboBox *cboMergeStyle = nullptr, *ComboFilter = nullptr, *cboPosition = nullptr, *comboFontSize = nullptr,
              *ComboFontFamily = nullptr;
};

struct TaskPanelControls : TaskPanelBoxes {
    QList<QRadioButton*> optFlip;
    QLineEdit* txtDegrees = nullptr;
    QScrollBar* sbDegrees = nullptr;
    QList<QPushButton*> cmdAngle;
    QCheckBox* chkRotateResample = nullptr;

    QList<QRadioButton*> optResize;
    QWidget *frameResize = nullptr, *FrameScale = nullptr;
    QLineEdit *txtResizeWidth = nullptr, *txtResizeHeight = nullptr, *txtScale = nullptr;
    QCheckBox *chkResizeRatio = nullptr, *chkResizeResample = nullptr;

    QSlider *sldBlur = nullptr, *sldSharpen = nullptr, *sldContrast = nullptr, *sldBrightness = nullptr;
    QLabel *lblBlur = nullptr, *lblSharpen = nullptr, *lblContrastValue = nullptr, *lblBrightessValue = nullptr;
    QCheckBox *chkConRed = nullptr, *chkConGreen = nullptr, *chkConBlue = nullptr;
    QCheckBox *chkBrRed = nullptr, *chkBrGreen = nullptr, *chkBrBlue = nullptr;

    QList<QRadioButton*> optCropSelect;
    QWidget *frameCropFixed = nullptr, *frameCropMouse = nullptr;
    QLineEdit *txtCropLeft = nullptr, *txtCropTop = nullptr, *txtCropRight = nullptr, *txtCropBot = nullptr;
    QComboBox* cmbCrop = nullptr;
    QCheckBox* chkCropMouse = nullptr;
    QLabel *lblSelectRegionStart = nullptr, *lblSelectRegionEnd = nullptr;

    QPushButton* cmdSelectMerge = nullptr;
    QFrame* picWatermarkImageContainer = nullptr;  // the thumbnail's frame; the thumbnail is centred in it
    QLabel *picWatermarkImage = nullptr, *lblWatermarkResolution = nullptr;
    QString watermarkImageTag;  // the Tag of picWatermarkImage: the shown picture's path
    QSlider* sldWatermarkTransparency = nullptr;
    QLabel* lblWatermarkTransparency = nullptr;
    QCheckBox* chkWatermarkTransparent = nullptr;
    QWidget* picTransparentOptions = nullptr;
    ColourSwatch* picWatermarkTransparentColor = nullptr;
    QCheckBox* chkWatermarkTransparentColor = nullptr;

    QPlainTextEdit* txtDraw = nullptr;
    QCheckBox *chkTextBold = nullptr, *chkTextItalic = nullptr, *chkTextUnderline = nullptr;
    ColourSwatch *cmdTextColor = nullptr, *cmdTextBackground = nullptr;
    QCheckBox *chkTransparent = nullptr, *chkAntiAlias = nullptr;
    QWidget *picTextOrientation = nullptr, *picTextAlignment = nullptr, *picTextOrientationCustom = nullptr;
    QList<QRadioButton*> OptTextOrientation, OptTextAlignment;
    QLineEdit* txtTextAngle = nullptr;
    QScrollBar* vsbTextAngle = nullptr;

    QList<QLineEdit*> txtCanvasCustom;  // 0 "Y1" top, 1 "X1" left, 2 "X2" right, 3 "Y2" bottom

    QList<QRadioButton*> OptFrameStyle, OptFrameImage;
    QWidget *picFrameImage = nullptr, *picFrameColor = nullptr;
    QCheckBox* chkFrameImageResizeCanvas = nullptr;
    QLineEdit* txtFrameSize = nullptr;
    QScrollBar* vsFrameSize = nullptr;

    QList<QRadioButton*> OptMask;
    QCheckBox* chkMaskTransparent = nullptr;
    QSlider* sldMask = nullptr;
    QLabel* lblMask = nullptr;

    QList<QRadioButton*> OptShadow;
    QCheckBox* chkRedEye = nullptr;
    QLabel* lblNothing = nullptr;

    // The shared panes of the common panel.
    QWidget* FrameBackColor = nullptr;
    ColourSwatch* picCropBackColor = nullptr;
    QCheckBox* chkCropBackColor = nullptr;
    QWidget* picLocation = nullptr;
    QCheckBox* chkSelectLocation = nullptr;
    QLabel* lblSelectLocation = nullptr;
};

// The common panel under the task panels: the back-colour pane, the position pane and the four buttons.
void buildCommonPanel(TaskPanelControls& c);
// The task panels stacked over the common panel in picDialog; their lists as wide as the pane.
void stackTaskPanels(TaskPanelControls& c);

// The index of the checked button of a group, or 0 when none is.
int checkedIndex(const QList<QRadioButton*>& group);
// Checks button index of a group (its handlers run when it becomes checked).
void checkIndex(const QList<QRadioButton*>& group, int index);
