/*
 * Builds the panel of the text task, reacts to its controls and moves their state to and from the
 * settings record. User input arrives through the connected signals, and the handlers mark the
 * task as changed and adjust which sub-panes are visible. resetOptions loads a stored record into
 * the controls, storeOptions writes them back, and readValues takes a snapshot of them for the
 * task's run. The controls live in the shared struct c, so buildPanel must run before the other
 * methods. The combo boxes are made elsewhere and may be null, which is why they are tested before
 * use.
 */
#include "mainwindow/taskeditor/TextTask.h"
#include "controls/fonts/modFontsCombo.h"
#include "core/LongOperation.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/taskeditor/PanelBuilder.h"
#include "mainwindow/taskeditor/TaskEditor.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

using namespace panelbuild;

// Lays the controls out on a three-column grid. Combo boxes that already exist are moved into this
// panel, while the remaining controls are created here with the panel, or a pane inside it, as the
// parent that owns them.
void TextTask::buildPanel()
{
    QWidget* p = c.picText;
    if (c.ComboFilter) {
        // The filter list belongs to the text panel's options and is never shown.
        c.ComboFilter->setParent(p);
        // Hidden explicitly, since the list is in no layout and would otherwise appear at the
        // panel's top left corner along with the panel.
        c.ComboFilter->hide();
    }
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
        // Being editable gives the combo box its line edit, which connectFontSize, clampBoxes and
        // storeOptions rely on.
        c.comboFontSize->setEditable(true);
        c.comboFontSize->setMaximumWidth(80);
        g->addWidget(c.comboFontSize, 3, 0);
    }
    // The three style boxes share one small widget, so they take a single grid cell two columns
    // wide beside the font size.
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
    // The order of the captions matters: index 0 is Horizontal, and the handlers show the
    // alignment pane for that index.
    c.picTextOrientation = pane("picTextOrientation", p);
    c.OptTextOrientation =
        options("OptTextOrientation", {QStringLiteral("Horizontal"), QStringLiteral("Vertical")}, c.picTextOrientation);
    auto* oh = row(c.picTextOrientation);
    for (QRadioButton* b : c.OptTextOrientation)
        oh->addWidget(b);
    g->addWidget(c.picTextOrientation, 7, 0, 1, 3);
    c.picTextAlignment = pane("picTextAlignment", p);
    c.OptTextAlignment =
        options("OptTextAlignment", {QStringLiteral("Left"), QStringLiteral("Centre"), QStringLiteral("Right")},
                c.picTextAlignment);
    auto* ah = row(c.picTextAlignment);
    for (QRadioButton* b : c.OptTextAlignment)
        ah->addWidget(b);
    g->addWidget(c.picTextAlignment, 8, 0, 1, 3);
    // The angle row stands in for orientation and alignment when the position is picked with the
    // mouse. It starts hidden, and cboPosition_Click shows it at index 9.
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
    // The box gets no place in the grid and stays hidden, but it must exist: connectHandlers
    // connects it and readValues reads its state.
    c.chkAntiAlias = check("chkAntiAlias", QStringLiteral("Anti-Alias"), p);
    c.chkAntiAlias->hide();
}

