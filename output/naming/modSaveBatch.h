#pragma once
// The naming template of single-page output: the text of one token or separator for one page, the date
// forms, the counter of the generic names, and the assembly of a whole file name. Token and separator
// entries compare exactly (letter case and blanks count); any other text is free text.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class ImageCore;
struct SaveSingleSettingsRecord;

// The 25 tokens in the order the dialog offers them, and the two aliases that yield the same texts.
const QStringList& namingTokens();
// The 10 separator entries in the order the dialog offers them.
const QStringList& separatorEntries();

// Today's date and time for the date tokens; tests install a fixed clock (an empty function restores
// the system clock).
void setNamingClock(std::function<QDateTime()> clock);
QDateTime namingNow();

// Date form "7.3.2024" and date-time form "7.3.2024 2.05.09 PM", independent of the locale.
QString fncFormatNamingDate(const QDateTime& when);
QString fncFormatNamingDateTime(const QDateTime& when);

// Text of one token (or free text) for the page in box: sourcePath is the row's load path, outputExt
// "tif" or "pdf". Token values have the characters a file name cannot hold removed; free text comes back
// as it is. An empty box gives "". Errors give "" after being reported as "fncRetrieveNamingString".
QString fncRetrieveNamingString(ImageCore& box, const QString& token, const QString& sourcePath,
                                const QString& outputExt);
// Text of one separator entry; other text comes back as it is. Never fails.
QString fncGetSeparator(const QString& entry);

// Removes \ / : * ? " < > | and control characters.
QString fncStripFileNameCharacters(const QString& text);

// The counter of generic names for basket row `row` (from 1): "[Starting 1]" gives row, "[Starting 1001]"
// 1000 + row as a 16-bit number, any other text its 16-bit value plus row - 1. Raises VbError 13 for a
// text that is not a number and 6 for a value outside -32768..32767 or a 16-bit overflow.
int32_t fncNamingCounter(const QString& identityToken, int16_t row);
// The same check as a message for the user, before a run: "" when every row from 1 to rowCount gets a
// counter, else a sentence naming the count that fails.
QString fncNamingCounterProblem(const QString& identityToken, int rowCount);

// The file name (without folder) of one page: title only (option 0), prefix, separator, title, separator
// and suffix (option 1, prefixText and suffixText already evaluated), or generic name and counter
// (option 2). Under option 1 a separator is placed only between two parts that have text. Every part is cleaned of the
// characters a file name cannot hold; a stem that would be empty or only dots and blanks becomes "Untitled", and a long
// stem is cut so that the name, with room for a copy mark, fits the file system. outputExt is "tif" or "pdf".
QString fncAssemblePageFileName(const SaveSingleSettingsRecord& settings, const QString& title,
                                const QString& prefixText, const QString& suffixText, int32_t counter,
                                const QString& outputExt);
// Longest file name the output folders take, in bytes of its encoded form.
constexpr int kMaxFileNameBytes = 255;
// Room kept for the "_new" or "_9998" copy mark.
constexpr int kCopyMarkRoom = 5;
