#include "mainwindow/taskeditor/TaskPanels.h"
#include "core/OleColor.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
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

uint32_t ColourSwatch::colour() const { return ole::fromQColor(palette().color(QPalette::Window)); }

void ColourSwatch::setColour(uint32_t oleColour)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ole::toQColor(oleColour));
    setPalette(pal);
}

void ColourSwatch::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT Click();
}

namespace {
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QLineEdit* box(const char* name, QWidget* parent, const QString& text, int maxLength = 0)
{
    auto* e = named(new QLineEdit(text, parent), name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    e->setFixedWidth(60);
    return e;
}

QCheckBox* check(const char* name, const QString& caption, QWidget* parent)
{
    return named(new QCheckBox(caption, parent), name);
}

QList<QRadioButton*> options(const char* name, const QStringList& captions, QWidget* parent)
{
    QList<QRadioButton*> group;
    for (int i = 0; i < captions.size(); ++i)
        group << named(new QRadioButton(captions[i], parent), QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(i).toLatin1().constData());
    // Each group is exclusive on its own even when it shares a parent with another group.
    for (QRadioButton* b : group)
        b->setAutoExclusive(false);
    for (QRadioButton* b : group)
        QObject::connect(b, &QRadioButton::toggled, b, [group, b](bool on) {
            if (!on) {
                // A click on the checked button keeps it checked, as an option group does.
                bool any = false;
                for (QRadioButton* o : group)
                    any = any || o->isChecked();
                if (!any)
                    b->setChecked(true);
                return;
            }
            for (QRadioButton* o : group)
                if (o != b)
                    o->setChecked(false);
        });
    return group;
}

QScrollBar* spin(const char* name, QWidget* parent, int minimum, int maximum)
{
    auto* s = named(new QScrollBar(Qt::Vertical, parent), name);
    s->setRange(minimum, maximum);
    s->setSingleStep(1);
    s->setPageStep(5);
    s->setInvertedAppearance(true);
    s->setFixedSize(16, 24);
    return s;
}

QSlider* slider(const char* name, QWidget* parent, int minimum, int maximum, int page)
{
    auto* s = named(new QSlider(Qt::Horizontal, parent), name);
    s->setRange(minimum, maximum);
    s->setPageStep(page);
    return s;
}

QLabel* label(const QString& text, QWidget* parent, const char* name = nullptr)
{
    auto* l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    return l;
}

QWidget* pane(const char* name, QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QGridLayout* grid(QWidget* w)
{
    auto* g = new QGridLayout(w);
    g->setContentsMargins(4, 4, 4, 4);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(4);
    return g;
}

QHBoxLayout* row(QWidget* w)
{
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    return h;
}

// A slider with "Value:" and its value label under it.
void sliderRow(QGridLayout* g, int r, QSlider* s, QLabel*& value, const char* valueName, QWidget* parent,
               const QString& caption = {})
{
    if (!caption.isEmpty())
        g->addWidget(label(caption, parent), r++, 0, 1, 2);
    g->addWidget(s, r, 0, 1, 2);
    g->addWidget(label(QStringLiteral("Value:"), parent), r + 1, 0);
    value = label(QString::number(s->value()), parent, valueName);
    g->addWidget(value, r + 1, 1);
}
}

int checkedIndex(const QList<QRadioButton*>& group)
{
    for (int i = 0; i < group.size(); ++i)
        if (group[i]->isChecked())
            return i;
    return 0;
}

void checkIndex(const QList<QRadioButton*>& group, int index)
{
    if (index >= 0 && index < group.size())
        group[index]->setChecked(true);
}

TaskPanelControls buildTaskPanels(const TaskPanelBoxes& boxes)
{
    TaskPanelControls c;
    static_cast<TaskPanelBoxes&>(c) = boxes;

    // Flip
    {
        QWidget* p = c.picFlip;
        auto* g = grid(p);
        c.optFlip = options("optFlip", {QStringLiteral("Flip Horizontal"), QStringLiteral("Flip Vertical")}, p);
        g->addWidget(c.optFlip[0], 0, 0);
        g->addWidget(c.optFlip[1], 1, 0);
    }
    // Rotate
    {
        QWidget* p = c.picRotate;
        auto* g = grid(p);
        g->addWidget(label(QStringLiteral("Degrees"), p), 0, 0);
        auto* r = new QWidget(p);
        auto* h = row(r);
        c.txtDegrees = box("txtDegrees", r, QStringLiteral("0"), 3);
        c.sbDegrees = spin("sbDegrees", r, -180, 180);
        h->addWidget(c.txtDegrees);
        h->addWidget(c.sbDegrees);
        h->addStretch();
        g->addWidget(r, 0, 1);
        auto* presets = new QWidget(p);
        auto* ph = row(presets);
        for (const char* caption : {"-15º", "15º", "45º", "-45º"}) {
            auto* b = named(new QPushButton(QString::fromUtf8(caption), presets),
                            QStringLiteral("cmdAngle_%1").arg(c.cmdAngle.size()).toLatin1().constData());
            b->setFixedWidth(44);
            ph->addWidget(b);
            c.cmdAngle << b;
        }
        g->addWidget(presets, 1, 0, 1, 2);
        c.chkRotateResample = check("chkRotateResample", QStringLiteral("Resample"), p);
        g->addWidget(c.chkRotateResample, 2, 0, 1, 2);
        g->addWidget(label(QStringLiteral("Note: Canvas will be resized"), p), 3, 0, 1, 2);
    }
    // Resize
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
        if (c.ComboFilter) {
            // The filter list belongs to the text panel's options and is never shown.
            c.ComboFilter->setParent(c.picText);
            c.ComboFilter->hide();
        }
    }
    // Blur, sharpen, contrast, brightness
    {
        auto* g = grid(c.picBlur);
        c.sldBlur = slider("sldBlur", c.picBlur, 1, 10, 2);
        sliderRow(g, 0, c.sldBlur, c.lblBlur, "lblBlur", c.picBlur);
        g = grid(c.picSharpen);
        c.sldSharpen = slider("sldSharpen", c.picSharpen, 1, 10, 2);
        sliderRow(g, 0, c.sldSharpen, c.lblSharpen, "lblSharpen", c.picSharpen);
        auto colour = [](PictureBox* p, QSlider*& s, const char* sn, QLabel*& value, const char* vn,
                         QCheckBox*& r, const char* rn, QCheckBox*& gr, const char* gn, QCheckBox*& b, const char* bn) {
            auto* lg = grid(p);
            s = slider(sn, p, 0, 100, 5);
            sliderRow(lg, 0, s, value, vn, p);
            auto* rowW = new QWidget(p);
            auto* h = row(rowW);
            r = check(rn, QStringLiteral("Red"), rowW);
            gr = check(gn, QStringLiteral("Green"), rowW);
            b = check(bn, QStringLiteral("Blue"), rowW);
            h->addWidget(r);
            h->addWidget(gr);
            h->addWidget(b);
            lg->addWidget(rowW, 2, 0, 1, 2);
        };
        colour(c.picContrast, c.sldContrast, "sldContrast", c.lblContrastValue, "lblContrastValue", c.chkConRed,
               "chkConRed", c.chkConGreen, "chkConGreen", c.chkConBlue, "chkConBlue");
        colour(c.picBrightness, c.sldBrightness, "sldBrightness", c.lblBrightessValue, "lblBrightessValue",
               c.chkBrRed, "chkBrRed", c.chkBrGreen, "chkBrGreen", c.chkBrBlue, "chkBrBlue");
    }
    // Crop
    {
        QWidget* p = c.picCrop;
        auto* g = grid(p);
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
        c.cmbCrop->addItems({QStringLiteral("Rectangle"), QStringLiteral("Ellipse")});
        fg->addWidget(c.cmbCrop, 2, 2, 1, 2);
        g->addWidget(c.frameCropFixed, 1, 0, 1, 2);
        c.frameCropMouse = pane("frameCropMouse", p);
        auto* mg = grid(c.frameCropMouse);
        c.chkCropMouse = check("chkCropMouse", QStringLiteral("Select region"), c.frameCropMouse);
        mg->addWidget(label(QStringLiteral("Click the button below and select the crop region from the image."),
                            c.frameCropMouse), 0, 0, 1, 2);
        mg->addWidget(c.chkCropMouse, 1, 0, 1, 2);
        mg->addWidget(label(QStringLiteral("Starting:"), c.frameCropMouse), 2, 0);
        c.lblSelectRegionStart = label({}, c.frameCropMouse, "lblSelectRegionStart");
        mg->addWidget(c.lblSelectRegionStart, 2, 1);
        mg->addWidget(label(QStringLiteral("Ending:"), c.frameCropMouse), 3, 0);
        c.lblSelectRegionEnd = label({}, c.frameCropMouse, "lblSelectRegionEnd");
        mg->addWidget(c.lblSelectRegionEnd, 3, 1);
        g->addWidget(c.frameCropMouse, 2, 0, 1, 2);
        c.frameCropFixed->hide();
        c.frameCropMouse->hide();
    }
    // Watermark
    {
        QWidget* p = c.picWatermark;
        auto* g = grid(p);
        c.cmdSelectMerge = named(new QPushButton(QStringLiteral("Select Image"), p), "cmdSelectMerge");
        g->addWidget(c.cmdSelectMerge, 0, 0);
        c.picWatermarkImage = label({}, p, "picWatermarkImage");
        c.picWatermarkImage->setFixedSize(64, 48);
        c.picWatermarkImage->setAlignment(Qt::AlignCenter);
        c.picWatermarkImage->setFrameShape(QFrame::Box);
        g->addWidget(c.picWatermarkImage, 0, 1, 2, 1);
        c.lblWatermarkResolution = label({}, p, "lblWatermarkResolution");
        g->addWidget(c.lblWatermarkResolution, 1, 0);
        g->addWidget(label(QStringLiteral("Style:"), p), 2, 0);
        if (c.cboMergeStyle) {
            c.cboMergeStyle->setParent(p);
            g->addWidget(c.cboMergeStyle, 2, 1);
        }
        c.sldWatermarkTransparency = slider("sldWatermarkTransparency", p, 0, 100, 5);
        sliderRow(g, 3, c.sldWatermarkTransparency, c.lblWatermarkTransparency, "lblWatermarkTransparency", p,
                  QStringLiteral("Transparency:"));
        c.chkWatermarkTransparent = check("chkWatermarkTransparent", QStringLiteral("Transparent"), p);
        g->addWidget(c.chkWatermarkTransparent, 6, 0, 1, 2);
        c.picTransparentOptions = pane("picTransparentOptions", p);
        auto* h = row(c.picTransparentOptions);
        c.picWatermarkTransparentColor = new ColourSwatch(QStringLiteral("picWatermarkTransparentColor"), c.picTransparentOptions);
        c.chkWatermarkTransparentColor = check("chkWatermarkTransparentColor", QStringLiteral("Pick"), c.picTransparentOptions);
        h->addWidget(c.picWatermarkTransparentColor);
        h->addWidget(c.chkWatermarkTransparentColor);
        h->addStretch();
        g->addWidget(c.picTransparentOptions, 7, 0, 1, 2);
        c.picTransparentOptions->hide();
    }
    // Text
    {
        QWidget* p = c.picText;
        auto* g = grid(p);
        g->addWidget(label(QStringLiteral("Enter your text"), p), 0, 0, 1, 3);
        c.txtDraw = named(new QPlainTextEdit(p), "txtDraw");
        c.txtDraw->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        c.txtDraw->setFixedHeight(48);
        g->addWidget(c.txtDraw, 1, 0, 1, 3);
        if (c.ComboFontFamily) {
            c.ComboFontFamily->setParent(p);
            g->addWidget(c.ComboFontFamily, 2, 0, 1, 3);
        }
        if (c.comboFontSize) {
            c.comboFontSize->setParent(p);
            c.comboFontSize->setEditable(true);
            c.comboFontSize->setMaximumWidth(80);
            g->addWidget(c.comboFontSize, 3, 0);
        }
        auto* styles = new QWidget(p);
        auto* sh = row(styles);
        c.chkTextBold = check("chkTextBold", QStringLiteral("B"), styles);
        c.chkTextItalic = check("chkTextItalic", QStringLiteral("I"), styles);
        c.chkTextUnderline = check("chkTextUnderline", QStringLiteral("U"), styles);
        sh->addWidget(c.chkTextBold);
        sh->addWidget(c.chkTextItalic);
        sh->addWidget(c.chkTextUnderline);
        g->addWidget(styles, 3, 1, 1, 2);
        g->addWidget(label(QStringLiteral("Color"), p), 4, 0);
        c.cmdTextColor = new ColourSwatch(QStringLiteral("cmdTextColor"), p);
        g->addWidget(c.cmdTextColor, 4, 1);
        c.chkTransparent = check("chkTransparent", QStringLiteral("Transparent background"), p);
        g->addWidget(c.chkTransparent, 5, 0, 1, 2);
        c.cmdTextBackground = new ColourSwatch(QStringLiteral("cmdTextBackground"), p);
        g->addWidget(c.cmdTextBackground, 5, 2);
        g->addWidget(label(QStringLiteral("Position"), p), 6, 0);
        if (c.cboPosition) {
            c.cboPosition->setParent(p);
            g->addWidget(c.cboPosition, 6, 1, 1, 2);
        }
        c.picTextOrientation = pane("picTextOrientation", p);
        c.OptTextOrientation = options("OptTextOrientation", {QStringLiteral("Horizontal"), QStringLiteral("Vertical")}, c.picTextOrientation);
        auto* oh = row(c.picTextOrientation);
        for (QRadioButton* b : c.OptTextOrientation)
            oh->addWidget(b);
        g->addWidget(c.picTextOrientation, 7, 0, 1, 3);
        c.picTextAlignment = pane("picTextAlignment", p);
        c.OptTextAlignment = options("OptTextAlignment", {QStringLiteral("Left"), QStringLiteral("Centre"), QStringLiteral("Right")}, c.picTextAlignment);
        auto* ah = row(c.picTextAlignment);
        for (QRadioButton* b : c.OptTextAlignment)
            ah->addWidget(b);
        g->addWidget(c.picTextAlignment, 8, 0, 1, 3);
        c.picTextOrientationCustom = pane("picTextOrientationCustom", p);
        auto* ch = row(c.picTextOrientationCustom);
        ch->addWidget(label(QStringLiteral("Aº"), c.picTextOrientationCustom));
        c.txtTextAngle = box("txtTextAngle", c.picTextOrientationCustom, QStringLiteral("0"), 4);
        c.vsbTextAngle = spin("vsbTextAngle", c.picTextOrientationCustom, -180, 180);
        ch->addWidget(c.txtTextAngle);
        ch->addWidget(c.vsbTextAngle);
        ch->addStretch();
        g->addWidget(c.picTextOrientationCustom, 9, 0, 1, 3);
        c.picTextOrientationCustom->hide();
        c.chkAntiAlias = check("chkAntiAlias", QStringLiteral("Anti-Alias"), p);
        c.chkAntiAlias->hide();
    }
    // Canvas
    {
        QWidget* p = c.picCanvas;
        auto* g = grid(p);
        g->addWidget(label(QStringLiteral("Enter a new Canvas Size"), p), 0, 0, 1, 4);
        const char* names[] = {"Y1", "X1", "X2", "Y2"};
        for (int i = 0; i < 4; ++i) {
            auto* e = box(QStringLiteral("txtCanvasCustom_%1").arg(i).toLatin1().constData(), p, QStringLiteral("0"));
            c.txtCanvasCustom << e;
            g->addWidget(label(QString::fromLatin1(names[i]), p), 1 + i / 2, (i % 2) * 2);
            g->addWidget(e, 1 + i / 2, (i % 2) * 2 + 1);
        }
    }
    // Frame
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
        for (int i = 0; i < 8; ++i)
            frames << QStringLiteral("Frame %1").arg(i + 1);
        c.OptFrameImage = options("OptFrameImage", frames, c.picFrameImage);
        for (int i = 0; i < 8; ++i)
            ig->addWidget(c.OptFrameImage[i], i / 2, i % 2);
        c.chkFrameImageResizeCanvas = check("chkFrameImageResizeCanvas", QStringLiteral("Use canvas space"), c.picFrameImage);
        ig->addWidget(c.chkFrameImageResizeCanvas, 4, 0, 1, 2);
        g->addWidget(c.picFrameImage, 2, 0, 1, 2);
        c.picFrameColor = pane("picFrameColor", p);
        auto* fh = row(c.picFrameColor);
        fh->addWidget(label(QStringLiteral("Frame Size"), c.picFrameColor));
        c.txtFrameSize = box("txtFrameSize", c.picFrameColor, QStringLiteral("0"), 3);
        c.vsFrameSize = spin("vsFrameSize", c.picFrameColor, 0, 360);
        fh->addWidget(c.txtFrameSize);
        fh->addWidget(c.vsFrameSize);
        fh->addStretch();
        g->addWidget(c.picFrameColor, 3, 0, 1, 2);
        c.picFrameColor->hide();
    }
    // Mask and shadow
    {
        auto* g = grid(c.picMask);
        QStringList masks, shadows;
        for (int i = 0; i < 8; ++i) {
            masks << QStringLiteral("Mask %1").arg(i + 1);
            shadows << QStringLiteral("Shadow %1").arg(i + 1);
        }
        c.OptMask = options("OptMask", masks, c.picMask);
        for (int i = 0; i < 8; ++i)
            g->addWidget(c.OptMask[i], i / 2, i % 2);
        c.chkMaskTransparent = check("chkMaskTransparent", QStringLiteral("Transparent"), c.picMask);
        g->addWidget(c.chkMaskTransparent, 4, 0, 1, 2);
        c.sldMask = slider("sldMask", c.picMask, 0, 100, 5);
        sliderRow(g, 5, c.sldMask, c.lblMask, "lblMask", c.picMask, QStringLiteral("Level:"));
        auto* sg = grid(c.picShadow);
        c.OptShadow = options("OptShadow", shadows, c.picShadow);
        for (int i = 0; i < 8; ++i)
            sg->addWidget(c.OptShadow[i], i / 2, i % 2);
    }
    // Red-eye and the message panel
    {
        auto* g = grid(c.picRedEye);
        c.chkRedEye = check("chkRedEye", QStringLiteral("Red-eye selection"), c.picRedEye);
        g->addWidget(label(QStringLiteral("Click the button below to activate the Red-Eye selection tool and select the eye region from the preview."),
                           c.picRedEye), 0, 0);
        g->addWidget(c.chkRedEye, 1, 0);
        for (QObject* o : c.picNothing->children())
            if (auto* w = qobject_cast<QWidget*>(o))
                w->hide();
        auto* ng = grid(c.picNothing);
        c.lblNothing = label({}, c.picNothing, "lblNothing");
        ng->addWidget(c.lblNothing, 0, 0);
    }
    // The common panel: the shared back-colour and position panes above the four buttons.
    {
        QWidget* p = c.picEditButtons;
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
        for (QPushButton* b : {c.cmdReset, c.cmdOriginalImage})
            b->setMinimumWidth(0), b->setMaximumWidth(QWIDGETSIZE_MAX);
        c.FrameBackColor->hide();
        c.picLocation->hide();
    }
    // Lists as wide as the pane gives them, whatever their longest entry (font names run long).
    for (QComboBox* combo : {c.cboMergeStyle, c.cboPosition, c.comboFontSize, c.ComboFontFamily, c.cmbCrop})
        if (combo) {
            combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            combo->setMinimumContentsLength(combo == c.comboFontSize ? 3 : 8);
        }
    // The panels stacked over the common panel; only the chosen one is shown.
    {
        auto* v = new QVBoxLayout(c.picDialog);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        for (PictureBox* p : {c.picFlip, c.picRotate, c.picResize, c.picBlur, c.picSharpen, c.picContrast,
                              c.picBrightness, c.picCrop, c.picWatermark, c.picText, c.picCanvas, c.picFrame,
                              c.picMask, c.picShadow, c.picRedEye, c.picNothing})
            v->addWidget(p);
        v->addWidget(c.picEditButtons);
        c.picDialog->setMinimumHeight(0);
    }
    return c;
}

