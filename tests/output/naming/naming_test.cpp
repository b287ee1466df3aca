// The naming template: token texts, separators, date forms, counters and the assembled names.
#include "core/ErrorTrap.h"
#include "platform/imagebox/control/ImageCore.h"
#include "foundation/settings/Settings.h"
#include "tests/support/TestEnv.h"
#include "core/VbError.h"
#include "output/naming/modSaveBatch.h"
#include <QFile>
#include <gtest/gtest.h>

namespace {
// Month, day, minute and second have one digit and the hour is past noon, so padding and the
// 12-hour clock both show: 7.3.2024 and 2.05.09 PM.
const QDateTime kFixedNow(QDate(2024, 7, 3), QTime(14, 5, 9));

// Pins the clock and collects each reported error as "routine:number", so a test can check both
// the text of a token and that nothing was reported on the way. The box starts without a picture;
// tests that need one put it in first.
struct NamingFixture : ::testing::Test {
    void SetUp() override
    {
        setNamingClock([] { return kFixedNow; });
        setGlobalErrorHandlerHook([this](const QString&, int32_t n, int32_t, const QString& r) {
            reports.append(QStringLiteral("%1:%2").arg(r).arg(n));
        });
    }
    void TearDown() override
    {
        // Both hooks are global and outlive the test. The error hook holds this fixture's address,
        // so it has to go before the fixture does.
        setNamingClock({});
        setGlobalErrorHandlerHook({});
    }
    ImageCore box;
    QStringList reports;
};

QImage page(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}
}  // namespace

