/*
 * Shows one scanner option as a label and an editor chosen by the option's type and constraint,
 * and passes the user's edits on through the changed callback. show() is the way in: it rebuilds
 * the editor only when there is none or the option's shape differs from the last one, then fill()
 * puts the value in. The handlers compare against m_option, so show() stores the new option first.
 * While fill() runs, m_filling silences report(), which keeps values coming from the device from
 * being sent back as edits.
 */
#include "mainwindow/acquisition/ScanOptionRow.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <cmath>
#include <limits>

using sane::Option;
using sane::OptionConstraint;
using sane::OptionType;

namespace {
// Usual resolutions offered for a device that takes any value of a range.
const double kPresetResolutions[] = {75, 100, 150, 200, 240, 300, 400, 600, 1200, 2400, 4800};

bool isEditedArray(const Option& o) { return o.isArray() && o.count <= ScanOptionRow::kMaxEditedArray; }

int decimalsFor(const Option& o)
{
    if (o.type != OptionType::Fixed)
        return 0;
    // Whole steps need no decimals. In a range, a quant of 1 or 50 gives 0 decimals, 0.5 gives 2
    // and 0.01 gives 4; a quant of 0, meaning no fixed step, gives 2. The tolerance absorbs
    // floating-point error.
    if (o.constraint == OptionConstraint::Range && o.quant >= 1 && std::abs(o.quant - std::round(o.quant)) < 1e-9)
        return 0;
    return o.quant >= 0.1 || o.quant == 0 ? 2 : 4;
}

double spinLimit(const Option& o, bool upper)
{
    if (o.constraint == OptionConstraint::Range)
        return upper ? o.max : o.min;
    // SANE carries these values as signed 16.16 fixed-point numbers; the limits are the
    // whole-number ends of that range.
    if (o.type == OptionType::Fixed)
        return upper ? 32767.0 : -32768.0;
    return upper ? double(std::numeric_limits<int>::max()) : double(std::numeric_limits<int>::min());
}
}

ScanOptionRow::ScanOptionRow(QWidget* parent, const QString& label, bool presets)
    : m_fixedLabel(label), m_presets(presets)
{
    m_label = new QLabel(label, parent);
    // The field outlives the editors that build() puts in it, so the layout and the label's buddy
    // stay valid when an editor is replaced.
    m_field = new QWidget(parent);
    m_fieldLayout = new QHBoxLayout(m_field);
    m_fieldLayout->setContentsMargins(0, 0, 0, 0);
    m_label->setBuddy(m_field);
}

ScanOptionRow::~ScanOptionRow() = default;

void ScanOptionRow::setVisible(bool visible)
{
    m_label->setVisible(visible);
    m_field->setVisible(visible);
}

QString ScanOptionRow::shapeOf(const Option& o) const
{
    // Holds what the choice and limits of the editor depend on. The current value is left out, so
    // a new value alone keeps the widget and its focus. The separator keeps neighbouring parts
    // apart: "1", "23" cannot read the same as "12", "3".
    QStringList parts{QString::number(int(o.type)), QString::number(int(o.constraint)),
                      QString::number(o.count),     QString::number(o.min),
                      QString::number(o.max),       QString::number(o.quant),
                      QString::number(o.size)};
    for (double w : o.words)
        parts << QString::number(w);
    parts << o.strings;
    return parts.join(QChar(0x1f));
}

void ScanOptionRow::report(const QString& text)
{
    if (!m_filling && changed)
        changed(m_option.name, text);
}

