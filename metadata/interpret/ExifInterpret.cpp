/*
 * Turns raw EXIF values into readable text and tag names into display names. fncEXIFInterpret
 * first brings the name to the spelling the tables use, then interpret tries the special cases,
 * the arithmetic rules and last the code tables; the first rule that knows the tag decides, and a
 * tag without a rule gives the empty text. Failed conversions and divisions travel up as VbError,
 * and fncEXIFInterpret decides which of them become "NA". Both fncEXIFInterpret and
 * fncFormattedAttributed overwrite the global TrappingString.
 */
#include "metadata/interpret/ExifInterpret.h"
#include "core/Conversions.h"
#include "core/ErrorTrap.h"
#include "core/Globals.h"
#include "core/VbError.h"
#include "platform/imagebox/metadata/ImgMetadata.h"
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace {

using CodeTable = std::map<int32_t, const char*>;

// One tag whose value is a whole number with a fixed text for each code. The texts are string
// literals, so the plain pointers stay valid for the whole run.
struct TableRule {
    const char* tag;
    CodeTable codes;
    const char* otherwise;  // the text of every other code, or nullptr for the empty text
};

const std::vector<TableRule>& codeTables()
{
    // Built once, on the first call, and shared from then on. interpret stops at the first rule
    // whose tag matches, so a second rule for the same tag would never be reached. A code may be
    // left out: LightSource has no 16 and gives the empty text for it, while ColorSpace 2 gives
    // "NA".
    static const std::vector<TableRule> t = {
        {"Orientation",
         {{1, "Upper Left"},
          {2, "Upper Right"},
          {3, "Bottom Right"},
          {4, "Bottom Left"},
          {5, "Left Upper"},
          {6, "Right Upper"},
          {7, "Right bottom"},
          {8, "Left bottom"}},
         nullptr},
        {"ResolutionUnit", {{1, "No unit"}, {2, "Inches"}, {3, "Centimeters"}}, nullptr},
        {"YCbCrPositioning", {{1, "Center of pixel array"}, {2, "Datum point(co-sited)"}}, nullptr},
        {"ExposureProgram",
         {{1, "Manual control"},
          {2, "Normal program"},
          {3, "Aperture priority"},
          {4, "Shutter priority"},
          {5, "Program creative (slow program)"},
          {6, "Program action(high-speed program)"},
          {7, "Portrait mode"},
          {8, "Landscape mode"}},
         nullptr},
        {"MeteringMode",
         {{0, "Unknown"},
          {1, "Average"},
          {2, "Center weighted average"},
          {3, "Spot"},
          {4, "Multi-spot"},
          {5, "Multi-segment"},
          {6, "Partial"},
          {255, "Other"}},
         nullptr},
        {"LightSource",
         {{0, "Unknown"},
          {1, "Daylight"},
          {2, "Fluorescent"},
          {3, "Tungsten"},
          {4, "Flash"},
          {9, "Fine weather"},
          {10, "Cloudy weather"},
          {11, "Shade"},
          {12, "Daylight fluorescent (D 5700-7100K)"},
          {13, "Day white fluorescent (N 4600-5400K)"},
          {14, "Cool white fluorescent (W 3900-4500K)"},
          {15, "White fluorescent (WW 3200-3700K)"},
          {17, "Standard light A"},
          {18, "Standard light B"},
          {19, "Standard light C"},
          {20, "D55"},
          {21, "D65"},
          {22, "D75"},
          {23, "D50"},
          {24, "ISO studio tungesten"},
          {255, "Other light source"}},
         nullptr},
        {"Flash",
         {{0, "Flash did not fire"},
          {1, "Flash fired"},
          {5, "Strobe return light not detected"},
          {7, "Strobe return light detected"},
          {9, "Flash fired, compulsory flash mode"},
          {13, "Flash fired, compulsory flash mode, return light not detected"},
          {15, "Flash fired, compulsory flash mode, return light detected"},
          {16, "Flash did not fire, compulsory flash mode"},
          {24, "Flash did not fire, auto mode"},
          {25, "Flash fired, auto mode"},
          {29, "Flash fired, auto mode, return light not detected"},
          {31, "Flash fired, auto mode, return light detected"},
          {32, "No flash function"},
          {65, "Flash fired, red-eye reduction mode"},
          {69, "Flash fired, red-eye reduction mode, return light not detected"},
          {71, "Flash fired, red-eye reduction mode, return light detected"},
          {73, "Flash fired, compulsory flash mode, red-eye reduction mode"},
          {77, "Flash fired, compulsory flash mode, red-eye reduction mode, return light not detected"},
          {79, "Flash fired, compulsory flash mode, red-eye reduction mode, return light detected"},
          {89, "Flash fired, auto mode, red-eye reduction mode"},
          {93, "Flash fired, auto mode, return light not detected, red-eye reduction mode"},
          {95, "Flash fired, auto mode, return light detected, red-eye reduction mode"}},
         nullptr},
        {"ColorSpace", {{1, "sRGB"}, {65535, "Uncalibrated"}}, "NA"},
        {"CustomRendered", {{0, "Normal process"}, {1, "Custom process"}}, nullptr},
        {"ExposureMode",
         {{0, "Easy Shooting"}, {1, "Program"}, {2, "Tv-priority"}, {3, "Av-priority"}, {4, "Manual"}, {5, "A-DEP"}},
         nullptr},
        {"WhiteBalance",
         {{0, "Auto"}, {1, "Sunny"}, {2, "Cloudy"}, {3, "Tungsten"}, {4, "Fluorescent"}, {5, "Flash"}, {6, "Custom"}},
         nullptr},
        {"SceneCaptureType", {{0, "Standard"}, {1, "Landscape"}, {2, "Portrait"}, {3, "Night Scene"}}, nullptr},
        {"Contrast", {{0, "Normal"}, {1, "Soft"}, {2, "Hard"}}, nullptr},
        {"Saturation", {{0, "Normal"}, {1, "Low saturation"}, {2, "High saturation"}}, nullptr},
        {"Sharpness", {{0, "Normal"}, {1, "Soft"}, {2, "Hard"}}, nullptr},
        {"ISOSpeedRatings",
         {{0, "See ISOSpeedRatings Tag"}, {15, "Auto"}, {16, "50"}, {17, "100"}, {18, "200"}, {19, "400"}},
         nullptr},
        {"SensingMethod",
         {{1, "Not defined"},
          {2, "One-chip color area sensor"},
          {3, "Two-chip color area sensor"},
          {4, "Three-chip color area sensor"},
          {5, "Color sequential area sensor"},
          {7, "Trilinear sensor"},
          {8, "Color sequential linear sensor"}},
         nullptr},
        {"GainControl",
         {{0, "None"}, {1, "Low gain up"}, {2, "High gain up"}, {3, "Low gain down"}, {4, "High gain down"}},
         "NA"},
        {"SubjectDistanceRange", {{0, "Unknown"}, {1, "Macro"}, {2, "Close view"}, {3, "Distant view"}}, nullptr},
        {"FocalPlaneResolutionUnit", {{1, "pixels"}, {2, "dpi"}, {3, "dpcm"}}, "NA"},
        {"NewSubfileType", {{1, "Reduced Resolution"}, {2, "Single Page"}, {4, "Transparency Mask"}}, nullptr},
        {"SubfileType", {{1, "Full Resolution"}, {2, "Reduced Resolution"}, {3, "Single Page"}}, nullptr},
        {"Compression",
         {{1, "PackBytes"},
          {2, "CCITT Group3"},
          {3, "CCITT T4"},
          {4, "CCITT T6"},
          {5, "LZW"},
          {6, "JPEG"},
          {32773, "PackBits"}},
         nullptr},
        {"PhotometricInterpretation",
         {{0, "WhiteIsZero"},
          {1, "BlackIsZero"},
          {2, "RGB"},
          {3, "RGB Palette"},
          {4, "Transparency Mask"},
          {5, "CMYK"},
          {6, "YCbCr"},
          {8, "CIELab"}},
         nullptr},
        {"Threshholding", {{1, "No Dithering"}, {2, "Ordered Dither"}, {3, "Randomized"}}, nullptr},
        {"FillOrder", {{1, "Low in High"}, {2, "High in Low"}}, nullptr},
        {"PlanarConfiguration", {{1, "Chunky"}, {2, "Planar"}}, nullptr},
    };
    return t;
}

// A double in its shortest form with at most 15 significant digits ("2.8", "4", "0.333333333333333").
QString numberText(double v)
{
    if (v == 0)
        v = 0;  // no "-0"
    return QString::number(v, 'g', 15);
}

// Division as the classic runtime does it: 0/0 is an overflow (6), x/0 a division by zero (11).
double divide(double num, double den)
{
    // The two errors end differently in fncEXIFInterpret: the overflow from 0/0 is shown as "NA",
    // while the division by zero from 5/0 is thrown on to runTrapped.
    if (den == 0)
        vbRaise(num == 0 ? vb::errOverflow : vb::errDivisionByZero);
    return num / den;
}

// Scales by ten, rounds to a whole number and scales back, so 2.828 becomes 28.28, then 28, then
// 2.8. A half goes to the even neighbour: 0.25 gives 0.2 and 0.75 gives 0.8.
double roundOneDecimal(double v) { return conv::roundHalfEven(v * 10) / 10; }

// num / den with exactly two decimals, halves away from zero.
QString twoDecimals(double v)
{
    // The size is rounded without its sign, which is put back only when something is left. So -1/3
    // gives "-0.33", and -0.004 gives "0.00" instead of "-0.00".
    double r = std::round(std::abs(v) * 100) / 100;
    if (v < 0 && r != 0)
        r = -r;
    return QString::number(r, 'f', 2);
}

// Both parts are doubles so that 28/10 divides to 2.8 and not to 2.
struct Rational {
    double num, den;
};
Rational rational(const QString& value)
{
    // Neither part can fail: a half that is no number comes back as 0. A text like "x/y" is
    // therefore 0/0, which divide turns into an overflow and fncEXIFInterpret into "NA".
    return {double(fncRationalNumerator(value, QStringLiteral("/"))),
            double(fncRationalDenominator(value, QStringLiteral("/")))};
}

// The code rules that report nothing: a number out of range gives the empty text, a text that is no
// number gives itself.
QString unreportedCode(const QString& value, int32_t match1, int32_t match2, const char* hit, const char* other)
{
    int32_t code = 0;
    try {
        // The errors are caught here, because further up they would turn into "NA".
        code = conv::toLong(value);
    } catch (const VbError& e) {
        return e.number() == vb::errOverflow ? QString() : value;
    }
    return QString::fromLatin1(code == match1 || code == match2 ? hit : other);
}

// The whole text must match an entry after trimming, down to the two digits and the commas:
// "01,02,03,00" gives "YCrCb", while "1,2,3,0" gives the empty text.
QString componentsConfiguration(const QString& value)
{
    const QString v = value.trimmed();
    static const std::map<QString, const char*> texts = {
        {QStringLiteral("04,05,06,00"), "RGB"},
        {QStringLiteral("00,06,05,04"), "RGB"},
        {QStringLiteral("00,04,05,06"), "RGB"},
        {QStringLiteral("04,05,06"), "RGB"},
        {QStringLiteral("06,05,04"), "RGB"},
        {QStringLiteral("01,02,03,00"), "YCrCb"},
        {QStringLiteral("00,03,02,01"), "YCrCb"},
        {QStringLiteral("00,01,02,03"), "YCrCb"},
        {QStringLiteral("01,02,03"), "YCrCb"},
        {QStringLiteral("03,02,01"), "YCrCb"},
        {QStringLiteral("00"), "Does not exist"},
        {QStringLiteral("01"), "Y"},
        {QStringLiteral("02"), "Cr"},
        {QStringLiteral("03"), "Cb"},
        {QStringLiteral("04"), "Red"},
        {QStringLiteral("05"), "Green"},
        {QStringLiteral("06"), "Blue"},
    };
    const auto it = texts.find(v);
    return it == texts.end() ? QString() : QString::fromLatin1(it->second);
}

// The rules with arithmetic; an empty optional means the tag is none of them.
std::optional<QString> arithmeticRule(const QString& name, const QString& value)
{
    auto is = [&](const char* tag) { return name == QLatin1String(tag); };
    if (is("FNumber")) {
        // "28/10" is split into 28 and 10 and gives "f/2.8".
        const Rational r = rational(value);
        return QStringLiteral("f/") + numberText(divide(r.num, r.den));
    }
    if (is("ExposureBiasValue")) {
        // "-1/3" gives "-0.33 EV", and "0/3" gives "0.00 EV".
        const Rational r = rational(value);
        return twoDecimals(divide(r.num, r.den)) + QStringLiteral(" EV");
    }
    if (is("MaxApertureValue") || is("ApertureValue")) {
        const Rational r = rational(value);
        // The stored value is an exponent of the square root of 2, not the f-number itself. For
        // "3/1" the power is 2.828..., rounded to 2.8 and shown as "f/2.8".
        return QStringLiteral("f/") + numberText(roundOneDecimal(std::pow(std::sqrt(2.0), divide(r.num, r.den))));
    }
    if (is("ShutterSpeedValue")) {
        const Rational r = rational(value);
        // Here the exponent is of 2 and the result is the lower part of the fraction: "6/1" gives
        // 64 and "1/64 s". A negative exponent gives a number below one, so "-1/1" reads "1/0.5
        // s".
        return QStringLiteral("1/") + numberText(roundOneDecimal(std::pow(2.0, divide(r.num, r.den))))
               + QStringLiteral(" s");
    }
    if (is("FocalLength")) {
        const Rational r = rational(value);
        return numberText(divide(r.num, r.den)) + QStringLiteral(" mm");
    }
    if (is("DigitalZoomRatio")) {
        const Rational r = rational(value);
        // Both parts are shown undivided, so a denominator of 0 raises no error: "100/100" gives
        // "100:100".
        return numberText(r.num) + QLatin1Char(':') + numberText(r.den);
    }
    // The value is used as text and never converted, so "50" gives "50 mm" and no error can arise.
    if (is("FocalLengthIn35mmFilm"))
        return value + QStringLiteral(" mm");
    if (is("ExposureIndex") || is("CompressedBitsPerPixel")) {
        // The rational's value; the numerator alone would show 28/10 as 28.
        const Rational r = rational(value);
        return numberText(divide(r.num, r.den));
    }
    if (is("ExifVersion")) {
        // Positions count from 1, and one past the end gives an empty text instead of reading
        // outside the string. In "30,32,32,30" the 5th and the 8th characters are both 2, which
        // gives "2.2"; a value as short as "30" leaves just the point.
        const auto at = [&](int pos) { return pos <= value.size() ? QString(value.at(pos - 1)) : QString(); };
        return at(5) + QLatin1Char('.') + at(8);
    }
    if (is("FlashPixVersion")) {
        const QString v = value.trimmed();
        // Four byte orders of the same version are accepted; any other value gives the empty text,
        // which still counts as an answer, so the code tables are not searched.
        const bool known = v == QLatin1String("30,31,30,30") || v == QLatin1String("30,30,31,30")
                           || v == QLatin1String("30,30,30,31") || v == QLatin1String("31,30,30,30");
        return known ? QStringLiteral("1.0") : QString();
    }
    if (is("ComponentsConfiguration"))
        return componentsConfiguration(value);
    return std::nullopt;
}

// The value is a copy because the GainControl case rewrites it; box is asked in that case alone.
QString interpret(const QString& name, QString value, const ImgMetadata& box)
{
    if (name == QLatin1String("ExposureTime")) {
        const Rational r = rational(value);
        // A numerator of 0 is settled before the division below could fail. A plain "1" has no
        // slash, so it arrives as 0 and 1 and gives "1s"; a text that cannot be read arrives as 0
        // and 0 and gives the empty text.
        if (r.num == 0)
            return r.den == 0 ? QString() : QStringLiteral("1s");
        // The fraction is turned over so that the upper part is 1: "10/600" becomes 600/10 and
        // reads "1/60 s".
        return QStringLiteral("1/") + numberText(r.den / r.num) + QStringLiteral(" s");
    }
    if (name == QLatin1String("SceneType"))
        return unreportedCode(value, 1, 1, "Directly photographed image", "Unknown");
    if (name == QLatin1String("FileSource"))
        return unreportedCode(value, 0, 3, "DSC (Digital Still Camera)", "Other");
    // The test is whether a rule took the tag, not whether it produced text; an empty answer ends
    // the search too.
    if (std::optional<QString> r = arithmeticRule(name, value))
        return *r;
    for (const TableRule& rule : codeTables()) {
        if (name != QLatin1String(rule.tag))
            continue;
        if (name == QLatin1String("GainControl")) {
            // For these two tag types the value is a rational, which toLong could not take as a
            // code, so it is first changed to a plain number text.
            const int type = box.ImgExifTagType(name);
            if (type == 5 || type == 10)
                value = numberText(box.ImgExifRationalToDouble(value));
        }
        // A value that is no number, or is too large, throws out of interpret and is shown as
        // "NA".
        const int32_t code = conv::toLong(value);
        const auto it = rule.codes.find(code);
        if (it != rule.codes.end())
            return QString::fromLatin1(it->second);
        return rule.otherwise ? QString::fromLatin1(rule.otherwise) : QString();
    }
    return {};
}

// Keyed by the names tableName returns, not by the control's own spellings, so a new entry needs
// the classic name. It is searched from the top, and the first match is taken.
const std::vector<std::pair<const char*, const char*>>& displayNames()
{
    static const std::vector<std::pair<const char*, const char*>> t = {
        {"CFARepeatPatternDim", "CFA Repeat Pattern Dimension"},
        {"CFAPattern", "CFA Pattern"},
        {"BatteryLevel", "Battery Level"},
        {"ExposureTime", "Exposure Time"},
        {"FNumber", "F-Number"},
        {"ExifOffset", "Exif Offset"},
        {"InterColorProfile", "Inter Color Profile"},
        {"ExposureProgram", "Exposure Program"},
        {"SpectralSensitivity", "Spectral Sensitivity"},
        {"ISOSpeedRatings", "ISO Speed Ratings"},
        {"ExifVersion", "Exif Version"},
        {"DateTimeOriginal", "Date/Time Original"},
        {"DateTimeDigitized", "Date/Time Digitized"},
        {"ComponentsConfiguration", "Components Configuration"},
        {"CompressedBitsPerPixel", "Compressed BPP"},
        {"ShutterSpeedValue", "Shutter Speed Value"},
        {"ApertureValue", "Aperture Value"},
        {"BrightnessValue", "Brightness Value"},
        {"ExposureBiasValue", "Exposure Bias Value"},
        {"MaxApertureValue", "Max. Aperture Value"},
        {"SubjectDistance", "Subject Distance"},
        {"MeteringMode", "Metering Mode"},
        {"LightSource", "Light Source"},
        {"FocalLength", "Focal Length"},
        {"SubjectArea", "Subject Area"},
        {"MakerNote", "Maker Note"},
        {"UserComment", "User Comment"},
        {"SubSecTime", "Sub-Second Time"},
        {"SubSecTimeOriginal", "Sub-Second Time Original"},
        {"SubSecTimeDigitized", "Sub-Second Time Digitized"},
        {"FlashPixVersion", "Flash Pix Version"},
        {"ColorSpace", "Color Space"},
        {"ExifImageWidth", "Exif Image Width"},
        {"ExifImageLength", "Exif Image Length"},
        {"RelatedAudioFile", "Related Audio File"},
        {"InteroperabilityOffset", "Interoperability Offset"},
        {"FlashEnergy", "Flash Energy"},
        {"SpatialFrequencyResponse", "Spatial Frequency Response"},
        {"FocalPlaneXResolution", "Focal Plane X Resolution"},
        {"FocalPlaneYResolution", "Focal Plane Y Resolution"},
        {"FocalPlaneResolutionUnit", "Focal Plane Resolution Unit"},
        {"SubjectLocation", "Subject Location"},
        {"ExposureIndex", "Exposure Index"},
        {"SensingMethod", "Sensing Method"},
        {"FileSource", "File Source"},
        {"SceneType", "Scene Type"},
        {"CustomRendered", "Custom Rendered"},
        {"ExposureMode", "Exposure Mode"},
        {"WhiteBalance", "White Balance"},
        {"DigitalZoomRatio", "Digital Zoom Ratio"},
        {"FocalLengthIn35mmFilm", "FocalLength In 35mm Film"},
        {"SceneCaptureType", "Scene Capture Type"},
        {"GainControl", "Gain Control"},
        {"DeviceSettingDescription", "Device Setting Description"},
        {"SubjectDistanceRange", "Subject Distance Range"},
        {"ImageUniqueID", "Image Unique ID"},
        {"NewSubfileType", "New Subfile Type"},
        {"SubfileType", "Subfile Type"},
        {"BitsPerSample", "Bits Per Sample"},
        {"PhotometricInterpretation", "Photometric Interpretation"},
        {"FillOrder", "Fill Order"},
        {"ImageDescription", "Image Description"},
        {"StripOffsets", "Strip Offsets"},
        {"SamplesPerPixel", "Samples Per Pixel"},
        {"RowsPerStrip", "Rows Per Strip"},
        {"StripByteCounts", "Strip Byte Counts"},
        {"XResolution", "X Resolution"},
        {"YResolution", "Y Resolution"},
        {"PlanarConfiguration", "Planar Configuration"},
        {"ResolutionUnit", "Resolution Unit"},
        {"PageNumber", "Page Number"},
        {"TransferFunction", "Transfer Function"},
        {"DateTime", "Date/Time"},
        {"WhitePoint", "White Point"},
        {"PrimaryChromaticities", "Primary Chromaticities"},
        {"ColorMap", "Color Map"},
        {"JPEGInterchangeFormat", "JPEG Interchange Format"},
        {"JPEGInterchangeFormatLength", "JPEG Interchange Format Length"},
        {"YCbCrCoefficients", "YCbCr Coefficients"},
        {"YCbCrSubSampling", "YCbCr SubSampling"},
        {"YCbCrPositioning", "YCbCr Positioning"},
        {"ReferenceBlackWhite", "Reference Black/White"},
        {"GPSInfo", "GPS Info"},
        {"PixelXDimension", "Pixel X Dimension"},
        {"PixelYDimension", "Pixel Y Dimension"},
    };
    return t;
}

// The imaging control names a few tags as exiv2 does; the tables know them by their classic names.
QString tableName(const QString& name)
{
    // Every lookup by tag has to pass through here first. "FlashpixVersion", for example, differs
    // from the tables' "FlashPixVersion" by one capital and would match nothing; a name without an
    // alias comes back unchanged.
    static const std::map<QString, QString> aliases = {
        {QStringLiteral("FlashpixVersion"), QStringLiteral("FlashPixVersion")},
        {QStringLiteral("Thresholding"), QStringLiteral("Threshholding")},
        {QStringLiteral("ExifTag"), QStringLiteral("ExifOffset")},
        {QStringLiteral("GPSTag"), QStringLiteral("GPSInfo")},
        {QStringLiteral("InteroperabilityTag"), QStringLiteral("InteroperabilityOffset")},
        {QStringLiteral("RelatedSoundFile"), QStringLiteral("RelatedAudioFile")},
    };
    const auto it = aliases.find(name);
    return it == aliases.end() ? name : it->second;
}

// Common work of the two public functions: "28/10" gives 28 for the left part and 10 for the
// right. Any failure gives 0, so a caller cannot tell a bad part from a real zero.
int32_t rationalPart(const QString& value, const QString& delimiter, bool left)
{
    try {
        // The last delimiter is the one that splits. An empty delimiter would be found at the end
        // of any text, so it is treated as not found. Without a delimiter the whole text is the
        // denominator and the numerator is 0: "4" gives 0 and 4.
        const qsizetype at = delimiter.isEmpty() ? -1 : value.lastIndexOf(delimiter);
        if (at < 0)
            return left ? 0 : conv::toLong(value);
        return conv::toLong(left ? value.left(at) : value.mid(at + delimiter.size()));
    } catch (...) {
        return 0;
    }
}
}

