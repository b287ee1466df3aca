/*
 * Runs the watermark panel: choosing a picture file, showing its thumbnail, and setting style,
 * transparency and a transparent colour. A chosen file goes through subLoadWatermarkImage, which
 * refreshes the thumbnail and keeps the path in watermarkImageTag, from where storeOptions saves
 * it. Picking a colour is a small state machine around ed.bPickTransparentColor: a check box arms
 * it, moving over the thumbnail samples colours, and releasing the button ends it. The controls
 * are shared through c, so buildPanel has to run before the other methods.
 */
#include "mainwindow/taskeditor/WatermarkTask.h"
#include "foundation/input/ViewHelpers.h"
#include "core/OleColor.h"
#include "foundation/dialogs/CommonDialogs.h"
#include "foundation/imaging/LoadPic.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/mousetools/PreviewMouseTools.h"
#include "mainwindow/taskeditor/PanelBuilder.h"
#include "mainwindow/taskeditor/TaskEditor.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>

using namespace panelbuild;

// Lays out the panel and leaves the thumbnail empty; resetOptions or a file choice fills it later.
void WatermarkTask::buildPanel()
{
    QWidget* p = c.picWatermark;
    auto* g = grid(p);
    c.cmdSelectMerge = named(new QPushButton(QStringLiteral("Select Image"), p), "cmdSelectMerge");
    g->addWidget(c.cmdSelectMerge, 0, 0);
    c.picWatermarkImageContainer = named(new QFrame(p), "picWatermarkImageContainer");
    c.picWatermarkImageContainer->setFrameShape(QFrame::Box);
    c.picWatermarkImageContainer->setFixedSize(66, 50);
    // The thumbnail is a plain child of the frame and in no layout, because its size follows the
    // loaded picture. It therefore has to be sized and centred by hand, here and after each load.
    c.picWatermarkImage = label({}, c.picWatermarkImageContainer, "picWatermarkImage");
    c.picWatermarkImage->resize(c.picWatermarkImageContainer->contentsRect().size());
    subCenterInContainer(c.picWatermarkImageContainer, c.picWatermarkImage);
    // Spans two rows, beside the button and the resolution text.
    g->addWidget(c.picWatermarkImageContainer, 0, 1, 2, 1);
    c.lblWatermarkResolution = label({}, p, "lblWatermarkResolution");
    g->addWidget(c.lblWatermarkResolution, 1, 0);
    // The style names are long ("Custom position"): the list takes the panel's whole width.
    g->addWidget(label(QStringLiteral("Style:"), p), 2, 0, 1, 2);
    if (c.cboMergeStyle) {
        c.cboMergeStyle->setParent(p);
        g->addWidget(c.cboMergeStyle, 3, 0, 1, 2);
    }
    c.sldWatermarkTransparency = slider("sldWatermarkTransparency", p, 0, 100, 5);
    // The slider block starts at row 4 and the next control goes to row 7, which leaves rows 4 to
    // 6 to it.
    sliderRow(g, 4, c.sldWatermarkTransparency, c.lblWatermarkTransparency, "lblWatermarkTransparency", p,
              QStringLiteral("Transparency:"));
    c.chkWatermarkTransparent = check("chkWatermarkTransparent", QStringLiteral("Transparent"), p);
    g->addWidget(c.chkWatermarkTransparent, 7, 0, 1, 2);
    c.picTransparentOptions = pane("picTransparentOptions", p);
    auto* h = row(c.picTransparentOptions);
    c.picWatermarkTransparentColor =
        new ColourSwatch(QStringLiteral("picWatermarkTransparentColor"), c.picTransparentOptions);
    c.chkWatermarkTransparentColor =
        check("chkWatermarkTransparentColor", QStringLiteral("Pick"), c.picTransparentOptions);
    h->addWidget(c.picWatermarkTransparentColor);
    h->addWidget(c.chkWatermarkTransparentColor);
    h->addStretch();
    g->addWidget(c.picTransparentOptions, 8, 0, 1, 2);
    // Matches the unchecked "Transparent" box; the pane appears when the box is checked.
    c.picTransparentOptions->hide();
}