// Needs the controls made by buildPanel. A second call would connect the signals twice and run the
// handlers twice for one action.
void TextTask::connectHandlers()
{
    connectOptions(c.OptTextAlignment, &TextTask::OptTextAlignment_Click);
    if (c.ComboFilter)
        connect(c.ComboFilter, &QComboBox::currentIndexChanged, this, &TextTask::ComboFilter_Click);
    connect(c.txtDraw, &QPlainTextEdit::textChanged, this, &TextTask::txtDraw_Change);
    connectFontSize();
    connect(c.chkAntiAlias, &QCheckBox::toggled, this, &TextTask::chkAntiAlias_Click);
    connectOptions(c.OptTextOrientation, &TextTask::OptTextOrientation_Click);
    if (c.cboPosition)
        connect(c.cboPosition, &QComboBox::currentIndexChanged, this, &TextTask::cboPosition_Click);
    connect(c.chkTransparent, &QCheckBox::toggled, this, &TextTask::chkTransparent_Click);
    if (c.ComboFontFamily)
        connect(c.ComboFontFamily, &QComboBox::currentIndexChanged, this, &TextTask::ComboFontFamily_Click);
    connect(c.chkTextBold, &QCheckBox::toggled, this, &TextTask::chkTextBold_Click);
    connect(c.chkTextItalic, &QCheckBox::toggled, this, &TextTask::chkTextItalic_Click);
    connect(c.chkTextUnderline, &QCheckBox::toggled, this, &TextTask::chkTextUnderline_Click);
    // The angle has two controls, a text box and a scroll bar. Typing goes through a key filter, a
    // change handler and a clamp on leaving the box; moving the bar writes its value into the box.
    connectNumericBox(c.txtTextAngle, &TextTask::txtTextAngle_KeyPress, &TextTask::txtTextAngle_Change,
                      &TextTask::txtTextAngle_LostFocus);
    connect(c.vsbTextAngle, &QScrollBar::valueChanged, this, &TextTask::vsbTextAngle_Change);
    connect(c.cmdTextBackground, &ColourSwatch::Click, this, &TextTask::cmdTextBackground_Click);
    connect(c.cmdTextColor, &ColourSwatch::Click, this, &TextTask::cmdTextColor_Click);
}

// The font size is a list with an editable box: the box is a numeric box, and Enter in it presses the
// default button "Preview" as in every box of the panels.
void TextTask::connectFontSize()
{
    if (!c.comboFontSize)
        return;
    // Covers a choice from the list. Typing into the box does not change the index, so it needs
    // the line edit's own signals below.
    connect(c.comboFontSize, &QComboBox::currentIndexChanged, this, &TextTask::comboFontSize_Click);
    QLineEdit* e = c.comboFontSize->lineEdit();
    // A combo box has no line edit unless it is editable.
    if (!e)
        return;
    filterKeys(e, [this](QChar ch) { return comboFontSize_KeyPress(ch); });
    // textEdited reports typing by the user but not setText, so the text that comboFontSize_Change
    // writes does not call it again.
    connect(e, &QLineEdit::textEdited, this, &TextTask::comboFontSize_Change);
    connect(e, &QLineEdit::editingFinished, this, &TextTask::comboFontSize_LostFocus);
    // Enter starts the Preview just when its button is enabled, so the key cannot do what a click
    // could not.
    connect(e, &QLineEdit::returnPressed, this, commandgate::guarded([this] {
                if (c.cmdApply->isEnabled())
                    ed.cmdApply_Click();
            }));
}

void TextTask::txtDraw_Change() { markChanged(); }

// Changes the family on a copy of the sample's font, so the bold, italic and underline set earlier
// survive the switch.
void TextTask::ComboFontFamily_Click()
{
    markChanged();
    QFont font = c.txtDraw->font();
    font.setFamily(c.ComboFontFamily->currentText());
    c.txtDraw->setFont(font);
}

void TextTask::comboFontSize_Click() { markChanged(); }

bool TextTask::comboFontSize_KeyPress(QChar KeyAscii) const
{
    return fncNumericKeyPasses(NumericBox::FontSize, KeyAscii);
}

// Never leaves the box empty while the user types. Deleting the last digit of "12" puts in a
// selected "0", so that typing 8 next gives "8" and not "08".
void TextTask::comboFontSize_Change()
{
    QLineEdit* e = c.comboFontSize->lineEdit();
    if (e->text().isEmpty()) {
        e->setText(QStringLiteral("0"));
        e->selectAll();
    }
    markChanged();
}

// The limits are applied on leaving the box and not on each key, because a number may be out of
// range while it is half typed. The text is written back just when clamping changed it, which
// spares the cursor and the undo history.
void TextTask::comboFontSize_LostFocus()
{
    QLineEdit* e = c.comboFontSize->lineEdit();
    const QString t = fncClampBoxText(NumericBox::FontSize, e->text());
    if (t != e->text())
        e->setText(t);
}

// The setter comes in as a pointer to a QFont member, so the three style boxes share this code.
// Working on a copy of the current font keeps the family and the other two styles.
void TextTask::restyleSample(void (QFont::*set)(bool), const QCheckBox* box)
{
    markChanged();
    QFont font = c.txtDraw->font();
    (font.*set)(box->isChecked());
    c.txtDraw->setFont(font);
}