TEST_F(NamingFixture, NamesOfTheDocumentedExamples)
{
    // The picture's size differs from the one in Tag, so the two resolution tokens cannot be
    // mistaken for each other: the source gives 640x480, the result 320x240.
    box.ImgBitmapHandle(page(320, 240));
    box.Tag = QStringLiteral("640x480");  // the size as loaded, before a Resize task
    struct Case {
        const char* prefix;
        const char* sep1;
        const char* sep2;
        const char* suffix;
        const char* expected;
    } cases[] = {
        // A separator beside an empty token is left out.
        {"[Date Today]", "_", "_", "[No Prefix]", "7.3.2024_scan.tif"},
        {"[No Prefix]", "_", "-", "[Source resolution]", "scan-640x480.tif"},
        {"Aqua", "_", "-", "[EXIF Make]", "Aqua_scan.tif"},
        {"[IPTC Headline]", "_", "_", "[EXIF Model]", "scan.tif"},
        {"Holiday", "[WhiteSpace]", "[No Separator]", "[Source resolution]", "Holiday scan640x480.tif"},
        {"Holiday", "[WhiteSpace]", "[No Separator]", "[Resulting resolution]", "Holiday scan320x240.tif"},
        {"[Date Today-Time]", "AND", "=", "[No Prefix] ", "7.3.2024 2.05.09 PMANDscan=[No Prefix] .tif"},
        {"[No prefix]", "-", ";", "[EXIF Make & Model]", "[No prefix]-scan.tif"},
    };
    SaveSingleSettingsRecord s;
    // Option 1 joins prefix, first separator, name, second separator and suffix.
    s.OptionNaming = 1;
    // The separators go in as written and are resolved during assembly: "Holiday", "[WhiteSpace]"
    // and "scan" give "Holiday scan". Tokens must match exactly, so "[No prefix]" with a small p
    // and "[No Prefix] " with a trailing space stay in the name as free text.
    for (const Case& c : cases) {
        s.Separator1 = QString::fromUtf8(c.sep1);
        s.Separator2 = QString::fromUtf8(c.sep2);
        const QString prefix = fncRetrieveNamingString(box, QString::fromUtf8(c.prefix), {}, QStringLiteral("tif"));
        const QString suffix = fncRetrieveNamingString(box, QString::fromUtf8(c.suffix), {}, QStringLiteral("tif"));
        EXPECT_EQ(fncAssemblePageFileName(s, QStringLiteral("scan"), prefix, suffix, 0, QStringLiteral("tif")),
                  QString::fromUtf8(c.expected))
            << c.prefix << " / " << c.suffix;
    }
    // A token that comes out empty, such as a missing EXIF make, is no error.
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(NamingFixture, DateFormsDoNotDependOnTheLocale)
{
    // German dates put the day first, so a format that followed the default locale would fail the
    // month-first texts below.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(fncFormatNamingDate(kFixedNow), QStringLiteral("7.3.2024"));
    EXPECT_EQ(fncFormatNamingDateTime(kFixedNow), QStringLiteral("7.3.2024 2.05.09 PM"));
    // Midnight and noon are the edges of the 12-hour clock: hour 0 is written 12 AM and hour 12 is
    // 12 PM.
    EXPECT_EQ(fncFormatNamingDateTime(QDateTime(QDate(2024, 12, 31), QTime(0, 0, 0))),
              QStringLiteral("12.31.2024 12.00.00 AM"));
    EXPECT_EQ(fncFormatNamingDateTime(QDateTime(QDate(2024, 1, 2), QTime(12, 30, 0))),
              QStringLiteral("1.2.2024 12.30.00 PM"));
    // The default locale belongs to the whole process, so German must not stay set for the tests
    // that follow.
    QLocale::setDefault(QLocale::c());
}

// The steps build on one box: first no metadata, then entries without a date, then a date, then
// IPTC fields. Moving a step changes what the later checks see.
TEST_F(NamingFixture, MetadataTokens)
{
    box.ImgBitmapHandle(page(10, 10));
    const auto token = [&](const char* t) {
        return fncRetrieveNamingString(box, QString::fromUtf8(t), {}, QStringLiteral("tif"));
    };
    EXPECT_EQ(token("[EXIF Date]"), QString());  // no EXIF entries at all
    EXPECT_EQ(token("[EXIF Make & Model]"), QString());
    EXPECT_EQ(token("[EXIF X-Y Dimension]"), QString());
    EXPECT_EQ(token("[IPTC Headline]"), QString());

    ASSERT_TRUE(box.ImgExifSet(QStringLiteral("Make"), QStringLiteral("Canon")));
    ASSERT_TRUE(box.ImgExifSet(QStringLiteral("Artist"), QStringLiteral("A/B: C")));
    // The hyphen between make and model stays even when the model is missing.
    EXPECT_EQ(token("[EXIF Make & Model]"), QStringLiteral("Canon-"));
    // Characters that do not belong in a file name are dropped, not replaced: "A/B: C" loses the
    // slash and the colon and keeps its space.
    EXPECT_EQ(token("[EXIF Artist]"), QStringLiteral("AB C"));
    EXPECT_EQ(token("[EXIF Date]"), QStringLiteral("7.3.2024"));  // entries, but no date among them
    ASSERT_TRUE(box.ImgExifSet(QStringLiteral("DateTimeOriginal"), QStringLiteral("2021:11:05 09:08:07")));
    // A date among the entries takes the place of the clock's; EXIF's 2021:11:05 is reordered to
    // month, day, year.
    EXPECT_EQ(token("[EXIF Date]"), QStringLiteral("11.5.2021"));
    EXPECT_EQ(token("[EXIF Date-Time]"), QStringLiteral("11.5.2021 9.08.07 AM"));

    box.ImgIptcHeadline(QStringLiteral("Head<line>"));
    box.ImgIptcReferenceDate(QDateTime(QDate(2020, 2, 29), QTime(0, 0)));
    EXPECT_EQ(token("[IPTC Headline]"), QStringLiteral("Headline"));
    EXPECT_EQ(token("[IPTC Ref. Date]"), QStringLiteral("2.29.2020 12.00.00 AM"));
    EXPECT_EQ(token("[IPTC Reference Date]"), token("[IPTC Ref. Date]"));
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(NamingFixture, SizeAndSourceTokens)
{
    box.ImgBitmapHandle(page(300, 200));
    // The expected size is taken from the box's own encoder, so the check does not depend on how
    // many bytes a TIFF of this picture takes. It is rounded to whole units.
    const qint64 tiffBytes = box.ImgEncodedSize(2);
    EXPECT_EQ(fncRetrieveNamingString(box, QStringLiteral("[Resulting size]"), {}, QStringLiteral("tif")),
              QString::number(qRound(double(tiffBytes) / 1024)) + QStringLiteral("Kb"));

    const QString file = testenv::freshDir(QStringLiteral("naming_src")) + QStringLiteral("/src.bin");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 1536 bytes are 1.5 times 1024, which shows the two decimals in 1.50KB.
    f.write(QByteArray(1536, 'x'));
    f.close();
    EXPECT_EQ(fncRetrieveNamingString(box, QStringLiteral("[Source size]"), file, QStringLiteral("tif")),
              QStringLiteral("1.50KB"));
    // A source of 2 GiB and more (sparse, so it costs no disk) keeps its 64-bit size.
    const QString big = file + QStringLiteral(".big");
    QFile b(big);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    // The cast comes before the shift because 3 << 30 is 3221225472, more than a signed 32-bit int
    // holds. Divided by 1024 three times it is exactly 3.
    ASSERT_TRUE(b.resize(qint64(3) << 30));
    b.close();
    EXPECT_EQ(fncRetrieveNamingString(box, QStringLiteral("[Source size]"), big, QStringLiteral("tif")),
              QStringLiteral("3.00GB"));
    QFile::remove(big);
    // The modification time comes from the file system and not from the pinned clock, so only its
    // presence can be checked.
    EXPECT_FALSE(
        fncRetrieveNamingString(box, QStringLiteral("[Source Date Modified]"), file, QStringLiteral("tif")).isEmpty());
    // A source file that is gone: empty text, reported.
    EXPECT_EQ(fncRetrieveNamingString(box, QStringLiteral("[Source size]"), file + QStringLiteral(".gone"),
                                      QStringLiteral("tif")),
              QString());
    // One report in all means that the readable sources above reported nothing. The assertion also
    // keeps front() from running on an empty list.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.front(), QStringLiteral("fncRetrieveNamingString:53"));
}

TEST_F(NamingFixture, AnEmptyBoxGivesEmptyTextEvenForFreeText)
{
    // No picture was put into the box, and that alone empties the result, even for text that needs
    // nothing from it.
    EXPECT_EQ(fncRetrieveNamingString(box, QStringLiteral("Holiday"), {}, QStringLiteral("tif")), QString());
    EXPECT_EQ(fncRetrieveNamingString(box, QStringLiteral("[Date Today]"), {}, QStringLiteral("tif")), QString());
}

TEST(NamingSeparators, TableAndFreeText)
{
    // The table sizes are pinned, so a new separator or token needs its count changed here.
    ASSERT_EQ(separatorEntries().size(), 10);
    ASSERT_EQ(namingTokens().size(), 25);
    EXPECT_EQ(fncGetSeparator(QStringLiteral("[WhiteSpace]")), QStringLiteral(" "));
    EXPECT_EQ(fncGetSeparator(QStringLiteral("[No Separator]")), QString());
    EXPECT_EQ(fncGetSeparator(QStringLiteral("AND")), QStringLiteral("AND"));
    // The comparison is case-sensitive, and text that matches no entry comes back unchanged.
    EXPECT_EQ(fncGetSeparator(QStringLiteral("[whitespace]")), QStringLiteral("[whitespace]"));
}

TEST(NamingCounter, RulesAndErrors)
{
    // Rows count from 1 and the result is start + row - 1: "007" at row 3 gives 7 + 3 - 1 = 9.
    EXPECT_EQ(fncNamingCounter(QStringLiteral("[Starting 1]"), 3), 3);
    EXPECT_EQ(fncNamingCounter(QStringLiteral("[Starting 1001]"), 1), 1001);
    EXPECT_EQ(fncNamingCounter(QStringLiteral("[Starting 1001]"), 3), 1003);
    EXPECT_EQ(fncNamingCounter(QStringLiteral("5"), 2), 6);
    EXPECT_EQ(fncNamingCounter(QStringLiteral("007"), 3), 9);
    EXPECT_EQ(fncNamingCounter(QStringLiteral("-3"), 1), -3);
    EXPECT_EQ(fncNamingCounter(QStringLiteral("32767"), 2), 32768);  // the sum is 32-bit
    // Gives the number of the error thrown, or 0 when none was, so a call that wrongly succeeds
    // fails the comparison.
    const auto number = [](const char* token, int16_t row) {
        try {
            fncNamingCounter(QString::fromUtf8(token), row);
        } catch (const VbError& e) {
            return e.number();
        }
        return 0;
    };
    // With this preset the result itself must fit 16 bits: row 31767 gives 32767, row 31768 would
    // give 32768. For a typed number only the start is held to that limit, so 40000 fails while
    // 32767 at row 2 passes.
    EXPECT_EQ(number("[Starting 1001]", 31768), vb::errOverflow);
    EXPECT_EQ(number("40000", 1), vb::errOverflow);
    EXPECT_EQ(number("abc", 1), vb::errTypeMismatch);
    EXPECT_EQ(number("[starting 1]", 1), vb::errTypeMismatch);  // exact comparison

    // The same rules as a message instead of an exception: empty when the counter works, otherwise
    // naming the row or the text at fault.
    EXPECT_TRUE(fncNamingCounterProblem(QStringLiteral("[Starting 1001]"), 31767).isEmpty());
    EXPECT_TRUE(fncNamingCounterProblem(QStringLiteral("[Starting 1001]"), 31768).contains(QStringLiteral("31768")));
    EXPECT_TRUE(fncNamingCounterProblem(QStringLiteral("abc"), 1).contains(QStringLiteral("\"abc\"")));
}

TEST(NamingAssembly, OutsideTextCannotLeaveTheFolder)
{
    SaveSingleSettingsRecord s;
    const QString ext = QStringLiteral("tif");
    s.OptionNaming = 0;
    // Only the slash goes, and the dots may stay because "..x" is an ordinary name. A name of ".."
    // alone, or an empty one, becomes "Untitled".
    EXPECT_EQ(fncAssemblePageFileName(s, QStringLiteral("../x"), {}, {}, 0, ext), QStringLiteral("..x.tif"));
    EXPECT_EQ(fncAssemblePageFileName(s, QStringLiteral(".."), {}, {}, 0, ext), QStringLiteral("Untitled.tif"));
    EXPECT_EQ(fncAssemblePageFileName(s, QStringLiteral(""), {}, {}, 0, ext), QStringLiteral("Untitled.tif"));
    EXPECT_EQ(fncAssemblePageFileName(s, QStringLiteral("a\tb\\c"), {}, {}, 0, ext), QStringLiteral("abc.tif"));
    // This letter takes two bytes in UTF-8, so 400 of them are 800 bytes. The limit counts bytes,
    // leaves kCopyMarkRoom free, and the cut spares the extension.
    const QString longName = fncAssemblePageFileName(s, QString(400, QChar(0x00E9)), {}, {}, 0, ext);
    EXPECT_LE(longName.toUtf8().size(), kMaxFileNameBytes - kCopyMarkRoom);
    EXPECT_TRUE(longName.endsWith(QStringLiteral(".tif")));

    s.OptionNaming = 1;
    s.Separator1 = QStringLiteral("/");
    s.Separator2 = QStringLiteral("_");
    // Each piece is cleaned: the prefix becomes "....etc", the separator "/" vanishes and "x:y"
    // becomes "xy", which leaves "....etc" + "t" + "_" + "xy".
    EXPECT_EQ(
        fncAssemblePageFileName(s, QStringLiteral("t"), QStringLiteral("../../etc"), QStringLiteral("x:y"), 0, ext),
        QStringLiteral("....etct_xy.tif"));
    // Option 2 ignores the page's own name and appends the counter to the generic one. The minus
    // in "Sample-4" is the sign of -4, not a separator.
    s.OptionNaming = 2;
    s.GenericName = QStringLiteral("/tmp/Sample");
    EXPECT_EQ(fncAssemblePageFileName(s, QStringLiteral("t"), {}, {}, -4, QStringLiteral("pdf")),
              QStringLiteral("tmpSample-4.pdf"));
}