void WatermarkTask::connectHandlers()
{
    if (c.cboMergeStyle) {
        // A choice from the list changes its text too: the style shown is the style Confirm records.
        connect(c.cboMergeStyle, &QComboBox::currentIndexChanged, this, &WatermarkTask::cboMergeStyle_Click);
        // Qt calls slots in the order they were connected, so the location pane and the pick flags
        // are settled before the task is marked as changed.
        connect(c.cboMergeStyle, &QComboBox::currentIndexChanged, this, &WatermarkTask::cboMergeStyle_Change);
    }
    connect(c.chkWatermarkTransparent, &QCheckBox::toggled, this, &WatermarkTask::chkWatermarkTransparent_Click);
    connect(c.chkWatermarkTransparentColor, &QCheckBox::toggled, this,
            &WatermarkTask::chkWatermarkTransparentColor_Click);
    connect(c.sldWatermarkTransparency, &QSlider::valueChanged, this, &WatermarkTask::sldWatermarkTransparency_Change);
    // sliderMoved reports dragging by the user, and valueChanged reports any change of the value,
    // including the one made by resetOptions.
    connect(c.sldWatermarkTransparency, &QSlider::sliderMoved, this, &WatermarkTask::sldWatermarkTransparency_Scroll);
    connect(c.picWatermarkTransparentColor, &ColourSwatch::Click, this,
            &WatermarkTask::picWatermarkTransparentColor_Click);
    connect(c.cmdSelectMerge, &QPushButton::clicked, this, &WatermarkTask::cmdSelectMerge_Click);
    // The transparent colour picked from the thumbnail, inside the picture only.
    c.picWatermarkImage->setMouseTracking(true);
    // The thumbnail is a plain label, so its mouse events are caught by this object's eventFilter.
    // Mouse tracking makes moves arrive without a button held down.
    c.picWatermarkImage->installEventFilter(this);
}

// Talks to the open dialog through shared variables: title, flags and filter go in, and
// strDialogFileName brings the answer out.
void WatermarkTask::cmdSelectMerge_Click()
{
    strDialogTitle = QStringLiteral("Load Image for Merging");
    // Cleared so that a name left over from an earlier dialog is not taken for a new choice.
    strDialogFileName.clear();
    lngDialogFlags = 5;
    // The filter is a flat list of pairs split by "|": a caption, then its patterns separated by
    // ";". An entry has to be added as a complete pair or the later ones shift.
    strDialogFilter =
        QStringLiteral("All Image Files|*.bmp;*.jpg;*.jpeg;*.pcx;*.png;*.gif;*.wbm;*.wbmp;*.psd;*.tif;*.tiff"
                       "|Bitmap Files (*.bmp)|*.bmp|JPEG Files (*.jpg, *.jpeg)|*.jpg;*.jpeg"
                       "|PCX Files (*.pcx)|*.pcx|PNG Files (*.png)|*.png"
                       "|GIF Files (*.gif)|*.gif"
                       "|Wireless Bitmap Files (*.wbm, *.wbmp)|*.wbm;*.wbmp"
                       "|Adobe Photoshop Files (*.psd)|*.psd"
                       "|TIFF Files (*.tif, *.tiff)|*.tif;*.tiff");
    fncShowOpenDialog();
    if (!strDialogFileName.isEmpty()) {
        ed.strWatermarkFile = strDialogFileName;
        EditSettings.Watermark.lastFile = strDialogFileName;
    }
    // Runs after an empty answer too; the previous file is then loaded again and the task is
    // marked all the same.
    subLoadWatermarkImage(ed.strWatermarkFile);
}

// Replaces the thumbnail and everything derived from it. An empty path or a failed load gives a
// null image: the label is emptied and sized to the whole frame, and the resolution text is
// cleared.
void WatermarkTask::subLoadWatermarkImage(const QString& path)
{
    ed.strWatermarkFile = path;
    int32_t w = 0, h = 0;
    const QSize room = c.picWatermarkImageContainer->contentsRect().size();
    const QImage thumb = path.isEmpty() ? QImage() : LoadPic(path, 2, room.width(), room.height(), 0xFFFFFF, w, h);
    c.picWatermarkImage->setPixmap(QPixmap::fromImage(thumb));
    c.picWatermarkImage->resize(thumb.isNull() ? room : thumb.size());
    // The path is kept even if the picture did not load. A tag that is not empty also stops
    // resetOptions from loading the stored file.
    c.watermarkImageTag = path;
    // Centring depends on the label's size, so it comes after the resize.
    subCenterInContainer(c.picWatermarkImageContainer, c.picWatermarkImage);
    c.lblWatermarkResolution->setText(thumb.isNull() ? QString() : QStringLiteral("%1 x %2").arg(w).arg(h));
    markChanged();
}

void WatermarkTask::cboMergeStyle_Click()
{
    // A new style drops a location pick in progress, both in the editor and in the preview's mouse
    // tools, so that a later click is not taken as a position for the old style.
    ed.bPickLocation = false;
    if (PreviewMouseTools* mt = mouseTools())
        mt->bLocationPickArmed = false;
    // Index 0 is the style with a position of its own, so it alone shows the location pane.
    showLocationPane(c.cboMergeStyle->currentIndex() == 0);
}

void WatermarkTask::cboMergeStyle_Change() { markChanged(); }

void WatermarkTask::sldWatermarkTransparency_Change()
{
    c.lblWatermarkTransparency->setText(QString::number(c.sldWatermarkTransparency->value()));
    markChanged();
}

void WatermarkTask::sldWatermarkTransparency_Scroll()
{
    // While dragging, sliderPosition is the handle's place even if the value has not followed yet.
    // This updates the number without marking the task.
    c.lblWatermarkTransparency->setText(QString::number(c.sldWatermarkTransparency->sliderPosition()));
}

