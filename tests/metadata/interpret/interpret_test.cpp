/*
 * Turns raw EXIF tag values into the text shown to the user and compares it with a table of
 * expected results. A tag name and its stored string go into fncEXIFInterpret together with a
 * metadata object, and a display string comes out. Errors do not reach the caller as exceptions;
 * they go to a process-wide hook, which a Reports object must have taken over before the calls
 * whose errors are to be counted. The last test covers the display names and the splitting of
 * rationals on which such texts rest.
 */
#include "core/ErrorTrap.h"
#include "metadata/interpret/ExifInterpret.h"
#include "platform/imagebox/metadata/ImgMetadata.h"
#include <gtest/gtest.h>

namespace {
// The tests store no tags in it, so the expected texts follow from the tag and value passed in the
// call.
struct Box : ImgMetadata {};

// Collects the routine name of each error reported while it is alive. There is one hook for the
// process, so keep just one of these alive at a time: a second would take over the reports, and
// its destructor would leave the first without any.
struct Reports {
    QStringList routines;
    Reports()
    {
        setGlobalErrorHandlerHook([this](const QString&, int32_t, int32_t, const QString& r) { routines << r; });
    }
    // The hook's lambda holds this object's address, so it must be removed before the object goes
    // away.
    ~Reports() { setGlobalErrorHandlerHook({}); }
};
}

// Rationals are worked out per tag: an exposure of 10/1250 becomes 1/125 because 1250 / 10 = 125,
// an aperture value of 3 becomes f/2.8 because 2^(3/2) is about 2.83, and a shutter speed value of
// 7 becomes 1/128 because 2^7 = 128. Version tags are lists of hex character codes: 30,32,32,30
// spells "0220" and is shown as 2.2.
TEST(ExifInterpret, TableOfValues)
{
    // Unknown input has no common fallback, so a change to one tag must not be copied to others:
    // Orientation gives "" for 9 but "NA" for "abc" and for a number too large for 32 bits,
    // SceneType gives "xy" back unchanged and "" for the large number, and ColorSpace gives "NA"
    // for 2.
    struct Case {
        const char* tag;
        const char* value;
        const char* expected;
    } cases[] = {
        {"FNumber", "28/10", "f/2.8"},
        {"FNumber", "4/1", "f/4"},
        {"FNumber", "5", "f/0"},  // no "/": numerator 0, denominator 5
        {"FNumber", "0/0", "NA"},
        {"ExposureTime", "10/1250", "1/125 s"},
        {"ExposureTime", "1/3", "1/3 s"},
        {"ExposureTime", "0/1", "1s"},
        {"ExposureTime", "0/0", ""},
        {"ExposureBiasValue", "-1/3", "-0.33 EV"},
        {"ExposureBiasValue", "0/1", "0.00 EV"},
        {"ExposureBiasValue", "2/3", "0.67 EV"},
        {"ApertureValue", "3/1", "f/2.8"},
        {"MaxApertureValue", "2/1", "f/2"},
        {"ShutterSpeedValue", "7/1", "1/128 s"},
        {"FocalLength", "58/10", "5.8 mm"},
        {"FocalLengthIn35mmFilm", "35", "35 mm"},
        {"DigitalZoomRatio", "100/100", "100:100"},
        {"ExposureIndex", "28/10", "2.8"},  // the rational's value, not its numerator
        {"CompressedBitsPerPixel", "4/1", "4"},
        {"Orientation", "1", "Upper Left"},
        {"Orientation", "3", "Bottom Right"},
        {"Orientation", "6", "Right Upper"},
        {"Orientation", "9", ""},
        {"Orientation", "abc", "NA"},
        {"Orientation", "99999999999", "NA"},
        {"ResolutionUnit", "2", "Inches"},
        {"YCbCrPositioning", "2", "Datum point(co-sited)"},
        {"ExposureProgram", "6", "Program action(high-speed program)"},
        {"MeteringMode", "255", "Other"},
        {"LightSource", "24", "ISO studio tungesten"},
        {"Flash", "95", "Flash fired, auto mode, return light detected, red-eye reduction mode"},
        {"Flash", "16", "Flash did not fire, compulsory flash mode"},
        {"ColorSpace", "1", "sRGB"},
        {"ColorSpace", "65535", "Uncalibrated"},
        {"ColorSpace", "2", "NA"},
        {"CustomRendered", "1", "Custom process"},
        {"ExposureMode", "5", "A-DEP"},
        {"WhiteBalance", "6", "Custom"},
        {"SceneCaptureType", "3", "Night Scene"},
        {"Contrast", "2", "Hard"},
        {"Saturation", "1", "Low saturation"},
        {"Sharpness", "1", "Soft"},
        {"ISOSpeedRatings", "100", ""},
        {"ISOSpeedRatings", "17", "100"},
        {"SensingMethod", "7", "Trilinear sensor"},
        {"GainControl", "4", "High gain down"},
        {"GainControl", "7", "NA"},
        {"SubjectDistanceRange", "3", "Distant view"},
        {"FocalPlaneResolutionUnit", "2", "dpi"},
        {"FocalPlaneResolutionUnit", "5", "NA"},
        {"NewSubfileType", "4", "Transparency Mask"},
        {"SubfileType", "3", "Single Page"},
        {"Compression", "32773", "PackBits"},
        {"PhotometricInterpretation", "8", "CIELab"},
        {"Threshholding", "2", "Ordered Dither"},
        {"FillOrder", "2", "High in Low"},
        {"PlanarConfiguration", "1", "Chunky"},
        {"SceneType", "01", "Directly photographed image"},
        {"SceneType", "2", "Unknown"},
        {"SceneType", "xy", "xy"},
        {"SceneType", "99999999999", ""},
        {"FileSource", "0", "DSC (Digital Still Camera)"},
        {"FileSource", "03", "DSC (Digital Still Camera)"},
        {"FileSource", "1", "Other"},
        {"FileSource", "zz", "zz"},
        {"ComponentsConfiguration", " 01,02,03,00 ", "YCrCb"},
        {"ComponentsConfiguration", "04,05,06,00", "RGB"},
        {"ComponentsConfiguration", "06", "Blue"},
        {"ComponentsConfiguration", "07", ""},
        {"ExifVersion", "30,32,32,30", "2.2"},
        {"ExifVersion", "30,32", "2."},
        {"FlashPixVersion", "30,31,30,30", "1.0"},
        {"FlashPixVersion", "30,31,30,31", ""},
        {"FlashpixVersion", "30,31,30,30", "1.0"},  // the control's (exiv2's) name of the tag
        {"Thresholding", "3", "Randomized"},
        {"Make", "Canon", ""},
        {"orientation", "1", ""},  // names are case-sensitive
    };
    Box box;
    Reports reports;
    for (const Case& c : cases)
        EXPECT_EQ(fncEXIFInterpret(c.tag, c.value, box), QString::fromUtf8(c.expected)) << c.tag << " " << c.value;
    // The table includes 0/0, text in place of numbers and overflowing numbers; all of them must
    // be answered without raising an error report.
    EXPECT_TRUE(reports.routines.isEmpty()) << reports.routines.join(", ").toStdString();
}

