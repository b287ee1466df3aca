/*
 * Turns the picture in an image box and the user's naming choices into the file name of one output
 * page. fncRetrieveNamingString evaluates a token against the box, the source file or the clock.
 * The resulting prefix and suffix texts, with the number from fncNamingCounter, are inputs to
 * fncAssemblePageFileName, which cleans, joins and shortens them. fncNamingCounterProblem applies
 * the counter's limits to a whole run beforehand, so the two must change together. State outlives
 * a call in two places: the replaceable clock behind namingNow, and CurrentFile, which each source
 * file lookup overwrites.
 */
#include "output/naming/modSaveBatch.h"
#include "core/Conversions.h"
#include "core/ErrorTrap.h"
#include "foundation/files/FileHelpers.h"
#include "platform/filesystem/FileSystemObject.h"
#include "platform/imagebox/control/ImageCore.h"
#include "metadata/nametables/NameTables.h"
#include "foundation/settings/Settings.h"
#include "core/VbError.h"
#include <cmath>

namespace {
// Holding the hook in a function-local static lets setNamingClock and namingNow share one object
// that is built on first use. Access is not synchronised, so install a clock before other threads
// ask for the time.
std::function<QDateTime()>& clockHook()
{
    static std::function<QDateTime()> hook;
    return hook;
}

// This entry counts as a token with an empty value. Without its branch in tokenValue the bracketed
// words themselves would come back as free text.
const QString kNoPrefix = QStringLiteral("[No Prefix]");

// Dots separate the fields because fncStripFileNameCharacters would remove colons and run the
// digits together. Hours 0 and 12 both show as 12: 00:05:09 gives "12.05.09 AM" and 14:05:09 gives
// "2.05.09 PM".
QString twelveHourTime(const QTime& t)
{
    int h = t.hour() % 12;
    if (h == 0)
        h = 12;
    return QStringLiteral("%1.%2.%3 %4")
        .arg(h)
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'))
        .arg(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

// Joins two values with a mark; empty when neither value gives more than the mark.
QString joinedPair(const QString& a, const QString& mark, const QString& b)
{
    const QString joined = a + mark + b;
    // Trimming makes two blank values count as empty too. One value alone keeps the mark: "4000"
    // and "" with "x" give "4000x".
    return joined.trimmed() == mark ? QString() : joined;
}

// The result also stays in the global CurrentFile, replacing whatever an earlier lookup left
// there. Without a shared FileSystem a temporary object does the lookup.
std::shared_ptr<FileObject> lookUpFile(const QString& path)
{
    if (FileSystem)
        CurrentFile = FileSystem->GetFile(path);
    else
        CurrentFile = FileSystemObject().GetFile(path);
    return CurrentFile;
}

// The first date attribute in tag order wins. A picture without any EXIF tags gives an empty text,
// while one that has tags but no date among them gets the current time.
QString firstExifDate(ImageCore& box, bool withTime)
{
    const int count = box.ImgExifCount();
    if (count == 0)
        return {};
    for (int i = 0; i < count; ++i) {
        if (fncIsEXIFDateAttribute(box.ImgExifTagName(i))) {
            const QDateTime d = box.ImgExifDateValue(box.ImgExifValue(i).trimmed());
            return withTime ? fncFormatNamingDateTime(d) : fncFormatNamingDate(d);
        }
    }
    const QDateTime now = namingNow();
    return withTime ? fncFormatNamingDateTime(now) : fncFormatNamingDate(now);
}

// The value of a token; nullopt-like flag for free text.
bool tokenValue(ImageCore& box, const QString& token, const QString& sourcePath, const QString& outputExt, QString& out,
                ErrorTrap& t)
{
    const int32_t w = box.ImgWidth();
    const int32_t h = box.ImgHeight();
    t.step(3);
    if (token == kNoPrefix) {
        out.clear();
    } else if (token == QLatin1String("[Resulting resolution]")) {
        out = QStringLiteral("%1x%2").arg(w).arg(h);
    } else if (token == QLatin1String("[Resulting size]")) {
        t.step(4);
        // The encoded size depends on the output format, so the same page can give different texts
        // for pdf and tif. Dividing as double keeps the fraction for the rounding step; 10240
        // bytes give "10Kb".
        const qint64 bytes = box.ImgEncodedSize(outputExt == QLatin1String("pdf") ? 8 : 2);
        out = QString::number(qint64(conv::roundHalfEven(double(bytes) / 1024.0))) + QStringLiteral("Kb");
    } else if (token == QLatin1String("[Date Today-Time]")) {
        out = fncFormatNamingDateTime(namingNow());
    } else if (token == QLatin1String("[Date Today]")) {
        out = fncFormatNamingDate(namingNow());
    } else if (token == QLatin1String("[Source resolution]")) {
        // The text is taken from the box's Tag as it stands, so whoever loads the picture must
        // have put the source resolution there first.
        out = box.Tag;
    } else if (token == QLatin1String("[Source size]")) {
        t.step(5);
        const auto f = lookUpFile(sourcePath);
        // The program-wide FolderSettings.FileSize selects the form of the size, so this text can
        // change with that setting for the same file.
        out = fncFormatFileSize(f->Size(), FolderSettings.FileSize);
    } else if (token == QLatin1String("[Source Date Created]")) {
        t.step(6);
        out = fncFormatNamingDateTime(lookUpFile(sourcePath)->DateCreated());
    } else if (token == QLatin1String("[Source Date Modified]")) {
        t.step(7);
        out = fncFormatNamingDateTime(lookUpFile(sourcePath)->DateLastModified());
    } else if (token == QLatin1String("[Source Date Accessed]")) {
        t.step(8);
        out = fncFormatNamingDateTime(lookUpFile(sourcePath)->DateLastAccessed());
    } else if (token == QLatin1String("[EXIF Image Description]")) {
        out = box.ImgExifValueByName(QStringLiteral("ImageDescription"));
    } else if (token == QLatin1String("[EXIF Artist]")) {
        out = box.ImgExifValueByName(QStringLiteral("Artist"));
    } else if (token == QLatin1String("[EXIF Date]")) {
        t.step(9);
        out = firstExifDate(box, false);
    } else if (token == QLatin1String("[EXIF Date-Time]")) {
        t.step(10);
        out = firstExifDate(box, true);
    } else if (token == QLatin1String("[EXIF Make]")) {
        out = box.ImgExifValueByName(QStringLiteral("Make"));
    } else if (token == QLatin1String("[EXIF Model]")) {
        out = box.ImgExifValueByName(QStringLiteral("Model"));
    } else if (token == QLatin1String("[EXIF Make & Model]")) {
        out = joinedPair(box.ImgExifValueByName(QStringLiteral("Make")), QStringLiteral("-"),
                         box.ImgExifValueByName(QStringLiteral("Model")));
    } else if (token == QLatin1String("[EXIF X-Y Dimension]")) {
        out = joinedPair(box.ImgExifValueByName(QStringLiteral("PixelXDimension")), QStringLiteral("x"),
                         box.ImgExifValueByName(QStringLiteral("PixelYDimension")));
    } else if (token == QLatin1String("[IPTC Headline]")) {
        // Each IPTC token asks ImgHasIptc first, so a picture without such a record yields an
        // empty text, and the date tokens do not format a date that is not there.
        out = box.ImgHasIptc() ? box.ImgIptcHeadline() : QString();
    } else if (token == QLatin1String("[IPTC Caption]")) {
        out = box.ImgHasIptc() ? box.ImgIptcCaption() : QString();
    } else if (token == QLatin1String("[IPTC Author]")) {
        out = box.ImgHasIptc() ? box.ImgIptcAuthor() : QString();
    } else if (token == QLatin1String("[IPTC Date Created]")) {
        out = box.ImgHasIptc() ? fncFormatNamingDateTime(box.ImgIptcDateCreated()) : QString();
    } else if (token == QLatin1String("[IPTC Date Released]")) {
        out = box.ImgHasIptc() ? fncFormatNamingDateTime(box.ImgIptcDateReleased()) : QString();
    } else if (token == QLatin1String("[IPTC Ref. Date]") || token == QLatin1String("[IPTC Reference Date]")) {
        out = box.ImgHasIptc() ? fncFormatNamingDateTime(box.ImgIptcReferenceDate()) : QString();
    } else if (token == QLatin1String("[IPTC Ref. Number]") || token == QLatin1String("[IPTC Reference Number]")) {
        out = box.ImgHasIptc() ? box.ImgIptcReferenceNumber() : QString();
    } else {
        // An unknown token leaves out untouched, and the caller then uses the token itself as the
        // text.
        return false;
    }
    return true;
}

// Cuts text so that its UTF-8 form takes at most maxBytes, never inside a character.
QString cutToBytes(const QString& text, int maxBytes)
{
    // Most of the work is needed only for long text. Otherwise whole characters are added until
    // the next would pass the limit: with 5 bytes, "aé€" (1 + 2 + 3) becomes "aé".
    if (text.toUtf8().size() <= maxBytes)
        return text;
    QString out;
    int used = 0;
    for (int i = 0; i < text.size(); ++i) {
        int len = 1;
        // A character outside the basic plane takes two QChars. Both halves are measured and
        // copied together, since half a pair is not valid text.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            len = 2;
        const QString ch = text.mid(i, len);
        const int bytes = int(ch.toUtf8().size());
        // Stopping here, rather than trying shorter characters further on, keeps the result an
        // unbroken beginning of the text.
        if (used + bytes > maxBytes)
            break;
        out += ch;
        used += bytes;
        i += len - 1;
    }
    return out;
}
}  // namespace

const QStringList& namingTokens()
{
    // These spellings must match the comparisons in tokenValue exactly. An entry added only here
    // would be treated as free text and appear in the file name literally.
    static const QStringList tokens = {
        QStringLiteral("[No Prefix]"),
        QStringLiteral("[Resulting resolution]"),
        QStringLiteral("[Resulting size]"),
        QStringLiteral("[Date Today-Time]"),
        QStringLiteral("[Date Today]"),
        QStringLiteral("[Source resolution]"),
        QStringLiteral("[Source size]"),
        QStringLiteral("[Source Date Created]"),
        QStringLiteral("[Source Date Modified]"),
        QStringLiteral("[Source Date Accessed]"),
        QStringLiteral("[EXIF Image Description]"),
        QStringLiteral("[EXIF Artist]"),
        QStringLiteral("[EXIF Date]"),
        QStringLiteral("[EXIF Date-Time]"),
        QStringLiteral("[EXIF Make]"),
        QStringLiteral("[EXIF Model]"),
        QStringLiteral("[EXIF Make & Model]"),
        QStringLiteral("[EXIF X-Y Dimension]"),
        QStringLiteral("[IPTC Headline]"),
        QStringLiteral("[IPTC Caption]"),
        QStringLiteral("[IPTC Author]"),
        QStringLiteral("[IPTC Date Created]"),
        QStringLiteral("[IPTC Date Released]"),
        QStringLiteral("[IPTC Ref. Date]"),
        QStringLiteral("[IPTC Ref. Number]"),
    };
    return tokens;
}

const QStringList& separatorEntries()
{
    static const QStringList entries = {
        QStringLiteral("_"),
        QStringLiteral("-"),
        QStringLiteral("="),
        QStringLiteral(","),
        QStringLiteral("."),
        QStringLiteral(";"),
        QStringLiteral("!"),
        QStringLiteral("AND"),
        QStringLiteral("[WhiteSpace]"),
        QStringLiteral("[No Separator]"),
    };
    return entries;
}

void setNamingClock(std::function<QDateTime()> clock) { clockHook() = std::move(clock); }

// The clock is read afresh on each call, so two time tokens evaluated for one page can differ by a
// second.
QDateTime namingNow() { return clockHook() ? clockHook()() : QDateTime::currentDateTime(); }

QString fncFormatNamingDate(const QDateTime& when)
{
    const QDate d = when.date();
    // Plain place markers such as %1 format numbers without the locale; %L1 would bring in its
    // digits and grouping. Only the year is padded, to four digits.
    return QStringLiteral("%1.%2.%3").arg(d.month()).arg(d.day()).arg(d.year(), 4, 10, QLatin1Char('0'));
}

QString fncFormatNamingDateTime(const QDateTime& when)
{
    return fncFormatNamingDate(when) + QLatin1Char(' ') + twelveHourTime(when.time());
}

QString fncStripFileNameCharacters(const QString& text)
{
    static const QString bad = QStringLiteral("\\/:*?\"<>|");
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Blanks and everything above 127 stay, so the result can still be empty, or consist only
        // of dots and blanks; fncAssemblePageFileName deals with that case.
        if (c.unicode() < 32 || c.unicode() == 127 || bad.contains(c))
            continue;
        out += c;
    }
    return out;
}

QString fncRetrieveNamingString(ImageCore& box, const QString& token, const QString& sourcePath,
                                const QString& outputExt)
{
    return runTrapped(QStringLiteral("fncRetrieveNamingString"), QString(), [&](ErrorTrap& t) {
        t.step(1);
        // This test comes before the token is looked at, so even free text gives an empty result
        // when the box holds no picture.
        if (!box.ImgHasImage())
            return QString();
        t.step(2);
        QString value;
        // Free text leaves here uncleaned; forbidden characters are removed when
        // fncAssemblePageFileName strips its parts.
        if (!tokenValue(box, token, sourcePath, outputExt, value, t))
            return token;  // free text
        t.step(20);
        return fncStripFileNameCharacters(value);
    });
}

QString fncGetSeparator(const QString& entry)
{
    if (entry == QLatin1String("[WhiteSpace]"))
        return QStringLiteral(" ");
    // The empty result lets the parts join directly, whereas an unrecognised entry is itself used
    // as the separator.
    if (entry == QLatin1String("[No Separator]"))
        return {};
    return entry;
}

int32_t fncNamingCounter(const QString& identityToken, int16_t row)
{
    if (identityToken == QLatin1String("[Starting 1]"))
        return row;
    if (identityToken == QLatin1String("[Starting 1001]")) {
        // The sum is formed in 32 bits so that passing the 16-bit limit can be detected. Row 31767
        // gives 32767, the last allowed value; row 31768 raises the overflow error.
        const int32_t v = 1000 + int32_t(row);
        if (v > 32767)
            vbRaise(vb::errOverflow);
        return v;
    }
    const int16_t start = conv::toInteger(identityToken);
    // Subtracting 1 gives the first row the start value itself: a start of 50 gives 52 for row 3.
    return int32_t(start) + int32_t(row) - 1;
}

QString fncNamingCounterProblem(const QString& identityToken, int rowCount)
{
    // fncNamingCounter takes the row as a 16-bit number, so a larger basket is refused whatever
    // the count.
    if (rowCount > 32767)
        return QStringLiteral("The basket holds %1 pages; at most 32767 pages can be numbered.").arg(rowCount);
    if (identityToken == QLatin1String("[Starting 1]"))
        return {};
    if (identityToken == QLatin1String("[Starting 1001]")) {
        if (1000 + rowCount > 32767)
            return QStringLiteral("The count \"[Starting 1001]\" runs past 32767 at page %1 of %2!")
                .arg(32767 - 1000 + 1)
                .arg(rowCount);
        return {};
    }
    try {
        // The conversion runs only for the error it may raise; its value is not needed. Exceptions
        // other than VbError pass to the caller.
        conv::toInteger(identityToken);
    } catch (const VbError&) {
        return QStringLiteral("The count \"%1\" is not a whole number from -32768 to 32767!").arg(identityToken);
    }
    return {};
}

QString fncAssemblePageFileName(const SaveSingleSettingsRecord& s, const QString& title, const QString& prefixText,
                                const QString& suffixText, int32_t counter, const QString& outputExt)
{
    QString stem;
    switch (s.OptionNaming) {
    case 1: {
        // A separator stands only between two parts that have text, so an empty token leaves none dangling.
        const QString parts[] = {fncStripFileNameCharacters(prefixText), fncStripFileNameCharacters(title),
                                 fncStripFileNameCharacters(suffixText)};
        // separators[i] belongs in front of parts[i], so the first is an empty filler. When the
        // title is empty the second separator joins the outer parts: "A", "", "B" with "_" and "-"
        // give "A-B".
        const QString separators[] = {{},
                                      fncStripFileNameCharacters(fncGetSeparator(s.Separator1)),
                                      fncStripFileNameCharacters(fncGetSeparator(s.Separator2))};
        for (int i = 0; i < 3; ++i) {
            if (parts[i].isEmpty())
                continue;
            if (!stem.isEmpty())
                stem += separators[i];
            stem += parts[i];
        }
        break;
    }
    // The counter follows the name without a separator or leading zeros, so "Scan" and 7 give
    // "Scan7".
    case 2: stem = fncStripFileNameCharacters(s.GenericName) + QString::number(counter); break;
    default: stem = fncStripFileNameCharacters(title); break;
    }
    // Only dots and blanks would make a hidden, unfindable or special name.
    bool onlyDots = true;
    // An empty stem never enters the loop, so onlyDots stays true and it becomes "Untitled" as
    // well.
    for (const QChar c : stem)
        if (c != QLatin1Char('.') && c != QLatin1Char(' '))
            onlyDots = false;
    if (onlyDots)
        stem = QStringLiteral("Untitled");
    // The 1 is the dot before the extension. For "tif" the stem may take 255 - 5 - 1 - 3 = 246
    // bytes. The limit counts UTF-8 bytes, so accented text is cut after fewer characters.
    const int room = kMaxFileNameBytes - kCopyMarkRoom - 1 - int(outputExt.toUtf8().size());
    stem = cutToBytes(stem, room);
    return stem + QLatin1Char('.') + outputExt;
}
