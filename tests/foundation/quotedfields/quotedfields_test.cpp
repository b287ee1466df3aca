/*
 * Checks the quoted, comma-separated record format in both directions: encodeRecord makes the
 * bytes and Reader takes them apart by field or by line. A Reader moves forward through its input,
 * so each check starts where the previous read stopped, and atEnd shows that nothing was left
 * over.
 */
#include "foundation/quotedfields/QuotedFields.h"
#include "core/VbError.h"
#include <gtest/gtest.h>

using quotedfields::Reader;

TEST(QuotedFields, WritesQuotedRecordsWithDoubledQuotes)
{
    EXPECT_EQ(quotedfields::encodeRecord({"Make", "Canon"}), QByteArray("\"Make\",\"Canon\"\r\n"));
    EXPECT_EQ(quotedfields::encodeRecord({"", ""}), QByteArray("\"\",\"\"\r\n"));
    EXPECT_EQ(quotedfields::encodeRecord({"say \"hi\""}), QByteArray("\"say \"\"hi\"\"\"\r\n"));
    EXPECT_EQ(quotedfields::encodeRecord({QString::fromUtf8("Zoë")}), QByteArray("\"Zo\xc3\xab\"\r\n"));
}

TEST(QuotedFields, ReadsBackWhatItWrites)
{
    const QStringList fields{"a,b", "", "say \"hi\"", "two\r\nlines", "  padded  ", QString::fromUtf8("€uro")};
    QByteArray bytes = quotedfields::encodeRecord(fields) + quotedfields::encodeRecord({"x"});
    Reader r(bytes);
    // The line break inside the fourth field is quoted and so belongs to the field. The read must
    // stop after the sixth field, leaving x of the next record.
    EXPECT_EQ(r.readFields(fields.size()), fields);
    EXPECT_EQ(r.readField(), "x");
    EXPECT_TRUE(r.atEnd());
}

TEST(QuotedFields, ReadingRules)
{
    struct Case {
        const char* input;
        QStringList fields;
    } cases[] = {
        {"  \"a\",\"b\"\r\n", {"a", "b"}},
        {"plain , text\r\n", {"plain", "text"}},
        {"\"a\"junk,\"b\"", {"a", "b"}},          // text after a closing quote is dropped
        {"\"cut \"here\",\"v\"", {"cut ", "v"}},  // an undoubled inner quote ends the field
        {"\r\n\"a\"", {"", "a"}},                 // an empty line is one empty field
        {"a,,b\n", {"a", "", "b"}},
        {"\"unterminated", {"unterminated"}},
    };
    for (const auto& c : cases) {
        Reader r(QByteArray(c.input));
        EXPECT_EQ(r.readFields(c.fields.size()), c.fields) << c.input;
        EXPECT_TRUE(r.atEnd()) << c.input;
    }
}

TEST(QuotedFields, ReadPastEndRaises62)
{
    Reader r(QByteArray("\"only\"\r\n"));
    EXPECT_EQ(r.readField(), "only");
    try {
        r.readField();
        FAIL() << "no error";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), 62);
    }
    // Empty input has no field at all, unlike an empty line, which reads as one empty field.
    Reader empty(QByteArray(""));
    EXPECT_TRUE(empty.atEnd());
    EXPECT_THROW(empty.readField(), VbError);
}

TEST(QuotedFields, NonUtf8IsWindows1252)
{
    // 0x93/0x94 are curly quotes and 0xE9 is e-acute in Windows-1252.
    Reader r(QByteArray("\"\x93x\x94 caf\xe9\"\r\n"));
    // These bytes are not valid UTF-8, which is what makes the reader fall back to Windows-1252.
    EXPECT_EQ(r.readField(), QString::fromUtf8("\u201cx\u201d café"));
    // The UTF-8 byte order mark is dropped. The literal is split because a, b and c are hex digits
    // and would otherwise join the \xbf escape.
    EXPECT_EQ(quotedfields::decodeText(QByteArray("\xef\xbb\xbf"
                                                  "abc")),
              "abc");
}

TEST(QuotedFields, ReadLineTakesWholeLines)
{
    Reader r(QByteArray("\"a\",\"b\"\r\nsecond\nthird"));
    EXPECT_EQ(r.readLine(), "\"a\",\"b\"");
    EXPECT_EQ(r.readLine(), "second");
    EXPECT_EQ(r.readLine(), "third");
    EXPECT_TRUE(r.atEnd());
    // Past the end a line read gives empty text, where readField raises error 62.
    EXPECT_EQ(r.readLine(), "");
}
