/*
 * Turns SANE descriptors into Option values and converts those values between device words,
 * numbers and text. describeOption fixes the type and size first, then passes the Option to
 * describeConstraint, which depends on the type being set. After that the Option is enough on its
 * own: valueText decodes device bytes and valueBytes encodes text, sharing one pair of word
 * conversions. valueBytes checks the form of a value but not its constraint, so a caller that
 * needs an allowed number goes through nearestAllowed first.
 */
#include "platform/sane/SaneOptions.h"
#include <sane/saneopts.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace sane {

namespace {
// An int, so that comparing it with a descriptor's size stays signed: a size of -4 is below one
// word, not a huge unsigned number.
constexpr int kWord = int(sizeof(SANE_Word));

QString boundedText(const char* s)
{
    if (!s)
        return {};
    // The limit counts bytes, not characters, and strnlen stops there even when the text has no
    // terminating zero.
    return QString::fromUtf8(s, qsizetype(strnlen(s, size_t(kMaxTextChars))));
}

// A device's enum fields may hold any number: read as integers, never as the enum types.
template <typename E> int rawInt(const E& field)
{
    static_assert(sizeof(E) == sizeof(int));
    int v;
    std::memcpy(&v, &field, sizeof v);
    return v;
}

// Fixed words count 1/65536ths: the word 98304 is 1.5 for a Fixed option and 98304 for an Int one.
double fromWord(const Option& o, SANE_Word w) { return o.type == OptionType::Fixed ? SANE_UNFIX(w) : double(w); }

std::optional<SANE_Word> toWord(const Option& o, double v)
{
    // std::clamp lets a NaN through and llround has no defined result for it, so it has to be
    // refused before both.
    if (!std::isfinite(v))
        return std::nullopt;
    if (o.type == OptionType::Fixed) {
        // SANE's fixed point holds -32768 to just under 32768.
        v = std::clamp(v, -32768.0, 32767.99998);
        // The upper bound times 65536 is about 2147483646.7 and rounds to 2147483647, the largest
        // word; 32768 would give one more and not fit.
        return SANE_Word(std::llround(v * (1 << SANE_FIXED_SCALE_SHIFT)));
    }
    v = std::clamp(v, double(std::numeric_limits<SANE_Word>::min()), double(std::numeric_limits<SANE_Word>::max()));
    return SANE_Word(std::llround(v));
}

// Needs o.type to be set already. Each early return leaves the constraint at None, so the option
// itself stays usable. The union in the descriptor is read only through the member that its
// constraint_type names.
void describeConstraint(const SANE_Option_Descriptor* d, Option& o)
{
    switch (rawInt(d->constraint_type)) {
    case SANE_CONSTRAINT_RANGE: {
        const SANE_Range* r = d->constraint.range;
        if (!r || !o.isNumber())
            return;
        const double lo = fromWord(o, r->min), hi = fromWord(o, r->max), q = fromWord(o, r->quant);
        if (lo > hi)
            return;
        o.constraint = OptionConstraint::Range;
        o.min = lo;
        o.max = hi;
        // Zero means "no steps" to nearestAllowed, which divides by quant only when it is
        // positive.
        o.quant = q > 0 ? q : 0;
        return;
    }
    case SANE_CONSTRAINT_WORD_LIST: {
        const SANE_Word* list = d->constraint.word_list;
        if (!list || !o.isNumber() || list[0] <= 0)
            return;
        // The first word is the number of entries that follow: {3, 75, 150, 300} gives three
        // values, read from index 1.
        const int n = std::min(int(list[0]), kMaxListEntries);
        for (int i = 1; i <= n; ++i)
            o.words.push_back(fromWord(o, list[i]));
        o.constraint = OptionConstraint::WordList;
        return;
    }
    case SANE_CONSTRAINT_STRING_LIST: {
        const SANE_String_Const* list = d->constraint.string_list;
        if (!list || o.type != OptionType::String)
            return;
        // A null pointer ends the list; the entry limit ends it when none comes.
        for (int i = 0; i < kMaxListEntries && list[i]; ++i)
            o.strings << boundedText(list[i]);
        if (!o.strings.isEmpty())
            o.constraint = OptionConstraint::StringList;
        return;
    }
    default: return;
    }
}
}

