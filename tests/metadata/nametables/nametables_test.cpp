#include "metadata/nametables/NameTables.h"
#include <gtest/gtest.h>

TEST(ExifDateAttribute, CaseAndSurroundingBlanksIgnoredInnerBlanksNot)
{
    struct Case {
        const char* name;
        bool expected;
    } cases[] = {
        {"DateTime", true},
        {"DATETIMEORIGINAL", true},
        {"  DateTimeDigitized  ", true},
        {"datetimedigitized", true},
        {"Date Time", false},
        {"\tDateTime", false},  // only blanks are trimmed
        {"DateTimeOriginal2", false},
        {"Make", false},
        {"", false},
        {"   ", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fncIsEXIFDateAttribute(QString::fromLatin1(c.name)), c.expected) << c.name;
}
