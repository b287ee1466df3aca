// The device's option descriptors as plain values (odd and hostile descriptors included), values as
// text and back, the scan area of standard sheets and of a part of a preview, and the stored settings.
#include "platform/sane/SaneOptions.h"
#include "platform/sane/SanePageSize.h"
#include "platform/sane/ScanProfile.h"
#include "platform/sane/ManualDuplex.h"
#include <cstring>
#include <gtest/gtest.h>

using namespace sane;

namespace {
SANE_Option_Descriptor descriptor(SANE_Value_Type type, SANE_Int size,
                                  SANE_Int cap = SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT)
{
    SANE_Option_Descriptor d{};
    d.name = "x";
    d.title = "X";
    d.desc = "";
    d.type = type;
    d.unit = SANE_UNIT_MM;
    d.size = size;
    d.cap = cap;
    d.constraint_type = SANE_CONSTRAINT_NONE;
    return d;
}

Option geometry(const char* name, double min, double max, double value)
{
    Option o;
    o.name = QString::fromLatin1(name);
    o.type = OptionType::Fixed;
    o.unit = OptionUnit::Mm;
    o.size = 4;
    o.constraint = OptionConstraint::Range;
    o.min = min;
    o.max = max;
    o.quant = 0;
    o.settable = o.readable = true;
    o.value = numberText(o, value);
    return o;
}
}

TEST(SaneOptions, DescriptorsThatCannotBeUsedAreRefusedAndNonsenseConstraintsDropped)
{
    EXPECT_FALSE(describeOption(nullptr, 1, {}));
    SANE_Option_Descriptor d = descriptor(SANE_TYPE_INT, 3);  // not a whole word
    EXPECT_FALSE(describeOption(&d, 1, {}));
    d = descriptor(SANE_TYPE_BOOL, 8);  // a switch is one word
    EXPECT_FALSE(describeOption(&d, 1, {}));
    d = descriptor(SANE_TYPE_STRING, 0);
    EXPECT_FALSE(describeOption(&d, 1, {}));
    d = descriptor(SANE_Value_Type(9), 4);
    EXPECT_FALSE(describeOption(&d, 1, {}));

    // A range upside down, an empty word list, a string list on a number: no constraint.
    const SANE_Range upside{10, 2, 1};
    d = descriptor(SANE_TYPE_INT, 4);
    d.constraint_type = SANE_CONSTRAINT_RANGE;
    d.constraint.range = &upside;
    EXPECT_EQ(describeOption(&d, 1, {})->constraint, OptionConstraint::None);
    const SANE_Word empty[] = {0};
    d.constraint_type = SANE_CONSTRAINT_WORD_LIST;
    d.constraint.word_list = empty;
    EXPECT_EQ(describeOption(&d, 1, {})->constraint, OptionConstraint::None);
    const SANE_String_Const names[] = {"a", nullptr};
    d.constraint_type = SANE_CONSTRAINT_STRING_LIST;
    d.constraint.string_list = names;
    EXPECT_EQ(describeOption(&d, 1, {})->constraint, OptionConstraint::None);

    // Hard and soft selection at once breaks SANE's rules: shown, never set.
    d = descriptor(SANE_TYPE_BOOL, 4, SANE_CAP_SOFT_SELECT | SANE_CAP_HARD_SELECT | SANE_CAP_SOFT_DETECT);
    EXPECT_FALSE(describeOption(&d, 1, {})->settable);
    // An inactive option is not editable.
    d = descriptor(SANE_TYPE_BOOL, 4, SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT | SANE_CAP_INACTIVE);
    EXPECT_FALSE(describeOption(&d, 1, {})->editable());
}

TEST(SaneOptions, ValuesAsTextAndBack)
{
    SANE_Option_Descriptor d = descriptor(SANE_TYPE_FIXED, 8);  // an array of two
    const std::optional<Option> o = describeOption(&d, 1, {});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->count, 2);
    const std::optional<std::vector<char>> b = valueBytes(*o, QStringLiteral("148.5, -3"));
    ASSERT_TRUE(b);
    EXPECT_EQ(valueText(*o, b->data(), int(b->size())), QStringLiteral("148.5,-3"));
    EXPECT_FALSE(valueBytes(*o, QStringLiteral("1")));  // two values needed
    EXPECT_FALSE(valueBytes(*o, QStringLiteral("1,x")));

    d = descriptor(SANE_TYPE_STRING, 6);
    const std::optional<Option> s = describeOption(&d, 1, {});
    EXPECT_TRUE(valueBytes(*s, QStringLiteral("Gray")));
    EXPECT_FALSE(valueBytes(*s, QStringLiteral("Colour")));  // no room for the terminating zero
    // A string the device does not end stays within its size.
    const char unended[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    EXPECT_EQ(valueText(*s, unended, 6), QStringLiteral("abcdef"));

    const SANE_Range r{SANE_FIX(0), SANE_FIX(215.9), SANE_FIX(0.5)};
    d = descriptor(SANE_TYPE_FIXED, 4);
    d.constraint_type = SANE_CONSTRAINT_RANGE;
    d.constraint.range = &r;
    const std::optional<Option> g = describeOption(&d, 1, {});
    EXPECT_DOUBLE_EQ(nearestAllowed(*g, 148.2), 148.0);
    EXPECT_NEAR(nearestAllowed(*g, 1000), 215.5, 1e-4);  // the last step inside the range
    EXPECT_DOUBLE_EQ(nearestAllowed(*g, -4), 0.0);
}

