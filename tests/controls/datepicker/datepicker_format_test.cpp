/*
 * Checks the two directions between dates and text: formatDate() writes a date by a picture
 * string, and parseDate() reads what a user typed. Both take the locale as an argument, which
 * supplies names, separators and the order of day and month. pictureNumericOrder() links them,
 * since its result, passed to parseDate(), makes shown text read back as the same day. The tests
 * are mostly tables of cases with a text, a locale and the expected result.
 */
#include "controls/datepicker/DatePickerFormat.h"

#include <gtest/gtest.h>

using namespace datepicker;

namespace {
// The case tables keep pointers to these locales, so they have to outlive the tests' local arrays.
const QLocale kUs(QLocale::English, QLocale::UnitedStates);
const QLocale kGb(QLocale::English, QLocale::UnitedKingdom);
const QLocale kDe(QLocale::German, QLocale::Germany);
}

TEST(DatePickerFormat, Pictures)
{
    const QDateTime t(QDate(2005, 1, 1), QTime(14, 5, 9));
    struct Case {
        const char* picture;
        const QLocale* locale;
        const char* expected;
    };
    // Letters are codes unless a backslash or quotes make them plain text, so \d "day" d gives "d
    // day 1". The w code counts from Sunday = 1, which makes this Saturday 7.
    const Case cases[] = {
        {"d mmm yyyy", &kUs, "1 Jan 2005"},
        {"dd/mm/yy", &kUs, "01/01/05"},
        {"dd/mm/yyyy", &kDe, "01.01.2005"},  // "/" is the locale's date separator
        {"dddd, mmmm d", &kUs, "Saturday, January 1"},
        {"ddd d mmmm yyyy", &kDe, "Sa. 1 Januar 2005"},
        {"hh:mm:ss", &kUs, "14:05:09"},  // "m" after "h" is the minute
        {"h:nn AM/PM", &kUs, "2:05 PM"},
        {"h:nn a/p", &kUs, "2:05 p"},
        {"yyyy-mm-dd", &kUs, "2005-01-01"},
        {"y", &kUs, "1"},
        {"q", &kUs, "1"},
        {"w", &kUs, "7"},
        {"\\d \"day\" d", &kUs, "d day 1"},
        {"mmmm yyyy", &kGb, "January 2005"},
        {"Short Date", &kGb, "01/01/2005"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(formatDate(t, QString::fromUtf8(k.picture), *k.locale).toStdString(), k.expected) << k.picture;
}

TEST(DatePickerFormat, GeneralDateLeavesOutAZeroTime)
{
    // An empty picture stands for the general date: the locale's short date, without a time at
    // midnight.
    EXPECT_EQ(formatDate(QDateTime(QDate(2005, 1, 1), QTime(0, 0)), QString(), kGb), "01/01/2005");
}

TEST(DatePickerFormat, ReadsTypedDates)
{
    struct Case {
        const char* text;
        const QLocale* locale;
        QDateTime expected;
    };
    // An invalid date in the table means that the text must be refused.
    const QDateTime none;
    // 01/02/2005 is 1 February for the UK and 2 January for the US, while a date that starts with
    // the year reads the same way. Two-digit years fall in either century: 05 gives 2005 and 45
    // gives 1945. A day that does not exist, or words left over after the date, make the whole
    // text unreadable.
    const Case cases[] = {
        {"1 Jan 2005", &kUs, QDateTime(QDate(2005, 1, 1), QTime(0, 0))},
        {"January 1, 2005", &kUs, QDateTime(QDate(2005, 1, 1), QTime(0, 0))},
        {"Saturday, 1 January 2005", &kGb, QDateTime(QDate(2005, 1, 1), QTime(0, 0))},
        {"01/02/2005", &kGb, QDateTime(QDate(2005, 2, 1), QTime(0, 0))},
        {"01/02/2005", &kUs, QDateTime(QDate(2005, 1, 2), QTime(0, 0))},
        {"2005-03-04", &kGb, QDateTime(QDate(2005, 3, 4), QTime(0, 0))},
        {"1 Jan 05", &kUs, QDateTime(QDate(2005, 1, 1), QTime(0, 0))},
        {"1 Jan 45", &kUs, QDateTime(QDate(1945, 1, 1), QTime(0, 0))},
        {"1 Jan 2005 2:30 pm", &kUs, QDateTime(QDate(2005, 1, 1), QTime(14, 30))},
        {"4. März 2005", &kDe, QDateTime(QDate(2005, 3, 4), QTime(0, 0))},
        {"31 Feb 2005", &kUs, none},
        {"hello", &kUs, none},
        {"1 Jan 2005 rubbish", &kUs, none},
        {"", &kUs, none},
        {"13/13/2005", &kGb, none},
    };
    for (const Case& k : cases) {
        // A refused text that should have been read turns into an invalid date through value_or(),
        // so the comparison fails with a message instead of an exception.
        const auto got = parseDate(QString::fromUtf8(k.text), *k.locale);
        if (!k.expected.isValid())
            EXPECT_FALSE(got.has_value()) << k.text;
        else
            EXPECT_EQ(got.value_or(QDateTime()), k.expected) << k.text;
    }
}

// A picture's own day/month order decides how a typed all-numeric date is read, so the text the picker
// shows reads back as the same day in every locale.
TEST(DatePickerFormat, TypedDatesFollowThePicturesOrder)
{
    // The backslashes keep "/" as a literal slash; a plain one would become "." in the German
    // locale.
    const QString mdy = QStringLiteral("mm\\/dd\\/yyyy");
    EXPECT_EQ(pictureNumericOrder(mdy, kDe), "mdy");
    EXPECT_EQ(pictureNumericOrder(QStringLiteral("dd.mm.yy"), kUs), "dmy");
    EXPECT_EQ(pictureNumericOrder(QStringLiteral("yyyy-mm-dd"), kGb), "ymd");
    // A month written as a name leaves no all-numeric order to follow, so the result is empty.
    EXPECT_EQ(pictureNumericOrder(QStringLiteral("d mmm yyyy"), kUs), "");
    for (const QLocale* l : {&kUs, &kGb, &kDe}) {
        SCOPED_TRACE(l->name().toStdString());
        // Day and month are both below 13, so a reading in the wrong order would yield a valid but
        // different day, 4 May, and be caught.
        const QDateTime day(QDate(2008, 4, 5), QTime(0, 0));
        const QString shown = formatDate(day, mdy, *l);
        EXPECT_EQ(shown, "04/05/2008");
        EXPECT_EQ(parseDate(shown, *l, pictureNumericOrder(mdy, *l)).value_or(QDateTime()), day);
    }
}

TEST(DatePickerFormat, ZeroDateAndFirstDay)
{
    EXPECT_TRUE(isZeroDate(QDateTime()));
    EXPECT_TRUE(isZeroDate(QDateTime(QDate(1899, 12, 30), QTime(0, 0))));
    // Only midnight of 30 December 1899 counts as zero; with a time of day it is an ordinary
    // value.
    EXPECT_FALSE(isZeroDate(QDateTime(QDate(1899, 12, 30), QTime(6, 0))));
    // The count starts at Sunday = 1, so Monday is 2.
    EXPECT_EQ(firstDayOfWeekOf(kUs), 1);
    EXPECT_EQ(firstDayOfWeekOf(kDe), 2);
}