TaskPanelValues readTaskPanels(const TaskPanelControls& c)
{
    TaskPanelValues v;
    v.backColor = c.picCropBackColor->colour();
    v.flipOption = checkedIndex(c.optFlip);
    v.degrees = c.txtDegrees->text();
    v.rotateResample = c.chkRotateResample->isChecked();
    v.resizeOption = checkedIndex(c.optResize);
    v.resizeWidth = c.txtResizeWidth->text();
    v.resizeHeight = c.txtResizeHeight->text();
    v.scale = c.txtScale->text();
    v.blur = c.sldBlur->value();
    v.sharpen = c.sldSharpen->value();
    v.contrast = c.sldContrast->value();
    v.contrastChannels = {c.chkConRed->isChecked(), c.chkConGreen->isChecked(), c.chkConBlue->isChecked()};
    v.brightness = c.sldBrightness->value();
    v.brightnessChannels = {c.chkBrRed->isChecked(), c.chkBrGreen->isChecked(), c.chkBrBlue->isChecked()};
    v.cropSelect = checkedIndex(c.optCropSelect);
    v.cropShape = c.cmbCrop->currentIndex();
    v.cropLeft = c.txtCropLeft->text();
    v.cropTop = c.txtCropTop->text();
    v.cropRight = c.txtCropRight->text();
    v.cropBottom = c.txtCropBot->text();
    v.watermarkTransparent = c.chkWatermarkTransparent->isChecked();
    v.watermarkTransparentColor = c.picWatermarkTransparentColor->colour();
    v.watermarkTransparency = c.sldWatermarkTransparency->value();
    v.mergeStyle = c.cboMergeStyle ? c.cboMergeStyle->currentIndex() : 1;
    v.antiAlias = c.chkAntiAlias->isChecked();
    v.textTransparent = c.chkTransparent->isChecked();
    v.fontName = c.ComboFontFamily ? c.ComboFontFamily->currentText() : QString();
    v.fontSize = c.comboFontSize ? c.comboFontSize->currentText() : QStringLiteral("12");
    v.bold = c.chkTextBold->isChecked();
    v.italic = c.chkTextItalic->isChecked();
    v.underline = c.chkTextUnderline->isChecked();
    v.textColor = c.cmdTextColor->colour();
    v.textBackColor = c.cmdTextBackground->colour();
    v.textPosition = c.cboPosition ? c.cboPosition->currentIndex() : 0;
    v.textOrientation = checkedIndex(c.OptTextOrientation);
    v.textAlignment = checkedIndex(c.OptTextAlignment);
    v.textAngle = c.txtTextAngle->text();
    v.text = c.txtDraw->toPlainText();
    for (int i = 0; i < 4; ++i)
        v.canvas[size_t(i)] = c.txtCanvasCustom[i]->text();
    v.frameStyle = checkedIndex(c.OptFrameStyle);
    v.frameResizeCanvas = c.chkFrameImageResizeCanvas->isChecked();
    v.frameSize = c.txtFrameSize->text();
    v.maskTransparent = c.chkMaskTransparent->isChecked();
    v.maskLevel = c.sldMask->value();
    return v;
}
