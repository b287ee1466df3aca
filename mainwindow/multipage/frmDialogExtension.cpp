/*
 * Builds the options panel from twips rectangles, fills its lists from SaveSettings and collects
 * the user's choices in m_chosen, which each handler copies back to SaveSettings through
 * remember(). The constructor only lays out empty lists and connects the signals; subSetUp has to
 * run afterwards to fill and select them. The handlers also fire while the lists are being filled,
 * so subSetUp works from a saved copy of the record and puts it back. An event filter shows the
 * help text of the watched control that has the focus or the pointer. The two fitting steps widen
 * the panel where the font needs it and never narrow it.
 */
#include "mainwindow/multipage/frmDialogExtension.h"
#include "foundation/settings/Settings.h"
#include "core/Twips.h"
#include "core/VbError.h"
#include "controls/ocroption/ucOcrOption.h"
#include "output/pagerun/PageOcr.h"
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QStyle>

namespace {
// Places a control by its twips rectangle (left, top, width, height).
template <class W> W* placed(W* w, int left, int top, int width, int height)
{
    // At 96 dpi a pixel is 15 twips, so a list 1935 wide comes to 129 pixels.
    w->setGeometry(twips::toPixels(left), twips::toPixels(top), twips::toPixels(width), twips::toPixels(height));
    return w;
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    // Without tracking, a widget gets mouse moves only while a button is held down, and
    // eventFilter relies on plain moves over a label to show its help.
    l->setMouseTracking(true);
    return l;
}

QComboBox* dropDown(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(false);
    return c;
}

// Selects a list entry the way a list index is set: outside the list is error 380.
void selectIndex(QComboBox* combo, int index)
{
    // Checked before the list is touched. Qt itself would accept an index outside the list and
    // just clear the selection, so a bad stored value would go unnoticed.
    if (index < 0 || index >= combo->count())
        vbRaise(vb::errInvalidPropertyValue);
    combo->setCurrentIndex(index);
}
}

QString frmDialogExtension::helpCompression()
{
    return QStringLiteral("Choose a compression method to apply in all the pages (images) in the basket.");
}
QString frmDialogExtension::helpColorFormat()
{
    return QStringLiteral("Choose a color format (color depth) to use in all the pages (images) in the basket.");
}
QString frmDialogExtension::helpAppendMode()
{
    return QStringLiteral(
        "Specify either to write all the pages/images in the basket to the beginning or end of the existing file.");
}
QString frmDialogExtension::helpOutputMode()
{
    return QStringLiteral("Specify either to output the file to a new file or replace the existing one");
}
QString frmDialogExtension::helpInitial()
{
    return QStringLiteral("Move mouse to the label or focus the drop down box to know more about it.");
}

