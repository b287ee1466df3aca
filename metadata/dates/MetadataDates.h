#pragma once
// The date texts of the metadata panel. They use one fixed pattern whatever the locale ("/" and ":" as
// separators, "AM"/"PM"), so a text the panel shows or a dialog hands back always reads back as the same
// date.
#include <QDateTime>
#include <QString>

namespace mddates {
// "3/7/2005 2:05:09 PM": the EXIF list's form of a date tag.
QString listDateTime(const QDateTime& d);
// "3/7/2005": the IPTC list's short date and the date part handed back by the attribute dialogs.
QString shortDate(const QDate& d);
// "2:05:09 PM", "12:00:00 AM" for midnight.
QString timeOfDay(const QTime& t);
// Reads "m/d/yyyy", "m/d/yyyy h:mm:ss AM/PM" (also without seconds, or on the 24-hour clock) and the EXIF
// form "yyyy:mm:dd hh:mm:ss"; raises error 13 for anything else, the empty text included.
QDateTime parse(const QString& text);
// EXIF writes "unknown" as an all-blank date or one of zeros ("0000:00:00 00:00:00").
bool isUnknownExifDate(const QString& text);
}