std::optional<Option> describeOption(const SANE_Option_Descriptor* d, int index, const QString& group)
{
    if (!d)
        return std::nullopt;
    Option o;
    o.index = index;
    o.name = boundedText(d->name);
    o.title = boundedText(d->title);
    o.description = boundedText(d->desc);
    o.group = group;
    switch (rawInt(d->type)) {
    case SANE_TYPE_BOOL: o.type = OptionType::Bool; break;
    case SANE_TYPE_INT: o.type = OptionType::Int; break;
    case SANE_TYPE_FIXED: o.type = OptionType::Fixed; break;
    case SANE_TYPE_STRING: o.type = OptionType::String; break;
    case SANE_TYPE_BUTTON: o.type = OptionType::Button; break;
    case SANE_TYPE_GROUP: o.type = OptionType::Group; break;
    default: return std::nullopt;
    }
    if (o.title.isEmpty())
        o.title = o.name;
    // The size must suit the type before anything divides or copies by it. An Int of 12 bytes
    // passes as three values, one of 6 bytes is refused, and a Bool is exactly one word. Button
    // and Group sizes are not checked because they are replaced by 0 below.
    switch (o.type) {
    case OptionType::Bool:
        if (d->size != kWord)
            return std::nullopt;
        break;
    case OptionType::Int:
    case OptionType::Fixed:
        if (d->size < kWord || d->size > kMaxValueBytes || d->size % kWord != 0)
            return std::nullopt;
        break;
    case OptionType::String:
        if (d->size < 1 || d->size > kMaxValueBytes)
            return std::nullopt;
        break;
    default: break;
    }
    o.size = (o.type == OptionType::Button || o.type == OptionType::Group) ? 0 : d->size;
    o.count = o.isNumber() || o.type == OptionType::Bool ? o.size / kWord : 1;
    const int unit = rawInt(d->unit);
    // The cast relies on OptionUnit listing its units in the same order as SANE_Unit; a number
    // outside that list becomes None.
    o.unit = unit >= SANE_UNIT_NONE && unit <= SANE_UNIT_MICROSECOND ? OptionUnit(unit) : OptionUnit::None;
    o.active = SANE_OPTION_IS_ACTIVE(d->cap);
    // A device that claims both hard and soft selection breaks SANE's rules: the program leaves it alone.
    o.settable = (d->cap & SANE_CAP_SOFT_SELECT) && !(d->cap & SANE_CAP_HARD_SELECT);
    // An option that can be set counts as readable even if the device leaves out the detect bit.
    o.readable = (d->cap & SANE_CAP_SOFT_DETECT) || o.settable;
    o.advanced = d->cap & SANE_CAP_ADVANCED;
    o.automatic = d->cap & SANE_CAP_AUTOMATIC;
    if (o.type == OptionType::Group) {
        o.settable = o.readable = false;
        return o;
    }
    describeConstraint(d, o);
    return o;
}

QString numberText(const Option& o, double v)
{
    if (!std::isfinite(v))
        return QStringLiteral("0");
    // The clamp keeps the number inside what llround can return.
    if (o.type != OptionType::Fixed)
        return QString::number(std::llround(std::clamp(v, -1e15, 1e15)));
    QString s = QString::number(v, 'f', 4);
    // Trims "2.5000" to "2.5" and "300.0000" to "300": once the point is gone the loop stops, so
    // the zeros of 300 itself stay.
    while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.')))
        s.chop(1);
    // A small negative such as -0.00001 is rounded to zero but keeps its sign.
    return s == u"-0" ? QStringLiteral("0") : s;
}

QString valueText(const Option& o, const void* data, int size)
{
    if (!data || size <= 0)
        return {};
    const char* bytes = static_cast<const char*>(data);
    switch (o.type) {
    case OptionType::Bool: {
        if (size < kWord)
            return {};
        SANE_Word w;
        std::memcpy(&w, bytes, sizeof w);
        return w ? QStringLiteral("yes") : QStringLiteral("no");
    }
    case OptionType::Int:
    case OptionType::Fixed: {
        // Whichever is smaller limits the reading: 10 bytes for an option of three values give
        // two, and the odd bytes are ignored.
        const int n = std::min(size / kWord, o.count);
        QStringList parts;
        for (int i = 0; i < n; ++i) {
            SANE_Word w;
            // Copied, because the buffer need not be aligned for a word.
            std::memcpy(&w, bytes + i * kWord, sizeof w);
            parts << numberText(o, fromWord(o, w));
        }
        return parts.join(u',');
    }
    case OptionType::String:
        return QString::fromUtf8(bytes, qsizetype(strnlen(bytes, size_t(std::min(size, kMaxValueBytes)))));
    default: return {};
    }
}

