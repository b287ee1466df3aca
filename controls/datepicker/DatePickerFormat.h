#pragma once
// Date pictures as the classic Format function knows them ("d mmm yyyy", "dddd, mmmm d", "Short Date", ...),
// rendered with the names and separators of a QLocale, and the lenient date reading of the text box.
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

namespace datepicker {

// Format(value, picture) for date pictures; an empty picture gives the general date.
QString formatDate(const QDateTime& value, const QString& picture, const QLocale& locale);

// Reads a typed date ("1 Jan 2005", "01/01/2005", "January 1, 2005 14:30"); nullopt when the text is no
// valid date (a word, a 31st of February). Day/month order of all-numeric dates follows numericOrderHint
// ("mdy", "dmy", "ymd") when it is given, else the locale.
std::optional<QDateTime> parseDate(const QString& text, const QLocale& locale, const QString& numericOrderHint = {});

// The order in which a picture shows day, month and year as numbers ("mm/dd/yyyy" gives "mdy"); empty
// when the picture does not show all three as numbers ("d mmm yyyy").
QString pictureNumericOrder(const QString& picture, const QLocale& locale);

// The locale's first day of the week in the 1 = Sunday ... 7 = Saturday numbering.
int firstDayOfWeekOf(const QLocale& locale);

// The zero date (30 Dec 1899, midnight) or a null value: both mean "no date".
bool isZeroDate(const QDateTime& value);

// Today at midnight, as the classic Date function gives it.
QDateTime todayMidnight();

}