void TextTask::chkTextBold_Click() { restyleSample(&QFont::setBold, c.chkTextBold); }
void TextTask::chkTextItalic_Click() { restyleSample(&QFont::setItalic, c.chkTextItalic); }
void TextTask::chkTextUnderline_Click() { restyleSample(&QFont::setUnderline, c.chkTextUnderline); }

void TextTask::cmdTextColor_Click() { colourPick(c.cmdTextColor); }
void TextTask::cmdTextBackground_Click() { colourPick(c.cmdTextBackground); }

void TextTask::chkTransparent_Click()
{
    // A transparent background has no colour to choose, so the swatch is hidden while the box is
    // checked.
    c.cmdTextBackground->setVisible(!c.chkTransparent->isChecked());
    markChanged();
}

// Position 9, "Mouse-Click Position", takes a clicked point and an angle in place of the orientation.
void TextTask::cboPosition_Click()
{
    markChanged();
    const int i = c.cboPosition->currentIndex();
    // The index is -1 when the list has no selection; the panes then stay as they are.
    if (i < 0)
        return;
    const bool mouse = i == 9;
    c.picTextOrientation->setVisible(!mouse);
    // Alignment needs both a fixed position and horizontal text. At index 4 with Horizontal
    // checked it is shown, with Vertical checked it is hidden, and at index 9 it is hidden
    // whatever the orientation.
    c.picTextAlignment->setVisible(!mouse && checkedIndex(c.OptTextOrientation) == 0);
    c.picTextOrientationCustom->setVisible(mouse);
    showLocationPane(mouse);
}

void TextTask::OptTextOrientation_Click(int Index)
{
    markChanged();
    // Alignment applies to horizontal text, which is index 0.
    c.picTextAlignment->setVisible(Index == 0);
}

void TextTask::OptTextAlignment_Click(int /*Index*/) { markChanged(); }

bool TextTask::txtTextAngle_KeyPress(QChar KeyAscii) const
{
    return fncNumericKeyPasses(NumericBox::TextAngle, KeyAscii);
}

void TextTask::txtTextAngle_Change() { numericBoxChange(c.txtTextAngle, NumericBox::TextAngle); }

void TextTask::txtTextAngle_LostFocus()
{
    // Brings the scroll bar into line with the clamped text. The two must agree because
    // storeOptions saves the bar's value while readValues hands on the box's text.
    setValueQuietlyIfInRange(c.vsbTextAngle, clampBox(c.txtTextAngle, NumericBox::TextAngle).toInt());
}

void TextTask::vsbTextAngle_Change()
{
    c.txtTextAngle->setText(QString::number(c.vsbTextAngle->value()));
    markChanged();
}

// The box is hidden; a change still counts for the Preview.
void TextTask::chkAntiAlias_Click() { setTaskChanged(true); }

void TextTask::ComboFilter_Click() { markChanged(); }