std::optional<std::vector<char>> valueBytes(const Option& o, const QString& text)
{
    switch (o.type) {
    case OptionType::Bool: {
        const QString t = text.trimmed().toLower();
        SANE_Word w;
        if (t == u"yes" || t == u"true" || t == u"1" || t == u"on")
            w = SANE_TRUE;
        else if (t == u"no" || t == u"false" || t == u"0" || t == u"off")
            w = SANE_FALSE;
        else
            return std::nullopt;
        std::vector<char> out(sizeof w);
        std::memcpy(out.data(), &w, sizeof w);
        return out;
    }
    case OptionType::Int:
    case OptionType::Fixed: {
        const QStringList parts = text.split(u',');
        if (parts.size() != o.count)
            return std::nullopt;
        std::vector<char> out(size_t(o.count) * sizeof(SANE_Word));
        for (int i = 0; i < o.count; ++i) {
            bool ok = false;
            const double v = parts[i].trimmed().toDouble(&ok);
            const std::optional<SANE_Word> w = ok ? toWord(o, v) : std::nullopt;
            if (!w)
                return std::nullopt;
            std::memcpy(out.data() + size_t(i) * sizeof(SANE_Word), &*w, sizeof(SANE_Word));
        }
        return out;
    }
    case OptionType::String: {
        const QByteArray b = text.toUtf8();
        // An equal length is refused too, since the terminating zero needs a byte: size 8 takes at
        // most 7 bytes of UTF-8. A zero inside the text would end it early.
        if (b.size() >= o.size || b.contains('\0'))
            return std::nullopt;
        std::vector<char> out(size_t(o.size), '\0');
        std::memcpy(out.data(), b.constData(), size_t(b.size()));
        return out;
    }
    // An empty vector is a valid answer here, distinct from nothing: a button has no value to
    // send.
    case OptionType::Button: return std::vector<char>();
    default: return std::nullopt;
    }
}

double nearestAllowed(const Option& o, double v)
{
    if (o.constraint == OptionConstraint::Range) {
        if (!std::isfinite(v))
            return o.min;
        v = std::clamp(v, o.min, o.max);
        if (o.quant > 0) {
            // Steps count from the minimum, not from zero: with minimum 5 and step 10, 18 becomes
            // 15.
            const double steps = std::round((v - o.min) / o.quant);
            v = o.min + steps * o.quant;
            // Rounding can pass a maximum that lies between steps: for 0 to 100 in steps of 40,
            // 100 rounds to 120 and goes back to 80. The small margin keeps floating-point noise
            // from costing a whole step.
            if (v > o.max + 1e-9)
                v -= o.quant;
            v = std::clamp(v, o.min, o.max);
        }
        return v;
    }
    if (o.constraint == OptionConstraint::WordList && !o.words.empty()) {
        // A tie keeps the earlier entry, and a v that is not finite gives the first.
        double best = o.words.front();
        for (double w : o.words)
            if (std::isfinite(v) && std::abs(w - v) < std::abs(best - v))
                best = w;
        return best;
    }
    return v;
}

QString unitText(OptionUnit unit)
{
    switch (unit) {
    case OptionUnit::Pixel: return QStringLiteral("px");
    case OptionUnit::Bit: return QStringLiteral("bit");
    case OptionUnit::Mm: return QStringLiteral("mm");
    case OptionUnit::Dpi: return QStringLiteral("dpi");
    case OptionUnit::Percent: return QStringLiteral("%");
    case OptionUnit::Microsecond: return QStringLiteral("µs");
    default: return {};
    }
}

// The first match wins. The pointer leads into options and holds only as long as that vector is
// not changed.
const Option* findOption(const std::vector<Option>& options, const QString& name)
{
    for (const Option& o : options)
        if (o.type != OptionType::Group && o.name == name)
            return &o;
    return nullptr;
}

const QStringList& commonOptionNames()
{
    static const QStringList names = {QStringLiteral(SANE_NAME_SCAN_SOURCE), QStringLiteral(SANE_NAME_SCAN_MODE),
                                      QStringLiteral(SANE_NAME_SCAN_RESOLUTION), QStringLiteral(SANE_NAME_BRIGHTNESS),
                                      QStringLiteral(SANE_NAME_CONTRAST)};
    return names;
}

const QStringList& geometryOptionNames()
{
    // scanBedOf picks the corners by position in this list, so the order must stay.
    static const QStringList names = {QStringLiteral(SANE_NAME_SCAN_TL_X), QStringLiteral(SANE_NAME_SCAN_TL_Y),
                                      QStringLiteral(SANE_NAME_SCAN_BR_X), QStringLiteral(SANE_NAME_SCAN_BR_Y)};
    return names;
}
}