frmDialogExtension::frmDialogExtension(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmDialogExtension"));
    const QSize client(twips::toPixels(6240), twips::toPixels(2430));
    setFixedSize(client);

    lblColorFormat = placed(label(this, "lblColorFormat", QStringLiteral("Color Format:")), 120, 45, 1455, 255);
    cboColorFormat = placed(dropDown(this, "cboColorFormat"), 1200, 0, 1935, 315);

    // Children of this row are placed relative to it. Because the row starts at left 0, its list
    // at 1200 lines up with cboColorFormat above, and fitLabels can compare the x of labels and
    // lists across the two parents.
    PicTiff = placed(new QWidget(this), 0, 420, 3135, 375);
    PicTiff->setObjectName(QStringLiteral("PicTiff"));
    Label1 = placed(label(PicTiff, "Label1", QStringLiteral("Compression:")), 120, 45, 1455, 255);
    cboTIFFCompression = placed(dropDown(PicTiff, "cboTIFFCompression"), 1200, 0, 1935, 315);

    chkProcessEditingList = placed(new QCheckBox(QStringLiteral("Process Tasks Basket"), this), 1200, 840, 3015, 195);
    chkProcessEditingList->setObjectName(QStringLiteral("chkProcessEditingList"));
    // The rectangle's height of 195 twips can be less than the check box needs in the current
    // style, so the height is taken from its size hint instead.
    chkProcessEditingList->setMinimumHeight(chkProcessEditingList->sizeHint().height());
    chkProcessEditingList->resize(chkProcessEditingList->width(), chkProcessEditingList->sizeHint().height());

    picAppendMode = placed(new QWidget(this), 3240, 0, 2895, 855);
    picAppendMode->setObjectName(QStringLiteral("picAppendMode"));
    Label2 = placed(label(picAppendMode, "Label2", QStringLiteral("Append mode:")), 120, 45, 1455, 255);
    cboAppendMode = placed(dropDown(picAppendMode, "cboAppendMode"), 1200, 0, 1695, 315);
    Label3 = placed(label(picAppendMode, "Label3", QStringLiteral("Output mode:")), 120, 420, 1455, 255);
    cboOutputMode = placed(dropDown(picAppendMode, "cboOutputMode"), 1200, 420, 1695, 315);

    picOcr = placed(new ucOcrOption(this), 1200, 1200, 4920, 315);
    // On each axis the larger of the rectangle and the row's own size hint wins, so the contents
    // are not cut off.
    picOcr->resize(std::max(picOcr->width(), picOcr->sizeHint().width()),
                   std::max(picOcr->height(), picOcr->sizeHint().height()));

    Image1 = placed(new QLabel(this), 120, 1620, 270, 270);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(18, 18));
    lblMessage = placed(new QLabel(helpInitial(), this), 480, 1620, 5655, 615);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Must follow the placing of all the controls, since it shifts them from where they stand now.
    fitLabels();

    watchHelp(cboTIFFCompression, helpCompression());
    watchHelp(Label1, helpCompression());
    watchHelp(cboColorFormat, helpColorFormat());
    watchHelp(lblColorFormat, helpColorFormat());
    watchHelp(cboAppendMode, helpAppendMode());
    watchHelp(Label2, helpAppendMode());
    watchHelp(cboOutputMode, helpOutputMode());
    watchHelp(Label3, helpOutputMode());
    // A filter sees only the events of the object it is installed on, so the controls inside the
    // OCR row are watched one by one.
    watchHelp(picOcr->chkOcr, ucOcrOption::helpOcr());
    watchHelp(picOcr->cboOcrLanguage, ucOcrOption::helpLanguage());
    watchHelp(picOcr->lblOcrLanguage, ucOcrOption::helpLanguage());

    // The lambdas drop the signal's argument; each handler reads the current state from its
    // control, so it can also be called directly.
    connect(cboTIFFCompression, &QComboBox::currentIndexChanged, this, [this] { cboTIFFCompression_Click(); });
    connect(cboColorFormat, &QComboBox::currentIndexChanged, this, [this] { cboColorFormat_Click(); });
    connect(cboAppendMode, &QComboBox::currentIndexChanged, this, [this] { cboAppendMode_Click(); });
    connect(cboOutputMode, &QComboBox::currentIndexChanged, this, [this] { cboOutputMode_Click(); });
    connect(chkProcessEditingList, &QCheckBox::stateChanged, this, [this] { chkProcessEditingList_Click(); });
    connect(picOcr, &ucOcrOption::changed, this, [this] { picOcr_Change(); });
}