TEST(ExifInterpret, ZeroDenominatorIsReportedOnceAndGivesEmpty)
{
    Box box;
    Reports reports;
    // A zero denominator under a non-zero numerator is an error with an empty result, unlike 0/0,
    // which the table expects as "NA" with no report.
    EXPECT_EQ(fncEXIFInterpret("FNumber", "28/0", box), "");
    EXPECT_EQ(reports.routines, QStringList{"modMetadata.fncEXIFInterpret"});
    // Here the denominator is divided by the numerator, 0 / 5 = 0, so the zero is not a divisor
    // and the text is built normally.
    EXPECT_EQ(fncEXIFInterpret("ExposureTime", "5/0", box), "1/0 s");  // never reports
    EXPECT_EQ(reports.routines.size(), 1);
}

TEST(ExifInterpret, DisplayNamesAndRationalParts)
{
    // The lookup is exact in case and gives an empty string for a name without a display form of
    // its own, such as Make.
    EXPECT_EQ(fncFormattedAttributed("FNumber"), "F-Number");
    EXPECT_EQ(fncFormattedAttributed("fnumber"), "");
    EXPECT_EQ(fncFormattedAttributed("Make"), "");
    EXPECT_EQ(fncFormattedAttributed("DateTime"), "Date/Time");
    EXPECT_EQ(fncFormattedAttributed("MaxApertureValue"), "Max. Aperture Value");
    EXPECT_EQ(fncFormattedAttributed("ReferenceBlackWhite"), "Reference Black/White");
    EXPECT_EQ(fncFormattedAttributed("PixelYDimension"), "Pixel Y Dimension");
    EXPECT_EQ(fncFormattedAttributed("ExifTag"), "Exif Offset");
    EXPECT_EQ(fncFormattedAttributed("FlashpixVersion"), "Flash Pix Version");
    // The minus sign belongs to the numerator; the denominator stays positive.
    EXPECT_EQ(fncRationalNumerator("-28/10", "/"), -28);
    EXPECT_EQ(fncRationalDenominator("-28/10", "/"), 10);
    // Without a separator the whole text counts as the denominator and the numerator is 0, which
    // is why FNumber "5" comes out as f/0 in the table.
    EXPECT_EQ(fncRationalNumerator("5", "/"), 0);
    EXPECT_EQ(fncRationalDenominator("5", "/"), 5);
    // A part that is not a number reads as 0 and so can turn up as a zero denominator.
    EXPECT_EQ(fncRationalDenominator("1/x", "/"), 0);
}
