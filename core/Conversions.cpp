/*
 * Converts text and doubles to numbers with range checks. Text is first parsed to a double, with
 * "&" literals taking their own path; the integer conversions then round half to even and check
 * the range of the target type. Text that cannot be parsed raises a type mismatch and a value out
 * of range an overflow, both through vbRaise.
 */
#include "core/Conversions.h"
#include "core/VbError.h"
#include <QLocale>
#include <cmath>
#include <limits>

namespace conv {
namespace {
bool parseRadix(const QString& t, double& out)
{
    if (t.size() < 3 || t[0] != QLatin1Char('&'))
        return false;
    const QChar kind = t[1].toUpper();
    int base = 0;
    if (kind == QLatin1Char('H'))
        base = 16;
    else if (kind == QLatin1Char('O'))
        base = 8;
    else
        return false;
    QString digits = t.mid(2);
    if (digits.endsWith(QLatin1Char('&')) || digits.endsWith(QLatin1Char('%')))
        digits.chop(1);
    if (digits.isEmpty())
        return false;
    bool ok = false;
    const qulonglong raw = digits.toULongLong(&ok, base);
    if (!ok || raw > 0xFFFFFFFFull)
        vbRaise(vb::errOverflow);
    // Short literals are 16-bit values, longer ones 32-bit: &HFFFF is -1, &HFFFF& stays 65535 only with
    // the explicit suffix.
    const bool longSuffix = t.endsWith(QLatin1Char('&'));
    // Hex is judged by its digit count and octal by its value: &H0FFFF has five digits and gives
    // 65535, while &O177777 gives -1.
    if (!longSuffix && raw <= 0xFFFF && (base == 16 ? digits.size() <= 4 : raw <= 0177777))
        out = static_cast<int16_t>(static_cast<uint16_t>(raw));
    else
        out = static_cast<int32_t>(static_cast<uint32_t>(raw));
    return true;
}

bool parse(const QString& text, double& out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (t.startsWith(QLatin1Char('&')))
        return parseRadix(t, out);
    bool ok = false;
    QString s = t;
    // Commas are dropped wherever they stand, so "1,2,3" reads as 123. The C locale below keeps
    // the point as decimal separator whatever the system's language.
    s.remove(QLatin1Char(','));  // thousands separators
    out = QLocale::c().toDouble(s, &ok);
    if (!ok || !std::isfinite(out))
        return false;
    return true;
}

double parseOrRaise(const QString& text)
{
    double v = 0;
    if (!parse(text, v))
        vbRaise(vb::errTypeMismatch);
    return v;
}

template <class T> T checked(double v)
{
    // Rounding comes before the range check: for a byte, 254.5 gives 254 and 255.4 gives 255, but
    // 255.5 becomes 256 and overflows. The test is written as a negated "in range" so that NaN,
    // which fails every comparison, raises too.
    const double r = roundHalfEven(v);
    if (!(r >= static_cast<double>(std::numeric_limits<T>::min())
          && r <= static_cast<double>(std::numeric_limits<T>::max())))
        vbRaise(vb::errOverflow);
    return static_cast<T>(r);
}
}

double roundHalfEven(double v) { return std::nearbyint(v); }  // default FE_TONEAREST is half-to-even

bool isNumeric(const QString& text)
{
    double v = 0;
    try {
        return parse(text, v);
    } catch (const VbError&) {
        // The overflow is raised inside parseRadix, before parse can return a result.
        return true;  // a hex literal that overflows is still numeric
    }
}

double toDouble(const QString& text) { return parseOrRaise(text); }
int32_t toLong(const QString& text) { return checked<int32_t>(parseOrRaise(text)); }
int16_t toInteger(const QString& text) { return checked<int16_t>(parseOrRaise(text)); }
uint8_t toByte(const QString& text) { return checked<uint8_t>(parseOrRaise(text)); }
int32_t toLong(double v) { return checked<int32_t>(v); }
int16_t toInteger(double v) { return checked<int16_t>(v); }
uint8_t toByte(double v) { return checked<uint8_t>(v); }

bool toBoolean(const QString& text)
{
    // The two words are tried first because the number parser would refuse them.
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // No rounding takes place, so "0.1" is true although toLong would make it 0.
    return parseOrRaise(t) != 0.0;
}

QString fromBoolean(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }
}