TEST(SanePageSize, SheetsThatFitAndTheAreaOfAPreviewPart)
{
    const std::vector<Option> options = {geometry("tl-x", 0, 216, 0), geometry("tl-y", 0, 297, 0),
                                         geometry("br-x", 0, 216, 216), geometry("br-y", 0, 297, 297)};
    const std::optional<ScanBed> bed = scanBedOf(options);
    ASSERT_TRUE(bed);
    EXPECT_TRUE(areaForPage(*bed, standardPageSizes()[0]));   // A4
    EXPECT_TRUE(areaForPage(*bed, standardPageSizes()[2]));   // Letter: 215.9 mm on a 216 mm bed
    EXPECT_FALSE(areaForPage(*bed, standardPageSizes()[3]));  // Legal is longer than the bed
    const ScanArea a5 = *areaForPage(*bed, standardPageSizes()[1]);
    EXPECT_EQ(pageSizeNameOf(*bed, a5), QStringLiteral("A5"));
    EXPECT_EQ(pageSizeNameOf(*bed, ScanArea{0, 0, 100, 100}), QStringLiteral("Custom"));

    const ScanArea part = areaOfPreviewPart(*bed, QRectF(QPointF(0.5, 0.25), QPointF(1.5, 0.75)));
    EXPECT_DOUBLE_EQ(part.tlx, 108);
    EXPECT_DOUBLE_EQ(part.brx, 216);  // clamped to the bed
    EXPECT_DOUBLE_EQ(part.bry, 222.75);
    const QRectF back = previewPartOf(*bed, part);
    EXPECT_NEAR(back.left(), 0.5, 1e-9);
    EXPECT_NEAR(back.bottom(), 0.75, 1e-9);

    // The corner goes to the bed's corner before the far corner moves, then to its place.
    const auto settings = areaSettings(options, *bed, ScanArea{10, 20, 100, 200});
    std::vector<QString> names;
    for (const auto& [n, v] : settings)
        names.push_back(n + u'=' + v);
    EXPECT_EQ(names,
              (std::vector<QString>{QStringLiteral("tl-x=0"), QStringLiteral("tl-y=0"), QStringLiteral("br-x=100"),
                                    QStringLiteral("br-y=200"), QStringLiteral("tl-x=10"), QStringLiteral("tl-y=20")}));
    // A bed whose range is empty, or geometry without ranges, has no area to offer.
    EXPECT_FALSE(scanBedOf(
        {geometry("tl-x", 0, 0, 0), geometry("tl-y", 0, 0, 0), geometry("br-x", 0, 0, 0), geometry("br-y", 0, 0, 0)}));
}

TEST(ScanProfile, KeepsTheOrderOfSettingAndSurvivesItsText)
{
    ScanProfile p;
    p.set(QStringLiteral("resolution"), QStringLiteral("300"));
    p.set(QStringLiteral("mode"), QStringLiteral("Gray"));
    p.set(QStringLiteral("resolution"), QStringLiteral("150"));  // set again: now after the mode
    p.set(QStringLiteral("source"), QStringLiteral("ADF Duplex & more=odd"));
    p.pages = 4;
    p.manualDuplex = p.leaveOutBlank = p.straighten = true;
    p.blankShare = 0.5;
    ASSERT_EQ(p.options.size(), 3u);
    EXPECT_EQ(p.options[1].first, QStringLiteral("resolution"));
    EXPECT_EQ(ScanProfile::decode(p.encode()), p);
    // Damaged text gives what it can, in bounds.
    const ScanProfile d = ScanProfile::decode(QStringLiteral("@pages=-5&@blank-share=1e9&=x&mode=Lineart&junk"));
    EXPECT_EQ(d.pages, 0);
    EXPECT_DOUBLE_EQ(d.blankShare, kBlankShareMax);
    EXPECT_EQ(d.value(QStringLiteral("mode")), QStringLiteral("Lineart"));
    EXPECT_EQ(d.options.size(), 1u);
}

TEST(ManualDuplex, OrderOfFrontsAndBacks)
{
    EXPECT_EQ(duplexOrder(3, 3), (std::vector<int>{0, 5, 1, 4, 2, 3}));
    EXPECT_EQ(duplexOrder(3, 2), (std::vector<int>{0, 1, 2, 4, 3}));  // a sheet missing: no pairing guessed
    EXPECT_EQ(duplexOrder(2, 0), (std::vector<int>{0, 1}));
    EXPECT_TRUE(duplexOrder(0, 0).empty());
    // Held pages come back as they went in.
    HeldPages held;
    QImage mono(13, 5, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mono.fill(0);
    mono.setPixel(3, 2, 1);
    QImage grey16(4, 3, QImage::Format_Grayscale16);
    grey16.fill(QColor(10, 10, 10));
    held.add(mono, 300, true);
    held.add(grey16, 150, false);
    double dpi = 0;
    bool mark = false;
    EXPECT_EQ(held.take(1, &dpi, &mark), grey16);
    EXPECT_EQ(dpi, 150);
    EXPECT_FALSE(mark);
    EXPECT_EQ(held.take(0, &dpi, &mark), mono);
    EXPECT_TRUE(mark);
    EXPECT_TRUE(held.take(0).isNull());  // given back once
}
