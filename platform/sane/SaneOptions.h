#pragma once
// A device's options as plain values: each SANE option descriptor copied and checked, because a device
// can answer anything. Texts, lists and value sizes are bounded, a constraint that makes no sense (a
// range whose minimum is above its maximum, a list without entries) is dropped, and values are turned
// into text and back by the option's own type and constraint. No SANE call is made here; reading and
// setting on an open device is in SaneOptionAccess.
#include <QString>
#include <QStringList>
#include <optional>
#include <sane/sane.h>
#include <vector>

namespace sane {

enum class OptionType { Bool, Int, Fixed, String, Button, Group };
enum class OptionUnit { None, Pixel, Bit, Mm, Dpi, Percent, Microsecond };
enum class OptionConstraint { None, Range, WordList, StringList };

struct Option {
    int index = 0;  // the descriptor's number on the device
    QString name;   // SANE's name ("mode", "tl-x"); "" for groups and some buttons
    QString title;
    QString description;
    QString group;  // title of the group the option is in ("" before the first group)
    OptionType type = OptionType::Int;
    OptionUnit unit = OptionUnit::None;
    int size = 0;   // bytes of the value (a string's with its terminating zero)
    int count = 1;  // values of a Bool, Int or Fixed option (more than one: an array)
    OptionConstraint constraint = OptionConstraint::None;
    double min = 0, max = 0, quant = 0;  // Range (Fixed options in their real values)
    std::vector<double> words;           // WordList
    QStringList strings;                 // StringList
    bool active = true;
    bool settable = false;  // the program may set it (SANE_CAP_SOFT_SELECT)
    bool readable = false;  // the program may read it (SANE_CAP_SOFT_DETECT)
    bool advanced = false;
    bool automatic = false;
    QString value;  // the current value as text; "" when it was not read

    bool isNumber() const { return type == OptionType::Int || type == OptionType::Fixed; }
    bool isArray() const { return count > 1; }
    // The user may change it now.
    bool editable() const { return active && settable && type != OptionType::Group; }
};

// Bounds on what a device may describe.
constexpr int kMaxValueBytes = 1 << 20;
constexpr int kMaxListEntries = 4096;
constexpr int kMaxTextChars = 4096;

// The descriptor as an Option, or nothing when it cannot be used at all (no descriptor, an unknown
// type, a value size that is negative, too large or does not fit the type). group is the title of the
// group the descriptor follows.
std::optional<Option> describeOption(const SANE_Option_Descriptor* d, int index, const QString& group);

// A number in the option's terms: Fixed options keep fractions, Int options are rounded.
QString numberText(const Option& o, double v);
// The text of a value of the option's size as the device holds it ("yes"/"no" for a switch, numbers
// separated by ",", the string up to its terminating zero). Never reads past size bytes.
QString valueText(const Option& o, const void* data, int size);
// The bytes for the device from a text (the option's size; strings padded with zeros); nothing when
// the text is not a value of this option (a word that is no number, a string too long, the wrong count).
std::optional<std::vector<char>> valueBytes(const Option& o, const QString& text);
// The allowed value nearest to v: within a range on its steps, or the nearest entry of a word list.
double nearestAllowed(const Option& o, double v);
// The option's unit as shown after a number ("mm", "dpi", "%", ...).
QString unitText(OptionUnit unit);

// The option named name in options, or nullptr.
const Option* findOption(const std::vector<Option>& options, const QString& name);

// The options a settings window shows first, in this order, when the device has them.
const QStringList& commonOptionNames();
// The scan area's four options (top-left x and y, bottom-right x and y).
const QStringList& geometryOptionNames();
}