int32_t fncRationalNumerator(const QString& value, const QString& delimiter)
{
    return rationalPart(value, delimiter, true);
}

int32_t fncRationalDenominator(const QString& value, const QString& delimiter)
{
    return rationalPart(value, delimiter, false);
}

QString fncEXIFInterpret(const QString& name, const QString& value, const ImgMetadata& box)
{
    // Set before any work starts, so the tag and its raw value are on record if something fails.
    // It holds the name as the caller gave it, before tableName changes it.
    TrappingString = QStringLiteral("Read exif attribute - '") + name + QStringLiteral("' with Value '") + value
                     + QStringLiteral("' and interpret it to readable format");
    return runTrapped(QStringLiteral("modMetadata.fncEXIFInterpret"), QString(), [&](ErrorTrap& t) {
        t.step(1);
        try {
            return interpret(tableName(name), value, box);
        } catch (const VbError& e) {
            // A value that cannot be converted, or 0/0, is an expected kind of bad data and
            // becomes "NA". Other errors, such as 5/0, go on to runTrapped, which was given the
            // empty text as its fallback.
            if (e.number() == vb::errTypeMismatch || e.number() == vb::errOverflow)
                return QStringLiteral("NA");
            throw;
        }
    });
}

QString fncFormattedAttributed(const QString& name)
{
    TrappingString = QStringLiteral("Formatting Exif Attribute name");
    // "ExifTag" becomes "ExifOffset" here and is then shown as "Exif Offset".
    const QString key = tableName(name);
    for (const auto& [tag, display] : displayNames())
        if (key == QLatin1String(tag))
            return QString::fromLatin1(display);
    // A tag without an entry, such as Orientation, gives the empty text and not its own name, so
    // the caller has to deal with that.
    return {};
}