void WatermarkTask::chkWatermarkTransparent_Click()
{
    c.picTransparentOptions->setVisible(c.chkWatermarkTransparent->isChecked());
    markChanged();
}

// The transparent colour is part of the task: Confirm records the colour the panel shows.
void WatermarkTask::picWatermarkTransparentColor_Click() { colourPick(c.picWatermarkTransparentColor); }

void WatermarkTask::chkWatermarkTransparentColor_Click()
{
    // Reacts to checking only. picWatermarkImage_MouseUp unchecks the box itself, and that call
    // must not arm the pick again.
    if (c.chkWatermarkTransparentColor->isChecked())
        ed.bPickTransparentColor = true;
}

// The pick shows the colour under the pointer without marking the task changed; Confirm compares the
// colour with the one the last Preview used (TaskEditor::cmdOK_Click).
void WatermarkTask::picWatermarkImage_MouseMove(QMouseEvent* event)
{
    // The label has the size of its pixmap, so a point in the label is also a pixel in the
    // picture.
    const QPixmap pm = c.picWatermarkImage->pixmap();
    const QPoint p = event->position().toPoint();
    // With the button held, moves keep arriving from outside the label, and pixelColor needs a
    // valid point. In a thumbnail 60 wide, x runs from 0 to 59, so x = 60 leaves the colour as it
    // was.
    if (!pm.isNull() && QRect(QPoint(0, 0), pm.size()).contains(p))
        c.picWatermarkTransparentColor->setColour(ole::fromQColor(pm.toImage().pixelColor(p)));
}

// Ends the pick and keeps the last colour sampled. The flag goes first, so further moves are
// ignored from then on.
void WatermarkTask::picWatermarkImage_MouseUp()
{
    ed.bPickTransparentColor = false;
    c.chkWatermarkTransparentColor->setChecked(false);
}

bool WatermarkTask::eventFilter(QObject* watched, QEvent* event)
{
    // Without an armed pick, moves and clicks on the thumbnail have no effect here.
    if (watched == c.picWatermarkImage && ed.bPickTransparentColor) {
        if (event->type() == QEvent::MouseMove)
            picWatermarkImage_MouseMove(static_cast<QMouseEvent*>(event));
        else if (event->type() == QEvent::MouseButtonRelease)
            picWatermarkImage_MouseUp();
    }
    // The base class returns false, so the label still receives the events it would get without
    // the filter.
    return QObject::eventFilter(watched, event);
}

// Loads the stored options and returns whether the stored picture file still exists, without which
// there is nothing to merge.
bool WatermarkTask::resetOptions(const EditSettingsRecord& s)
{
    if (c.cboMergeStyle)
        c.cboMergeStyle->setCurrentIndex(std::clamp<int>(s.Watermark.Style, 0, c.cboMergeStyle->count() - 1));
    // Called directly because selecting the index that is already current emits no signal. The
    // visibility of the transparent options below is set directly for the same reason.
    showLocationPane(c.cboMergeStyle && c.cboMergeStyle->currentIndex() == 0);
    c.sldWatermarkTransparency->setValue(s.Watermark.Transparency);
    c.chkWatermarkTransparent->setChecked(s.Watermark.AllowTransparent != 0);
    c.picTransparentOptions->setVisible(c.chkWatermarkTransparent->isChecked());
    c.picWatermarkTransparentColor->setColour(uint32_t(s.Watermark.Backgroundcolor));
    // False for an empty path, a folder or a file deleted since it was stored.
    const bool exists = QFileInfo(s.Watermark.lastFile).isFile();
    // The stored file is loaded just while no picture has been set, so resetting the options does
    // not replace a picture the user has already chosen.
    if (exists && c.watermarkImageTag.isEmpty())
        subLoadWatermarkImage(s.Watermark.lastFile);
    return exists;
}

void WatermarkTask::storeOptions(EditSettingsRecord& s) const
{
    // Without a style list, 1 is used, as in readValues; 0 would be the style that asks for a
    // clicked position.
    s.Watermark.Style = int16_t(c.cboMergeStyle ? c.cboMergeStyle->currentIndex() : 1);
    s.Watermark.Transparency = int16_t(c.sldWatermarkTransparency->value());
    s.Watermark.AllowTransparent = checkValue(c.chkWatermarkTransparent);
    s.Watermark.Backgroundcolor = int32_t(c.picWatermarkTransparentColor->colour());
    s.Watermark.lastFile = c.watermarkImageTag;
}

// Hands over the options but not the picture's path, which stays in ed.strWatermarkFile.
void WatermarkTask::readValues(TaskPanelValues& v) const
{
    v.watermarkTransparent = c.chkWatermarkTransparent->isChecked();
    v.watermarkTransparentColor = c.picWatermarkTransparentColor->colour();
    v.watermarkTransparency = c.sldWatermarkTransparency->value();
    v.mergeStyle = c.cboMergeStyle ? c.cboMergeStyle->currentIndex() : 1;
}
