/*
 * Checks the lookups that tell whether a name is an EXIF date, an editable EXIF tag or an IPTC
 * date, and the check that a name is still absent from a list.
 */
#include "metadata/nametables/NameTables.h"
#include "platform/listview/ListView.h"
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

TEST(NameTables, EditableAndIptcDateLookupsAndTheListCheck)
{
    subInitMetadataTables();
    EXPECT_EQ(strAppTitle, "Velmora Tessivo");
    EXPECT_TRUE(fncIsEditableEXIF(" userComment "));
    EXPECT_FALSE(fncIsEditableEXIF("Software"));
    EXPECT_FALSE(fncIsEditableEXIF(""));
    EXPECT_TRUE(fncIsIPTCDateAttribute("time created"));
    // The IPTC names are spelled with a blank, so the joined form is not found.
    EXPECT_FALSE(fncIsIPTCDateAttribute("DateCreated"));

    ListView list;
    EXPECT_TRUE(fncAttributeNotInList(list, "Make"));
    // This row has text but no key, and the search must get past it to find Make. The comparison
    // respects case, so "make" still counts as absent.
    list.Add(0, {}, "Orientation");
    list.Add(0, "Make", "Make");
    EXPECT_FALSE(fncAttributeNotInList(list, "Make"));
    EXPECT_TRUE(fncAttributeNotInList(list, "make"));
    EXPECT_TRUE(fncAttributeNotInList(list, "Model"));
}
