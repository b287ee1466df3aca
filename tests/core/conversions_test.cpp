/*
 * Converts text to numbers and booleans and checks either the value or the number of the error
 * raised. Text that is no number gives 13 and a value outside the target type gives 6; errorOf
 * runs the call and hands that number back.
 */
#include "core/Conversions.h"
#include "tests/support/ErrorOf.h"
#include <gtest/gtest.h>

namespace {
struct IntCase {
    const char* text;
    int expected;  // value, or -100000 - error number
};
}

TEST(Conversions, IntegerTable)
{
    // Halves go to the even neighbour, so 269.5 and 270.5 both give 270. Hex is read as a 16-bit
    // pattern: &HFFFF is -1, and &H10000 no longer fits.
    const IntCase cases[] = {
        {"0", 0},         {" 42 ", 42},           {"269.5", 270},        {"270.5", 270},     {"-2.5", -2},
        {"32767", 32767}, {"-32768", -32768},     {"&H10", 16},          {"&HFFFF", -1},     {"&O17", 15},
        {"1e2", 100},     {"32768", -100000 - 6}, {"abc", -100000 - 13}, {"", -100000 - 13}, {"&H10000", -100000 - 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // -100006 decodes to error 6; the offset lies far below -32768, so no real result can be
        // mistaken for an error.
        if (c.expected <= -100000) {
            EXPECT_EQ(errorOf([&] { conv::toInteger(QString::fromLatin1(c.text)); }), -(c.expected + 100000));
        } else {
            EXPECT_EQ(conv::toInteger(QString::fromLatin1(c.text)), c.expected);
        }
    }
}

TEST(Conversions, LongByteBooleanDouble)
{
    EXPECT_EQ(conv::toLong(QStringLiteral("&H8000FFFF")), static_cast<int32_t>(0x8000FFFF));
    EXPECT_EQ(conv::toLong(QStringLiteral("2147483647")), 2147483647);
    EXPECT_EQ(errorOf([] { conv::toLong(QStringLiteral("2147483648")); }), 6);
    EXPECT_EQ(conv::toByte(QStringLiteral("255")), 255);
    EXPECT_EQ(errorOf([] { conv::toByte(QStringLiteral("-1")); }), 6);
    EXPECT_EQ(errorOf([] { conv::toByte(QStringLiteral("256")); }), 6);
    EXPECT_TRUE(conv::toBoolean(QStringLiteral("true")));
    EXPECT_FALSE(conv::toBoolean(QStringLiteral("False")));
    EXPECT_TRUE(conv::toBoolean(QStringLiteral("-1")));
    EXPECT_FALSE(conv::toBoolean(QStringLiteral("0")));
    EXPECT_EQ(errorOf([] { conv::toBoolean(QStringLiteral("yes")); }), 13);
    EXPECT_DOUBLE_EQ(conv::toDouble(QStringLiteral("1.25")), 1.25);
}
