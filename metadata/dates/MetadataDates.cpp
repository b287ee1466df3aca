/*
 * Formats and reads date texts through one shared C locale, so the user's regional settings have
 * no effect. parse tries date-time patterns in turn, then a date alone, and raises when none fits.
 */
#include "metadata/dates/MetadataDates.h"
#include "core/VbError.h"
#include <QLocale>

namespace mddates {

namespace {
const QLocale& cLocale()
{
    static const QLocale c = QLocale::c();
    return c;
}
}

QString listDateTime(const QDateTime& d) { return shortDate(d.date()) + QLatin1Char(' ') + timeOfDay(d.time()); }

QString shortDate(const QDate& d) { return cLocale().toString(d, QStringLiteral("M/d/yyyy")); }

QString timeOfDay(const QTime& t) { return cLocale().toString(t, QStringLiteral("h:mm:ss AP")); }

QDateTime parse(const QString& text)
{
    // Trims the ends and reduces inner runs of blanks to one, as the patterns expect.
    const QString t = text.simplified();
    // "3/7/2005 14:05" fails the first three patterns and matches the fourth.
    static const char* const forms[] = {"M/d/yyyy h:mm:ss AP", "M/d/yyyy h:mm AP", "M/d/yyyy H:mm:ss", "M/d/yyyy H:mm",
                                        "yyyy:MM:dd HH:mm:ss"};
    for (const char* form : forms) {
        const QDateTime d = cLocale().toDateTime(t, QString::fromLatin1(form));
        if (d.isValid())
            return d;
    }
    const QDate day = cLocale().toDate(t, QStringLiteral("M/d/yyyy"));
    if (day.isValid())
        return QDateTime(day, QTime(0, 0));
    vbRaise(vb::errTypeMismatch);
}

bool isUnknownExifDate(const QString& text)
{
    // An empty text also counts as unknown.
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('0') && c != QLatin1Char(':'))
            return false;
    return true;
}
}