void frmDialogExtension::fitLabels()
{
    // The rows keep their places, but a label wider in this font than its column moves the list
    // beside it to the right (and the panel grows) rather than being cut off.
    auto room = [](std::initializer_list<QLabel*> labels, QWidget* list) {
        // Finds how far the list must move so that the widest label ends 6 pixels before it.
        // Example: a label at x 8 with 85 pixels of text needs 8 + 85 + 6 = 99; with the list at
        // 80 the result is 19. If the text already fits, the result is 0, so calling fitLabels
        // again moves nothing.
        int need = 0;
        for (QLabel* l : labels)
            need = std::max(need, l->x() + l->fontMetrics().horizontalAdvance(l->text()) + 6);
        return std::max(0, need - list->x());
    };
    // picAppendMode moves as a whole, so its own labels and lists keep their places inside it.
    // cboTIFFCompression moves within PicTiff, which stays where it is.
    const int left = room({lblColorFormat, Label1}, cboColorFormat);
    for (QWidget* w : {static_cast<QWidget*>(cboColorFormat), static_cast<QWidget*>(cboTIFFCompression),
                       static_cast<QWidget*>(chkProcessEditingList), picAppendMode, static_cast<QWidget*>(picOcr)})
        w->move(w->x() + left, w->y());
    for (QLabel* l : {lblColorFormat, Label1})
        l->resize(l->width() + left, l->height());
    // Qt clips children to their parent, so the row has to grow by the same amount as its list
    // moved.
    PicTiff->resize(PicTiff->width() + left, PicTiff->height());
    // The same fitting inside the append group, in that group's own coordinates.
    const int right = room({Label2, Label3}, cboAppendMode);
    for (QWidget* w : {cboAppendMode, cboOutputMode})
        w->move(w->x() + right, w->y());
    for (QLabel* l : {Label2, Label3})
        l->resize(l->width() + right, l->height());
    picAppendMode->resize(picAppendMode->width() + right, picAppendMode->height());
    // Runs after both shifts, as it reads the final right edges. The present width is among the
    // candidates, so the panel only grows; 8 pixels are kept free at the right.
    const int width = std::max({this->width(), picAppendMode->geometry().right() + 8, picOcr->geometry().right() + 8});
    lblMessage->resize(width - lblMessage->x() - 8, lblMessage->height());
    setFixedSize(width, height());
}

void frmDialogExtension::watchHelp(QWidget* widget, const QString& text)
{
    // The text is stored on the widget itself as a dynamic property, so one event filter serves
    // every watched control without a lookup table.
    widget->setProperty("vtHelpText", text);
    widget->installEventFilter(this);
}

bool frmDialogExtension::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    const bool isLabel = qobject_cast<QLabel*>(watched) != nullptr;
    // Labels do not take the focus here and answer to the pointer. The other controls answer to
    // focus only, so moving the mouse across a list does not replace the help of the control in
    // use.
    if ((!isLabel && t == QEvent::FocusIn) || (isLabel && (t == QEvent::MouseMove || t == QEvent::Enter))) {
        const QString text = watched->property("vtHelpText").toString();
        // Mouse moves arrive in quick succession; the label is set only when the text differs.
        if (lblMessage->text() != text)
            lblMessage->setText(text);
    }
    // The base class returns false, so the event still reaches the control: this filter only
    // watches.
    return QWidget::eventFilter(watched, event);
}

