// The payload layout, byte for byte, and a reader that refuses every file that breaks it.
#include "templates/payload/Payload.h"
#include "templates/payload/TemplateSupport.h"
#include "tests/support/TestEnv.h"
#include "core/VbError.h"
#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace payload;

namespace {

// Writes a complete payload file in the order template, pictures, options, finish, and returns its
// bytes. The offsets in the list depend on that order.
QByteArray build(const QString& path, const QByteArray& program, const QList<QPair<QString, QByteArray>>& pictures,
                 std::optional<PayloadOptions> options = std::nullopt)
{
    {
        // Lives in its own block so that the writer is gone before the file is opened for reading.
        PayloadWriter w(path);
        w.writeTemplate(program);
        for (const auto& [name, bytes] : pictures)
            w.addEntry(name, bytes);
        // Left out, the list has no OPTIONS line, and the slideshow reader refuses such a file.
        if (options)
            w.addOptions(*options);
        w.finish();
    }
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Reads from memory, so damaged files can be tried by the thousand without touching the disk.
ReadResult readBytes(const QByteArray& bytes, ReaderKind kind)
{
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    return readPayload(b, kind);
}

}  // namespace

TEST(PayloadLayout, GoldenBytesOfATinyScreensaverAndSlideshow)
{
    const QString dir = testenv::freshDir("golden");
    // "TPL" and a zero fill 0 to 3, so the picture starts at 4. Its two bytes and a zero end at 6,
    // so the list starts at 7, and that is the number in the trailer, filled up with blanks to ten
    // characters.
    const QByteArray plain = build(dir + "/a.scr", "TPL", {{"a", "JJ"}});
    EXPECT_EQ(plain.toHex(' ').toStdString(),
              "54 50 4c 00 4a 4a 00 61 3b 34 3b 32 3b 0d 0a 00 08 00 0b 00 37 20 20 20 20 20 20 20 20 20 00");

    PayloadOptions o;
    // The top bit is set, so the colour is negative as a signed number; it must come back with the
    // same bits. In the file it stands low byte first, as 08 00 00 80.
    o.BackColor = static_cast<int32_t>(0x80000008u);
    o.Interval = 4;
    // The options block takes six bytes, four for the colour and two for the interval, with no
    // zero after it. That puts the list at 4 + 6 = 10.
    const QByteArray slides = build(dir + "/b.exe", "T", {{"p", "J"}}, o);
    // T 00 | J 00 | options at 4 | "p;2;1;" CR LF "OPTIONS;4;" CR LF | 00 | trailer naming 10
    EXPECT_EQ(slides.toHex(' ').toStdString(),
              "54 00 4a 00 08 00 00 80 04 00 70 3b 32 3b 31 3b 0d 0a 4f 50 54 49 4f 4e 53 3b 34 3b 0d 0a 00 "
              "08 00 0b 00 31 30 20 20 20 20 20 20 20 20 00");
    const ReadResult r = readBytes(slides, ReaderKind::Slideshow);
    // Stops here on a refusal, since the lines below index into Entries.
    ASSERT_EQ(r.status, ReadStatus::Ok);
    ASSERT_EQ(r.Entries.size(), 1);
    EXPECT_EQ(r.Entries[0].Offset, 2);
    EXPECT_EQ(r.Entries[0].Size, 1);
    ASSERT_TRUE(r.Options);
    EXPECT_EQ(static_cast<uint32_t>(r.Options->BackColor), 0x80000008u);
    EXPECT_EQ(r.Options->Interval, 4);
    // The output is a program: the execute bit is set.
    EXPECT_TRUE(QFile::permissions(dir + "/b.exe") & QFileDevice::ExeOwner);
}

TEST(PayloadLayout, ThreeEntriesReadBackWithTheirBytesAndPad)
{
    const QString dir = testenv::freshDir("three");
    const QByteArray program(1000, 'P');
    const QByteArray file = build(dir + "/x.scr", program, {{"one", "AAAA"}, {"two", "BB"}, {"three", "CCCCCC"}});
    const ReadResult r = readBytes(file, ReaderKind::Plain);
    ASSERT_EQ(r.status, ReadStatus::Ok);
    ASSERT_EQ(r.Entries.size(), 3);
    EXPECT_EQ(r.Entries[0].Offset, 1001);
    // Each entry is followed by one zero byte, so the next starts at its offset plus size plus 1:
    // 1001, 1006, 1009.
    EXPECT_EQ(r.Entries[1].Offset, 1001 + 4 + 1);
    EXPECT_EQ(r.Entries[2].Name, "three");
    // The trailer names the list: file length minus the list minus 16.
    const int listLen = QByteArray("one;1001;4;\r\ntwo;1006;2;\r\nthree;1009;6;\r\n").size();
    // The 16 bytes are the zero after the list, four marker bytes, ten digits and a closing zero.
    // The digits therefore start 11 bytes before the end.
    EXPECT_EQ(file.mid(file.size() - 11, 10).trimmed().toInt(), file.size() - listLen - 16);
    // The extracted file is the entry's bytes and one zero byte.
    const QString saved = templ::fncExtractImage(dir + "/x.scr", r.Entries[1]);
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The length is given because the text would otherwise end at its zero byte and the pad would
    // go unchecked.
    EXPECT_EQ(f.readAll(), QByteArray("BB\0", 3));
    EXPECT_TRUE(saved.endsWith("/SavImg.tmp"));
}

TEST(PayloadLayout, NamesThatWouldBreakTheListAreMended)
{
    // Semicolon, CR and LF separate fields and lines in the list. Each becomes one underscore, so
    // CR LF gives two.
    EXPECT_EQ(safeEntryName("a;b\r\nc", false), "a_b__c");
    // A picture with exactly this name would read as the options line of a slideshow. The match is
    // case-sensitive, as the last check shows.
    EXPECT_EQ(safeEntryName("OPTIONS", true), "OPTIONS_");
    EXPECT_EQ(safeEntryName("OPTIONS", false), "OPTIONS");
    EXPECT_EQ(safeEntryName("options", true), "options");
}

TEST(PayloadWriter, AFileThatWouldPassTheLimitIsRefusedAndReplacesNothing)
{
    const QString dir = testenv::freshDir("limit");
    const QString out = dir + "/big.scr";
    // An earlier output at the same path; the failed build must leave it as it was.
    QFile old(out);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old program");
    old.close();
    // The limit is static and holds for later writers too, so it has to be put back before the
    // test ends.
    PayloadWriter::setMaxFileSizeForTesting(200);
    // Catches everything so that the limit is restored even when a call other than the expected
    // one throws.
    try {
        PayloadWriter w(out);
        w.writeTemplate(QByteArray(100, 'T'));
        w.addEntry("a", QByteArray(50, 'J'));
        // 100 + 1 + 50 + 1 = 152 bytes are used so far; another 51 make 203, past the limit of
        // 200.
        EXPECT_THROW(w.addEntry("b", QByteArray(50, 'J')), VbError);
    } catch (...) {
        ADD_FAILURE();
    }
    PayloadWriter::setMaxFileSizeForTesting(kMaxFileSize);
    QFile again(out);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // The writer went out of scope without finish, so nothing took the old file's place.
    EXPECT_EQ(again.readAll(), "old program");
}

TEST(PayloadReader, TrailerDigitsWithBlanksGiveTheOffset)
{
    QByteArray f(4096, 'T');
    // The list starts at 4096, right after the filler, and this is the offset the trailer names.
    f += "a;1;2;\r\n";
    f += '\0';
    f += trailer(4096);
    EXPECT_EQ(f.mid(f.size() - 11, 10), "4096      ");
    const ReadResult r = readBytes(f, ReaderKind::Plain);
    ASSERT_EQ(r.status, ReadStatus::Ok);
    ASSERT_EQ(r.Entries.size(), 1);
    EXPECT_EQ(r.Entries[0].Offset, 1);
}

TEST(PayloadReader, HostileFilesAreRefused)
{
    // Valid base: template "TTTT" then one 3-byte picture at 5.
    auto make = [](const QByteArray& list, const QByteArray& digits, int pictureBytes = 3) {
        QByteArray f = "TTTT";
        f += '\0';
        f += QByteArray(pictureBytes, 'J') + '\0';
        f += list;
        f += '\0';
        // The explicit length keeps the zero bytes of the marker, and the digits are cut or filled
        // to exactly ten characters.
        f += QByteArray("\x08\x00\x0b\x00", 4) + digits.leftJustified(10, ' ', true) + '\0';
        return f;
    };
    struct Case {
        const char* what;
        QByteArray file;
        ReaderKind kind;
        // NoPayload means the end of the file isn't a trailer at all, as with "-9", whose sign
        // isn't a digit. Broken means a trailer was found but what it leads to is wrong.
        ReadStatus expected;
    };
    // Data must end before the list at 9: 5 + 3 + 1 = 9 just fits. Options at 1 end at 7 and fit,
    // while at 8 they would end at 14. The size 2147483647 added to 5 would overflow 32 bits, so a
    // plain int sum could slip past the bound.
    const Case cases[] = {
        {"valid", make("a;5;3;\r\n", "9"), ReaderKind::Plain, ReadStatus::Ok},
        {"bare template", QByteArray(300, 'T'), ReaderKind::Plain, ReadStatus::NoPayload},
        {"tiny file", "ab", ReaderKind::Plain, ReadStatus::NoPayload},
        {"negative offset", make("a;5;3;\r\n", "-9"), ReaderKind::Plain, ReadStatus::NoPayload},
        {"offset beyond file", make("a;5;3;\r\n", "999999"), ReaderKind::Plain, ReadStatus::Broken},
        {"offset zero", make("a;5;3;\r\n", "0"), ReaderKind::Plain, ReadStatus::Broken},
        {"list not ended", make("a;5;3;\r\nb", "9"), ReaderKind::Plain, ReadStatus::Broken},
        {"too few fields", make("a;5;\r\n", "9"), ReaderKind::Plain, ReadStatus::Broken},
        {"size past list", make("a;5;300;\r\n", "9"), ReaderKind::Plain, ReadStatus::Broken},
        {"huge size", make("a;5;2147483647;\r\n", "9"), ReaderKind::Plain, ReadStatus::Broken},
        {"eleven digits", make("a;5;99999999999;\r\n", "9"), ReaderKind::Plain, ReadStatus::Broken},
        {"signed size", make("a;5;-3;\r\n", "9"), ReaderKind::Plain, ReadStatus::Broken},
        {"hex offset", make("a;&H5;3;\r\n", "9"), ReaderKind::Plain, ReadStatus::Broken},
        {"entry inside template pad", make("a;0;3;\r\n", "9"), ReaderKind::Plain, ReadStatus::Broken},
        {"lone LF", make("a;5;3;\nb;5;3;\r\n", "9"), ReaderKind::Plain, ReadStatus::Broken},
        {"slideshow without options", make("a;5;3;\r\n", "9"), ReaderKind::Slideshow, ReadStatus::Broken},
        {"options past list", make("a;5;3;\r\nOPTIONS;8;\r\n", "9"), ReaderKind::Slideshow, ReadStatus::Broken},
        {"options offset text", make("OPTIONS;x;\r\n", "9"), ReaderKind::Slideshow, ReadStatus::Broken},
        {"options ok", make("a;5;1;\r\nOPTIONS;1;\r\n", "9", 3), ReaderKind::Slideshow, ReadStatus::Ok},
    };
    for (const Case& c : cases) {
        const ReadResult r = readBytes(c.file, c.kind);
        // Goes on after a failure, so one run reports each wrong case by its label and the
        // reader's own description.
        EXPECT_EQ(int(r.status), int(c.expected)) << c.what << ": " << r.description.toStdString();
    }
}

TEST(PayloadReader, EmptyListOfACancelledBuildHasNoEntries)
{
    const QString dir = testenv::freshDir("empty");
    const ReadResult plain = readBytes(build(dir + "/e.scr", "TPL", {}), ReaderKind::Plain);
    // An empty list still has its trailer, so the result is Ok and not NoPayload.
    EXPECT_EQ(plain.status, ReadStatus::Ok);
    EXPECT_TRUE(plain.Entries.isEmpty());
    const ReadResult slides = readBytes(build(dir + "/e.exe", "TPL", {}, PayloadOptions{}), ReaderKind::Slideshow);
    EXPECT_EQ(slides.status, ReadStatus::Ok);
    // The OPTIONS line is the only one in this list and doesn't count as an entry.
    EXPECT_TRUE(slides.Entries.isEmpty());
    EXPECT_TRUE(slides.Options.has_value());
}

// Mutated payloads: the reader either refuses them or returns entries that lie inside the file.
TEST(PayloadReader, FuzzedPayloadsNeverEscapeTheFile)
{
    const QString dir = testenv::freshDir("fuzz");
    PayloadOptions o;
    const QByteArray base = build(dir + "/f.exe", QByteArray(64, 'T'), {{"a", "AAAA"}, {"b", "BBBBBBBB"}}, o);
    // The fixed seed repeats the same edits in each run, so a failure can be reproduced.
    QRandomGenerator rng(20240601);
    for (int iter = 0; iter < 20000; ++iter) {
        QByteArray f = base;
        const int edits = 1 + rng.bounded(4);
        for (int e = 0; e < edits; ++e) {
            // Kinds 0 and 1 overwrite a byte, 2 removes up to three and 3 inserts one. Kinds 1 and
            // 3 use characters of the list format, so more of the files get past the first checks.
            const int kind = rng.bounded(4);
            const int at = rng.bounded(int(f.size()));
            if (kind == 0)
                f[at] = char(rng.bounded(256));
            else if (kind == 1)
                f[at] = "0123456789;\r\n "[rng.bounded(14)];
            else if (kind == 2)
                f.remove(at, 1 + rng.bounded(3));
            else
                f.insert(at, char("0123456789;\r\n"[rng.bounded(13)]));
            // The next edit picks a position below the size, which needs at least one byte.
            if (f.isEmpty())
                f = "x";
        }
        for (ReaderKind k : {ReaderKind::Plain, ReaderKind::Slideshow}) {
            const ReadResult r = readBytes(f, k);
            if (r.status != ReadStatus::Ok)
                continue;
            for (const PayloadEntry& en : r.Entries) {
                // The template's zero byte comes before the first entry, so offset 0 can't be
                // valid.
                ASSERT_GE(en.Offset, 1);
                ASSERT_GE(en.Size, 0);
                // Widened before adding so the sum can't overflow; the extra 1 is the pad byte
                // that is read along with an entry.
                ASSERT_LE(qint64(en.Offset) + en.Size + 1, f.size());
            }
        }
    }
}
