/*
 * Turns dates into text by a picture, and typed text back into dates. formatDate swaps a named
 * picture for the locale's own text or for a token picture, then walks that picture from left to
 * right and appends the output of one token after another. parseDate goes the other way: it cuts
 * out a time, splits the rest into numbers and words and decides which number is the day, the
 * month and the year. pictureNumericOrder joins the two by formatting a probe date, so a caller
 * can have typed digits read in the order in which a picture shows them.
 */
#include "controls/datepicker/DatePickerFormat.h"
#include <algorithm>

#include <QRegularExpression>
#include <QStringList>

namespace datepicker {
namespace {

// Finds the first character outside quotes that is neither letter nor space, so "dd.MM.yyyy" gives
// a dot; without one the fallback is returned.
QChar separatorIn(const QString& qtFormat, QChar fallback)
{
    bool inQuote = false;
    for (QChar c : qtFormat) {
        if (c == u'\'') {
            inQuote = !inQuote;
            continue;
        }
        if (!inQuote && !c.isLetter() && !c.isSpace())
            return c;
    }
    return fallback;
}

QString twoDigits(int v) { return QString::number(v).rightJustified(2, u'0'); }

// The cap splits longer runs into several tokens: seven "d" with a cap of 6 count as 6, and the
// seventh is read as a new "d" on the next pass.
int countRun(const QString& s, int i, QChar lowerLetter, int maxRun)
{
    int n = 0;
    while (i + n < s.size() && n < maxRun && s.at(i + n).toLower() == lowerLetter)
        ++n;
    return n;
}

// Near the end of s, mid() returns fewer characters than the token has, so the comparison fails
// without a bounds check here.
bool startsWithCi(const QString& s, int i, QLatin1StringView token)
{
    return s.mid(i, token.size()).compare(token, Qt::CaseInsensitive) == 0;
}

// Week of the year counted the classic way: week 1 holds 1 January, weeks start on Sunday.
int weekOfYear(const QDate& d)
{
    // 1 January 2005 is a Saturday, so jan1Col is 6: that day gives (0 + 6) / 7 + 1 = 1, and
    // Sunday the 2nd gives (1 + 6) / 7 + 1 = 2.
    const QDate jan1(d.year(), 1, 1);
    const int jan1Col = jan1.dayOfWeek() % 7;  // Sunday = 0
    return (jan1.daysTo(d) + jan1Col) / 7 + 1;
}

QString longTime(const QTime& t, const QLocale& locale)
{
    QString f = locale.timeFormat(QLocale::LongFormat);
    // In Qt formats "t" stands for the time zone, which a QTime does not have, so it is cut out
    // together with the spaces before it.
    f.remove(QRegularExpression(QStringLiteral("\\s*t+")));
    return locale.toString(t, f.trimmed());
}

// Looks through the whole picture in advance, because the marker usually follows the hour it
// affects: in "hh:nn AM/PM" the hour is written before the marker is reached. Quoted text and the
// character after a backslash are skipped, as formatDate copies them literally.
bool pictureHasAmPm(const QString& p)
{
    bool inQuote = false;
    for (int i = 0; i < p.size(); ++i) {
        const QChar c = p.at(i);
        if (c == u'"') {
            inQuote = !inQuote;
        } else if (!inQuote && c == u'\\') {
            ++i;
        } else if (!inQuote
                   && (startsWithCi(p, i, QLatin1StringView("am/pm")) || startsWithCi(p, i, QLatin1StringView("a/p"))
                       || startsWithCi(p, i, QLatin1StringView("ampm")))) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool isZeroDate(const QDateTime& value)
{
    return !value.isValid() || value == QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

QDateTime todayMidnight() { return QDateTime(QDate::currentDate(), QTime(0, 0)); }

// Qt counts Monday as 1 and Sunday as 7, so Sunday gives 7 % 7 + 1 = 1 and Monday 1 % 7 + 1 = 2.
int firstDayOfWeekOf(const QLocale& locale) { return (int(locale.firstDayOfWeek()) % 7) + 1; }

QString formatDate(const QDateTime& value, const QString& pictureIn, const QLocale& locale)
{
    const QDate date = value.date();
    const QTime time = value.time();
    const QString shortDate = locale.toString(date, QLocale::ShortFormat);
    const QString longDate = locale.toString(date, QLocale::LongFormat);

    // Names are matched without regard to case or outer spaces. Some return the locale's text at
    // once; the others become a picture that runs through the token loop below.
    const QString named = pictureIn.trimmed().toLower();
    QString picture = pictureIn;
    if (named.isEmpty() || named == u"general date")
        picture = QStringLiteral("c");
    else if (named == u"long date")
        return longDate;
    else if (named == u"medium date")
        picture = QStringLiteral("dd-mmm-yy");
    else if (named == u"short date")
        return shortDate;
    else if (named == u"long time")
        return longTime(time, locale);
    else if (named == u"medium time")
        picture = QStringLiteral("hh:nn AM/PM");
    else if (named == u"short time")
        picture = QStringLiteral("hh:nn");

    const QChar dateSep = separatorIn(locale.dateFormat(QLocale::ShortFormat), u'/');
    const QChar timeSep = separatorIn(locale.timeFormat(QLocale::ShortFormat), u':');
    const bool twelveHour = pictureHasAmPm(picture);
    // Midnight and noon both show as 12, and 13 becomes 1.
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    const bool pm = time.hour() >= 12;

    QString out;
    // Tells whether an "m" means minutes. An hour token sets it and a later letter token clears
    // it, so in "h:m m" the first "m" is the minute and the second the month.
    bool lastWasHour = false;
    int i = 0;
    while (i < picture.size()) {
        const QChar c = picture.at(i);
        const QChar lc = c.toLower();
        bool hourToken = false;
        if (c == u'"') {
            const int end = picture.indexOf(u'"', i + 1);
            // A quote that is never closed runs to the end of the picture.
            const int stop = end < 0 ? picture.size() : end;
            out += picture.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (c == u'\\') {
            if (i + 1 < picture.size())
                out += picture.at(i + 1);
            // A backslash at the very end adds nothing, and stepping past the end finishes the
            // loop.
            i += 2;
            continue;
        }
        // The AM/PM markers are tested as whole tokens before single letters; otherwise the "a"
        // would be copied as it stands and the "m" read as a month. The case of the first letter
        // decides the case of the output.
        if (startsWithCi(picture, i, QLatin1StringView("am/pm"))) {
            const bool upper = picture.at(i).isUpper();
            const QString s = pm ? QStringLiteral("PM") : QStringLiteral("AM");
            out += upper ? s : s.toLower();
            i += 5;
        } else if (startsWithCi(picture, i, QLatin1StringView("a/p"))) {
            const bool upper = picture.at(i).isUpper();
            const QString s = pm ? QStringLiteral("P") : QStringLiteral("A");
            out += upper ? s : s.toLower();
            i += 3;
        } else if (startsWithCi(picture, i, QLatin1StringView("ampm"))) {
            out += pm ? locale.pmText() : locale.amText();
            i += 4;
        } else if (lc == u'c') {
            // The general date leaves out a midnight time and the zero date. When both are absent
            // the short date is still written, so the result is not blank.
            const bool hasDate = date != QDate(1899, 12, 30);
            const bool hasTime = time != QTime(0, 0);
            if (hasDate)
                out += shortDate;
            if (hasTime)
                out += (hasDate ? QStringLiteral(" ") : QString()) + longTime(time, locale);
            if (!hasDate && !hasTime)
                out += shortDate;
            ++i;
        } else if (lc == u'd') {
            const int n = countRun(picture, i, u'd', 6);
            switch (n) {
            case 1: out += QString::number(date.day()); break;
            case 2: out += twoDigits(date.day()); break;
            case 3: out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat); break;
            case 4: out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat); break;
            case 5: out += shortDate; break;
            default: out += longDate; break;
            }
            i += n;
        } else if (lc == u'm') {
            const int n = countRun(picture, i, u'm', 4);
            // Only "m" and "mm" can be minutes; "mmm" and "mmmm" stay month names even right after
            // an hour.
            if (lastWasHour && n <= 2) {
                out += n == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            } else {
                switch (n) {
                case 1: out += QString::number(date.month()); break;
                case 2: out += twoDigits(date.month()); break;
                case 3: out += locale.monthName(date.month(), QLocale::ShortFormat); break;
                default: out += locale.monthName(date.month(), QLocale::LongFormat); break;
                }
            }
            i += n;
        } else if (lc == u'y') {
            const int n = countRun(picture, i, u'y', 4);
            if (n == 4)
                out += QString::number(date.year()).rightJustified(4, u'0');
            else if (n >= 2)
                out += twoDigits(date.year() % 100);
            else
                out += QString::number(date.dayOfYear());
            // "yyy" prints the two-digit year but uses up only two letters, so the third is read
            // next as a single "y", the day of the year.
            i += n >= 2 && n < 4 ? 2 : n;
        } else if (lc == u'h') {
            const int n = countRun(picture, i, u'h', 2);
            const int h = twelveHour ? hour12 : time.hour();
            out += n == 1 ? QString::number(h) : twoDigits(h);
            hourToken = true;
            i += n;
        } else if (lc == u'n') {
            const int n = countRun(picture, i, u'n', 2);
            out += n == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            i += n;
        } else if (lc == u's') {
            const int n = countRun(picture, i, u's', 2);
            out += n == 1 ? QString::number(time.second()) : twoDigits(time.second());
            // Only a full "ttttt" is the long time; a shorter run falls through and is copied
            // literally.
            i += n;
        } else if (lc == u't' && countRun(picture, i, u't', 5) == 5) {
            out += longTime(time, locale);
            i += 5;
        } else if (lc == u'w') {
            const int n = countRun(picture, i, u'w', 2);
            // A single "w" gives the weekday with Sunday as 1: Qt's 7 becomes 1 and Saturday's 6
            // becomes 7.
            out += n == 1 ? QString::number(date.dayOfWeek() % 7 + 1) : QString::number(weekOfYear(date));
            i += n;
        } else if (lc == u'q') {
            // August gives (8 - 1) / 3 + 1 = 3.
            out += QString::number((date.month() - 1) / 3 + 1);
            ++i;
        } else if (c == u'/') {
            out += dateSep;
            ++i;
        } else if (c == u':') {
            out += timeSep;
            ++i;
        } else {
            out += c;
            ++i;
        }
        // Spaces and separators between "h" and "m" keep "m" a minute ("h:m", "hh mm").
        if (hourToken)
            lastWasHour = true;
        else if (lc.isLetter())
            lastWasHour = false;
    }
    return out;
}

namespace {

// Returns 1 to 12, or 0 when the word is no month. A prefix of the full name needs at least three
// letters, so "Sept" is September; if months share the prefix, the earlier one wins.
int monthFromName(const QString& word, const QLocale& locale)
{
    for (int m = 1; m <= 12; ++m) {
        const QString full = locale.monthName(m, QLocale::LongFormat);
        const QString abbr = locale.monthName(m, QLocale::ShortFormat);
        // The tokenizer passes letters only, so an abbreviation that the locale writes with a dot
        // must also match without it.
        const QString stripped = QString(abbr).remove(u'.');
        if (word.compare(full, Qt::CaseInsensitive) == 0 || word.compare(abbr, Qt::CaseInsensitive) == 0
            || word.compare(stripped, Qt::CaseInsensitive) == 0
            || (word.size() >= 3 && full.startsWith(word, Qt::CaseInsensitive)))
            return m;
    }
    return 0;
}

bool isWeekdayName(const QString& word, const QLocale& locale)
{
    for (int d = 1; d <= 7; ++d) {
        if (word.compare(locale.dayName(d, QLocale::LongFormat), Qt::CaseInsensitive) == 0
            || word.compare(QString(locale.dayName(d, QLocale::ShortFormat)).remove(u'.'), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Two-digit years: 00-29 are 2000-2029, 30-99 are 1930-1999.
int fullYear(int y, int digits)
{
    // The count of typed digits decides, not the value: "29" becomes 2029, but "0029" stays 29.
    if (digits > 2)
        return y;
    return y < 30 ? 2000 + y : 1900 + y;
}

// Order of day, month and year in the locale's short date: "dmy", "mdy" or "ymd".
QString numericOrder(const QLocale& locale)
{
    QString order;
    for (QChar c : locale.dateFormat(QLocale::ShortFormat)) {
        const QChar l = c.toLower();
        // Repeated letters count once, so "dd.MM.yyyy" gives "dmy". A format without all three
        // letters falls back to "mdy".
        if ((l == u'd' || l == u'm' || l == u'y') && !order.contains(l))
            order += l;
    }
    return order.size() == 3 ? order : QStringLiteral("mdy");
}

}  // namespace

QString pictureNumericOrder(const QString& picture, const QLocale& locale)
{
    // A probe date whose day, month and year digits cannot be mistaken for one another.
    const QString probe = formatDate(QDateTime(QDate(2033, 11, 22), QTime(0, 0)), picture, locale);
    // "mm/dd/yyyy" renders the probe as 11/22/2033, so m = 0, d = 3 and y = 8, and sorting by
    // position gives "mdy". The year is looked up by its last two digits, which lets "yy" count as
    // well.
    const int d = int(probe.indexOf(QLatin1String("22"))), m = int(probe.indexOf(QLatin1String("11"))),
              y = int(probe.indexOf(QLatin1String("33")));
    if (d < 0 || m < 0 || y < 0)
        return {};
    QList<std::pair<int, QChar>> parts{{d, u'd'}, {m, u'm'}, {y, u'y'}};
    std::sort(parts.begin(), parts.end());
    return QString(parts[0].second) + parts[1].second + parts[2].second;
}

// Gives nullopt as soon as a piece cannot be placed, rather than guessing from the rest. A time
// alone is no date, because no number is left once it is cut out.
std::optional<QDateTime> parseDate(const QString& textIn, const QLocale& locale, const QString& numericOrderHint)
{
    const QString text = textIn.trimmed();
    if (text.isEmpty())
        return std::nullopt;

    // Split off a time "h:mm[:ss] [am|pm]" wherever it stands.
    QTime time(0, 0);
    QString rest = text;
    static const QRegularExpression timeRe(QStringLiteral("(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*([ap]\\.?m\\.?)?"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch tm = timeRe.match(text);
    if (tm.hasMatch()) {
        int h = tm.captured(1).toInt();
        const int mi = tm.captured(2).toInt();
        const int s = tm.captured(3).isEmpty() ? 0 : tm.captured(3).toInt();
        const QString ap = tm.captured(4).toLower();
        if (!ap.isEmpty()) {
            // With am or pm the hour must be 1 to 12. The remainder maps 12 am to 0, 12 pm to 12
            // and 3 pm to 15.
            if (h < 1 || h > 12)
                return std::nullopt;
            h = (h % 12) + (ap.startsWith(u'p') ? 12 : 0);
        }
        time = QTime(h, mi, s);
        // QTime is invalid for values such as 25:00 or 10:75, which rejects the whole text.
        if (!time.isValid())
            return std::nullopt;
        // The space keeps the text on both sides of the removed time from running together into
        // one token.
        rest = text.left(tm.capturedStart()) + u' ' + text.mid(tm.capturedEnd());
    }

    // Tokens are runs of digits or runs of letters. The Unicode option makes accented letters
    // count, so month names such as "février" stay whole.
    static const QRegularExpression tokenRe(QStringLiteral("(\\d+)|([^\\W\\d_]+)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression allowedSeparators(QStringLiteral("^[\\s,./\\-]*$"));
    QList<int> numbers;
    QList<int> digits;
    int month = 0;
    int numberBeforeMonth = 0;
    int last = 0;
    auto it = tokenRe.globalMatch(rest);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // The text between two tokens may hold only spaces, commas, dots, slashes and hyphens;
        // another character there makes the text invalid. The part after the last token is checked
        // the same way once the loop ends.
        if (!allowedSeparators.match(rest.mid(last, m.capturedStart() - last)).hasMatch())
            return std::nullopt;
        last = m.capturedEnd();
        if (!m.captured(1).isEmpty()) {
            // Digits typed without separators, such as "01012005", are not taken apart.
            if (m.captured(1).size() > 4)
                return std::nullopt;
            numbers << m.captured(1).toInt();
            digits << int(m.captured(1).size());
            continue;
        }
        const QString word = m.captured(2);
        const int mo = monthFromName(word, locale);
        // The first month name counts. Weekday names are skipped without being checked against the
        // date, and other words reject the text, as does a second month name unless it is also a
        // weekday name.
        if (mo != 0 && month == 0) {
            month = mo;
            numberBeforeMonth = int(numbers.size());
        } else if (!isWeekdayName(word, locale)) {
            return std::nullopt;
        }
    }
    if (!allowedSeparators.match(rest.mid(last)).hasMatch())
        return std::nullopt;

    int y = 0, mo = 0, d = 0;
    const int currentYear = QDate::currentDate().year();
    if (month != 0) {
        mo = month;
        if (numbers.size() == 2) {
            // "1 Jan 2005", "Jan 1, 2005", "2005 Jan 1": the four-digit or larger-than-31 number is the year.
            int yi = digits[0] > 2 || numbers[0] > 31 ? 0 : 1;
            if (numberBeforeMonth == 0 && digits[1] <= 2 && numbers[1] <= 31 && digits[0] <= 2 && numbers[0] <= 31)
                yi = 1;
            // The other number is the day: "1 Jan 05" has yi = 1, so y = 2005 and d = 1, while
            // "2005 Jan 1" has yi = 0 and gives the same date.
            y = fullYear(numbers[yi], digits[yi]);
            d = numbers[1 - yi];
        } else if (numbers.size() == 1) {
            // "Jan 2005" means the first of that month, while "Jan 5" means that day in the
            // current year.
            if (digits[0] > 2 || numbers[0] > 31) {
                y = fullYear(numbers[0], digits[0]);
                d = 1;
            } else {
                y = currentYear;
                d = numbers[0];
            }
        } else {
            return std::nullopt;
        }
    } else if (numbers.size() == 3) {
        QString order = numericOrderHint.size() == 3 ? numericOrderHint : numericOrder(locale);
        // A leading number that cannot be a day or month must be the year, so "2005-01-02" is read
        // as year, month, day whatever the hint or locale says.
        if (digits[0] > 2 || numbers[0] > 31)
            order = QStringLiteral("ymd");
        int values[3] = {numbers[0], numbers[1], numbers[2]};
        for (int k = 0; k < 3; ++k) {
            if (order[k] == u'd')
                d = values[k];
            else if (order[k] == u'm')
                mo = values[k];
            else
                y = fullYear(values[k], digits[k]);
        }
    } else if (numbers.size() == 2) {
        const QString order = numericOrderHint.size() == 3 ? numericOrderHint : numericOrder(locale);
        // Without a year only the relative order of day and month matters, so "3/4" is 4 March
        // under both "mdy" and "ymd", and 3 April under "dmy".
        const bool dayFirst = order.indexOf(u'd') < order.indexOf(u'm');
        d = dayFirst ? numbers[0] : numbers[1];
        mo = dayFirst ? numbers[1] : numbers[0];
        y = currentYear;
    } else {
        return std::nullopt;
    }
    // QDate checks the combination, so 31 February or month 13 ends up as nullopt here.
    const QDate date(y, mo, d);
    if (!date.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

}  // namespace datepicker