void frmDialogExtension::subSetUp()
{
    // Set before anything that can raise, so isSetUp() is true even after a set-up that ended in
    // error 380.
    m_setUp = true;
    // Filling a list selects its first entry, which its handler stores: keep the record as it was.
    const SaveSettingsRecord wanted = SaveSettings;
    // clear() leaves index -1, which the handlers ignore, but adding entries to an empty list
    // selects row 0 and stores it. With a remembered colorFormat of 5, SaveSettings holds 0 from
    // here until the record is put back below.
    cboColorFormat->clear();
    // The row number is the stored value (0 is 24 bit, 5 is Mono), so the order of the entries
    // must not change, or remembered settings would take on another meaning. The same goes for the
    // other three lists.
    cboColorFormat->addItems({QStringLiteral("24 bit"), QStringLiteral("256 Color"), QStringLiteral("256 Grayscale"),
                              QStringLiteral("16 Color"), QStringLiteral("16 Grayscale"), QStringLiteral("Mono"),
                              QStringLiteral("Mono BW")});
    cboTIFFCompression->clear();
    cboTIFFCompression->addItems(
        {QStringLiteral("None"), QStringLiteral("PackBits (RLE)"), QStringLiteral("CCITT Group 4")});
    cboAppendMode->clear();
    cboAppendMode->addItems({QStringLiteral("Beginning of file"), QStringLiteral("End of file")});
    cboOutputMode->clear();
    cboOutputMode->addItems({QStringLiteral("Overwrite"), QStringLiteral("New File")});

    // Put back before the first selection: if a stored value turns out to lie outside its list,
    // the error leaves SaveSettings as it was and not with the zeros from filling the lists.
    m_chosen = wanted;
    remember();
    selectIndex(cboTIFFCompression, wanted.compression);
    selectIndex(cboColorFormat, wanted.colorFormat);
    selectIndex(cboAppendMode, wanted.AppendMode);
    selectIndex(cboOutputMode, wanted.OutputMode);
    // Only 0 and 1 are accepted; a stored 2 raises the same error as an index outside a list.
    switch (wanted.ProcessEditingList) {
    case 0: chkProcessEditingList->setCheckState(Qt::Unchecked); break;
    case 1: chkProcessEditingList->setCheckState(Qt::Checked); break;
    default: vbRaise(vb::errInvalidPropertyValue);
    }
    picOcr->setInstalledLanguages(pageocr::installedLanguages());
    picOcr->setChoice(wanted.Ocr);
    // If the OCR row signals a change while it is being filled, picOcr_Change stores what the row
    // then shows. Putting the record back once more means that opening the panel alone does not
    // alter the remembered choice.
    m_chosen = wanted;
    remember();
    // Comes after the filling because a list's size hint depends on its entries, which did not
    // exist yet in the constructor.
    fitLists();
}

void frmDialogExtension::fitLists()
{
    // A list as wide as its longest entry in this font; the append group and the panel grow with it.
    int grow = 0;
    for (QComboBox* c : {cboAppendMode, cboOutputMode}) {
        const int want = c->sizeHint().width();
        // Each list gets its own wanted width, while the group grows by the larger difference.
        // Example: two lists 113 wide that want 130 and 120 give grow = 17.
        if (want > c->width()) {
            grow = std::max(grow, want - c->width());
            c->resize(want, c->height());
        }
    }
    if (grow == 0)
        return;
    // The group is widened first, since the panel's new width is taken from the group's right
    // edge.
    picAppendMode->resize(picAppendMode->width() + grow, picAppendMode->height());
    setFixedSize(std::max(width(), picAppendMode->geometry().right() + 8), height());
}

void frmDialogExtension::cboTIFFCompression_Click()
{
    // Index -1 comes from clear() while subSetUp refills the list and is not a choice of the user.
    if (cboTIFFCompression->currentIndex() < 0)
        return;
    m_chosen.compression = int16_t(cboTIFFCompression->currentIndex());
    remember();
}

void frmDialogExtension::cboColorFormat_Click()
{
    if (cboColorFormat->currentIndex() < 0)
        return;
    m_chosen.colorFormat = int16_t(cboColorFormat->currentIndex());
    remember();
}

void frmDialogExtension::cboAppendMode_Click()
{
    // The field is a uint8_t, so storing -1 would turn it into 255, which selectIndex would refuse
    // at the next set-up.
    if (cboAppendMode->currentIndex() < 0)
        return;
    m_chosen.AppendMode = uint8_t(cboAppendMode->currentIndex());
    remember();
}

void frmDialogExtension::cboOutputMode_Click()
{
    if (cboOutputMode->currentIndex() < 0)
        return;
    m_chosen.OutputMode = uint8_t(cboOutputMode->currentIndex());
    remember();
}

void frmDialogExtension::chkProcessEditingList_Click()
{
    // No guard is needed here: the result is 0 or 1, the two values that subSetUp accepts.
    m_chosen.ProcessEditingList = chkProcessEditingList->isChecked() ? 1 : 0;
    remember();
}

void frmDialogExtension::picOcr_Change()
{
    m_chosen.Ocr = picOcr->choice();
    remember();
    // Looked at after storing, so a choice is remembered even when its language has a problem. The
    // message takes the place of the help text until another control's help replaces it.
    const QString problem = picOcr->languageProblem();
    if (!problem.isEmpty())
        lblMessage->setText(problem);
}