void ScanOptionRow::build(const Option& o)
{
    // Each handler below has its editor as context object, so deleting the editor also ends its
    // connections. The order of the branches matters: a string with a list must be caught before
    // the plain text field, and number arrays pass the numeric branches to reach the text field or
    // the label.
    delete m_editor;
    m_editor = nullptr;
    QWidget* parent = m_field;
    if (o.type == OptionType::Bool) {
        auto* box = new QCheckBox(parent);
        QObject::connect(box, &QCheckBox::toggled, box,
                         [this](bool on) { report(on ? QStringLiteral("yes") : QStringLiteral("no")); });
        m_editor = box;
    } else if (o.type == OptionType::Button) {
        auto* button = new QPushButton(o.title, parent);
        // Otherwise Enter pressed elsewhere in a dialog could press this button and set off the
        // device's action.
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, button, [this] { report(QString()); });
        m_editor = button;
    } else if (o.type == OptionType::String && o.constraint == OptionConstraint::StringList) {
        auto* list = new QComboBox(parent);
        list->addItems(o.strings);
        // A device's long entries must not widen the window: the list shows them in full when it opens.
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(16);
        // activated comes only from the user's choice, not from setCurrentIndex.
        QObject::connect(list, &QComboBox::activated, list, [this, list](int) { report(list->currentText()); });
        m_editor = list;
    } else if (o.isNumber() && !o.isArray()
               && (o.constraint == OptionConstraint::WordList
                   || (m_presets && o.constraint == OptionConstraint::Range))) {
        auto* list = new QComboBox(parent);
        std::vector<double> values = o.words;
        // Presets outside the range are dropped and the rest moved to a value the device allows. A
        // range of 100 to 600 keeps 100, 150, 200, 240, 300, 400 and 600.
        if (o.constraint == OptionConstraint::Range)
            for (double v : kPresetResolutions)
                if (v >= o.min && v <= o.max)
                    values.push_back(sane::nearestAllowed(o, v));
        // Two presets can land on the same allowed value when the step is coarse, so a text
        // already listed is not added again.
        for (double v : values)
            if (list->findText(sane::numberText(o, v)) < 0)
                list->addItem(sane::numberText(o, v));
        if (o.constraint == OptionConstraint::Range) {
            // Any value of the range may be typed; the device's answer is what the list then shows.
            list->setEditable(true);
            list->setInsertPolicy(QComboBox::NoInsert);
            // editingFinished also comes when the field merely loses focus; the comparison keeps
            // an unchanged value from being sent again.
            QObject::connect(list->lineEdit(), &QLineEdit::editingFinished, list, [this, list] {
                if (list->currentText() != m_option.value)
                    report(list->currentText().trimmed());
            });
        }
        QObject::connect(list, &QComboBox::activated, list, [this, list](int) {
            if (list->currentText() != m_option.value)
                report(list->currentText());
        });
        m_editor = list;
    } else if (o.isNumber() && !o.isArray()) {
        const QString suffix = sane::unitText(o.unit);
        if (o.type == OptionType::Fixed) {
            auto* spin = new QDoubleSpinBox(parent);
            spin->setDecimals(decimalsFor(o));
            spin->setRange(spinLimit(o, false), spinLimit(o, true));
            spin->setSingleStep(o.quant > 0 ? o.quant : 1.0);
            // Without tracking, typing 300 reports one change when the entry is finished instead
            // of 3, 30 and 300.
            spin->setKeyboardTracking(false);
            if (!suffix.isEmpty())
                spin->setSuffix(u' ' + suffix);
            // The option is captured by copy because the reference may no longer be valid when the
            // user edits the value.
            QObject::connect(spin, &QDoubleSpinBox::valueChanged, spin,
                             [this, o](double v) { report(sane::numberText(o, v)); });
            m_editor = spin;
        } else {
            auto* spin = new QSpinBox(parent);
            // Clamped while still a double, since converting a value outside the range of int is
            // undefined.
            spin->setRange(int(std::max(spinLimit(o, false), double(std::numeric_limits<int>::min()))),
                           int(std::min(spinLimit(o, true), double(std::numeric_limits<int>::max()))));
            spin->setSingleStep(o.quant >= 1 ? int(o.quant) : 1);
            spin->setKeyboardTracking(false);
            if (!suffix.isEmpty())
                spin->setSuffix(u' ' + suffix);
            QObject::connect(spin, &QSpinBox::valueChanged, spin, [this](int v) { report(QString::number(v)); });
            m_editor = spin;
        }
    } else if (o.type == OptionType::String || isEditedArray(o)) {
        auto* text = new QLineEdit(parent);
        text->setMinimumWidth(80);
        // A SANE string size includes the terminating zero, so a size of 32 leaves at most 31
        // characters. A size of 0 gives 0 rather than a negative length.
        if (o.type == OptionType::String)
            text->setMaxLength(std::max(0, std::min(o.size - 1, sane::kMaxTextChars)));
        QObject::connect(text, &QLineEdit::editingFinished, text, [this, text] {
            if (text->text() != m_option.value)
                report(text->text());
        });
        m_editor = text;
    } else {
        // A long array (a gamma table): its length only.
        m_editor = new QLabel(parent);
    }
    m_editor->setObjectName(QStringLiteral("opt_") + o.name);
    m_fieldLayout->addWidget(m_editor, 1);
}

void ScanOptionRow::fill(const Option& o)
{
    m_filling = true;
    if (auto* box = qobject_cast<QCheckBox*>(m_editor)) {
        box->setChecked(o.value == u"yes");
    } else if (auto* list = qobject_cast<QComboBox*>(m_editor)) {
        int i = list->findText(o.value);
        // A value the presets lack, such as 350 typed by the user and accepted by the device,
        // becomes an entry of its own and is selected.
        if (i < 0 && !o.value.isEmpty() && list->isEditable()) {
            list->addItem(o.value);
            i = list->count() - 1;
        }
        if (i >= 0)
            list->setCurrentIndex(i);
        else if (list->isEditable())
            list->setEditText(o.value);
    } else if (auto* spin = qobject_cast<QDoubleSpinBox*>(m_editor)) {
        spin->setValue(o.value.toDouble());
    } else if (auto* ispin = qobject_cast<QSpinBox*>(m_editor)) {
        ispin->setValue(o.value.toInt());
    } else if (auto* text = qobject_cast<QLineEdit*>(m_editor)) {
        text->setText(o.value);
        // Shows the beginning of a text longer than the field, not its end.
        text->setCursorPosition(0);
    } else if (auto* label = qobject_cast<QLabel*>(m_editor)) {
        label->setText(QStringLiteral("%1 values").arg(o.count));
    }
    m_filling = false;
}

void ScanOptionRow::show(const Option& o)
{
    const QString shape = shapeOf(o);
    m_option = o;
    if (!m_editor || shape != m_shape) {
        build(o);
        m_shape = shape;
    }
    QString title = m_fixedLabel.isEmpty() ? o.title : m_fixedLabel;
    // A button carries its title on its face, so the label beside it stays empty.
    if (o.type == OptionType::Button)
        title.clear();
    m_label->setText(title.isEmpty() ? QString() : title + u':');
    m_label->setToolTip(o.description);
    m_editor->setToolTip(o.description);
    fill(o);
    // Greyed: inactive, or shown for reading only.
    const bool editable = o.editable() && !(o.isArray() && !isEditedArray(o));
    m_editor->setEnabled(editable);
    // The label follows only the active state: an active option that can just be read keeps a
    // normal label beside its greyed editor.
    m_label->setEnabled(o.active);
}