// Loads the stored options into the panel and returns whether there is any text to draw. Setting a
// control can emit its signal, so the handlers above may run during the load and mark the task; a
// caller that wants it unmarked has to clear the mark afterwards.
bool TextTask::resetOptions(const EditSettingsRecord& s)
{
    c.chkTextBold->setChecked(s.Text.AllowFontBold != 0);
    c.txtDraw->setPlainText(s.Text.Text);
    c.chkTransparent->setChecked(s.Text.AllowTransparent != 0);
    // Set directly because toggled is not emitted when the box already had the stored state, and
    // chkTransparent_Click would then not run.
    c.cmdTextBackground->setVisible(!c.chkTransparent->isChecked());
    c.cmdTextBackground->setColour(uint32_t(s.Text.Backgroundcolor));
    // No font chosen yet (-1), or a stored position that no longer exists (the fonts changed): the
    // desktop's sans-serif family.
    if (c.ComboFontFamily && c.ComboFontFamily->count() > 0)
        c.ComboFontFamily->setCurrentIndex(s.Text.fontFamily >= 0 && s.Text.fontFamily < c.ComboFontFamily->count()
                                               ? s.Text.fontFamily
                                               : fncSystemSansFontIndex(c.ComboFontFamily));
    // On an editable combo box this writes the text without looking for a list entry, so a size
    // that is not in the list is shown as well.
    if (c.comboFontSize)
        c.comboFontSize->setCurrentText(QString::number(s.Text.Fontsize));
    if (c.cboPosition)
        c.cboPosition->setCurrentIndex(std::clamp<int>(s.Text.TextPosition, 0, c.cboPosition->count() - 1));
    // Called directly for the same reason as the swatch: a position equal to the current one emits
    // no index change. Without a position list the location pane is off.
    showLocationPane(c.cboPosition && c.cboPosition->currentIndex() == 9);
    checkIndex(c.OptTextOrientation, s.Text.OptTextOrientation);
    c.cmdTextColor->setColour(uint32_t(s.Text.FontColor));
    // The stored filter is limited to the entries that exist: with 5 entries, a stored 7 selects
    // index 4 and a stored -1 selects index 0.
    if (c.ComboFilter && c.ComboFilter->count() > 0)
        c.ComboFilter->setCurrentIndex(std::clamp<int>(s.Text.Filter, 0, c.ComboFilter->count() - 1));
    checkIndex(c.OptTextAlignment, s.Text.OptTextAlignment);
    c.txtTextAngle->setText(QString::number(s.Text.Angle));
    // The box and the bar are both set from the stored angle, so they start out equal.
    setValueQuietlyIfInRange(c.vsbTextAngle, s.Text.Angle);
    return !c.txtDraw->toPlainText().isEmpty();
}

// The counterpart of resetOptions. It changes no control and writes a usable value even where a
// combo box is missing.
void TextTask::storeOptions(EditSettingsRecord& s) const
{
    s.Text.AllowFontBold = checkValue(c.chkTextBold);
    s.Text.Text = c.txtDraw->toPlainText();
    s.Text.AllowTransparent = checkValue(c.chkTransparent);
    s.Text.Backgroundcolor = int32_t(c.cmdTextBackground->colour());
    // No selection (-1) is stored as 0, the first family, as with the position and filter below.
    // The stored index has a meaning only for the present font list, hence the range test in
    // resetOptions.
    s.Text.fontFamily = int16_t(c.ComboFontFamily ? std::max(0, c.ComboFontFamily->currentIndex()) : 0);
    // Without an editable size list the size falls back to 12, the same default readValues uses.
    s.Text.Fontsize = c.comboFontSize && c.comboFontSize->lineEdit() ? boxNumber(c.comboFontSize->lineEdit()) : 12;
    s.Text.TextPosition = int16_t(c.cboPosition ? std::max(0, c.cboPosition->currentIndex()) : 0);
    // Anything but Horizontal is stored as 1, which includes the case of no button checked.
    s.Text.OptTextOrientation = uint8_t(checkedIndex(c.OptTextOrientation) == 0 ? 0 : 1);
    s.Text.FontColor = int32_t(c.cmdTextColor->colour());
    s.Text.Filter = int16_t(c.ComboFilter ? std::max(0, c.ComboFilter->currentIndex()) : 0);
    s.Text.OptTextAlignment = uint8_t(checkedIndex(c.OptTextAlignment));
    // Taken from the bar, whose value is a number within its own range, and not from the box,
    // whose text may be half typed.
    s.Text.Angle = int16_t(c.vsbTextAngle->value());
}

// Applies the limits without waiting for a box to lose focus, as when a command is started from
// the keyboard while the cursor is still in the box. The clamped results are not needed here, so
// they are dropped.
void TextTask::clampBoxes()
{
    clampBox(c.txtTextAngle, NumericBox::TextAngle);
    if (c.comboFontSize && c.comboFontSize->lineEdit())
        clampBox(c.comboFontSize->lineEdit(), NumericBox::FontSize);
}

// Collects what the panel shows at this moment. Font size and angle are passed as text, exactly as
// typed, so clampBoxes should have run first if the numbers must lie within their limits.
void TextTask::readValues(TaskPanelValues& v) const
{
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
}
