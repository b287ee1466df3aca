/*
 * Holds the limits of the editor's number boxes and applies them twice: fncNumericKeyPasses
 * filters single keys, and fncClampBoxText later turns the whole text into a value in range.
 * fncRatioOther scales one dimension to match another.
 */
#include "tasks/editor/NumericBoxes.h"
#include "core/Conversions.h"
#include "core/VbError.h"
#include <array>
#include <limits>

const NumericBoxRule& numericBoxRule(NumericBox box)
{
    // Indexed by the NumericBox value, so rows must keep the enum's order. The crop maxima of 0
    // are replaced by the image size in fncClampBoxText.
    static const std::array<NumericBoxRule, 9> rules{{
        {"45", true, 0, 360},    // Degrees
        {"0", true, -180, 180},  // TextAngle
        {"0", false, 0, 800},    // FrameSize
        {"0", false, 0, 800},    // CanvasCustom
        {"0", false, 0, 0},      // CropTop: image height
        {"0", false, 0, 0},      // CropLeft: image width
        {"0", false, 0, 0},      // CropRight: image width
        {"0", false, 0, 0},      // CropBottom: image height
        {"0", false, 0, 200},    // FontSize
    }};
    return rules[size_t(box)];
}

bool fncNumericKeyPasses(NumericBox box, QChar c)
{
    // isDigit() also accepts other scripts' digits; the second test leaves only 0 to 9.
    if (c.isDigit() && c.unicode() < 128)
        return true;
    return c == QLatin1Char('-') && numericBoxRule(box).minusPasses;
}

QString fncClampBoxText(NumericBox box, const QString& text, int32_t imageWidth, int32_t imageHeight)
{
    const NumericBoxRule& rule = numericBoxRule(box);
    int32_t maximum = rule.maximum;
    if (box == NumericBox::CropTop || box == NumericBox::CropBottom)
        maximum = imageHeight;
    else if (box == NumericBox::CropLeft || box == NumericBox::CropRight)
        maximum = imageWidth;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString::fromLatin1(rule.defaultText);
    bool ok = false;
    const int v = t.toInt(&ok);
    // Text such as "4-5", which the key filter lets through for Degrees, gives the maximum, 360.
    if (!ok || v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
        return QString::number(maximum);
    if (v > maximum)
        return QString::number(maximum);
    if (v < rule.minimum)
        return QString::number(rule.minimum);
    return QString::number(v);
}

int32_t fncRatioOther(int32_t value, int32_t thisBase, int32_t otherBase)
{
    if (thisBase == 0)
        vbRaise(vb::errDivisionByZero);
    // 300 on a base of 600 with other base 400 gives 200.
    return conv::toLong(double(value) / double(thisBase) * double(otherBase));
}
