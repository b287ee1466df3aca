/*
 * Writes and reads the data that follows a template program. Writing goes template, pictures,
 * options, finish: append counts the bytes in m_written, which supplies the offsets, while m_list
 * collects the text that finish puts behind them. Reading starts from the end: ten digits give the
 * list's offset, the list gives the pictures, and readEntryBytes later fetches one of them. The
 * writer raises errors, whereas the reader reports its findings in a ReadResult.
 */
#include "templates/payload/Payload.h"
#include "core/FileReplace.h"
#include "core/VbError.h"
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

namespace payload {

namespace {
qint64& maxFileSize()
{
    static qint64 limit = kMaxFileSize;
    return limit;
}

// Plain decimal digits only (no sign, no blanks), at most ten, value below 2^31.
std::optional<qint64> parseDigits(const QByteArray& text)
{
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    // Ten digits reach at most 9999999999, which a qint64 holds, so the range can wait until after
    // the loop: 2147483647 passes, 2147483648 does not.
    qint64 v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v > kMaxFileSize)
        return std::nullopt;
    return v;
}

ReadResult broken(const QString& why)
{
    ReadResult r;
    r.status = ReadStatus::Broken;
    r.description = why;
    return r;
}
}  // namespace

QByteArray trailer(int32_t listOffset)
{
    QByteArray t;
    t.append('\x08').append('\0').append('\x0B').append('\0');
    // Ten columns hold the largest int32_t, 2147483647, so truncation never cuts a valid offset.
    // The digits begin 11 bytes before the end of the file, where readPayload looks for them.
    t.append(QByteArray::number(listOffset).leftJustified(10, ' ', true));
    t.append('\0');
    return t;
}

QByteArray optionsBytes(const PayloadOptions& options)
{
    QByteArray b(kOptionsSize, '\0');
    qToLittleEndian<int32_t>(options.BackColor, b.data());
    qToLittleEndian<int16_t>(options.Interval, b.data() + 4);
    return b;
}

PayloadOptions optionsFromBytes(const QByteArray& six)
{
    PayloadOptions o;
    if (six.size() >= kOptionsSize) {
        o.BackColor = qFromLittleEndian<int32_t>(six.constData());
        o.Interval = qFromLittleEndian<int16_t>(six.constData() + 4);
    }
    return o;
}

QString safeEntryName(const QString& name, bool slideshow)
{
    QString n = name;
    // addEntry writes a name as it gets it, so the caller has to pass it through here first; a ";"
    // left in would shift the offset and size fields.
    for (QChar& c : n)
        if (c == QLatin1Char(';') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char('_');
    if (slideshow && n == kOptionsName)
        n += QLatin1Char('_');
    return n;
}

struct PayloadWriter::Impl {
    QSaveFile file;
};

namespace {
// A built program never replaces a file whose mode gives no write permission.
const QString& writablePath(const QString& path)
{
    filereplace::requireWritable(path);
    return path;
}
}

// The comma operator runs the permission check before Impl is allocated, so a check that throws
// leaves nothing to free.
PayloadWriter::PayloadWriter(const QString& outputPath) : d((writablePath(outputPath), new Impl))
{
    d->file.setFileName(outputPath);
    if (!d->file.open(QIODevice::WriteOnly))
        vbRaise(vb::errPathFileAccess, d->file.errorString());
}

PayloadWriter::~PayloadWriter()
{
    d->file.cancelWriting();
    delete d;
}

void PayloadWriter::setMaxFileSizeForTesting(qint64 limit) { maxFileSize() = limit; }

void PayloadWriter::append(const QByteArray& bytes, qint64 extraAfter)
{
    // extraAfter counts what must still follow (list, pad, trailer): a file that could not take it is
    // refused before it grows.
    if (m_written + bytes.size() + extraAfter > maxFileSize())
        vbRaise(vb::errOverflow, QStringLiteral("The program would grow beyond 2 GB."));
    if (d->file.write(bytes) != bytes.size())
        vbRaise(vb::errPathFileAccess, d->file.errorString());
    m_written += bytes.size();
}

void PayloadWriter::writeTemplate(const QByteArray& program)
{
    append(program + QByteArray(1, '\0'), 1 + kTrailerSize);
}

// With 1000 template bytes and their pad written, a 500-byte "a.jpg" gets Offset 1001 and the line
// "a.jpg;1001;500;", and m_written moves to 1502. Size leaves out the pad byte. The line joins
// m_list after append has succeeded, so a refused picture leaves no entry.
PayloadEntry PayloadWriter::addEntry(const QString& name, const QByteArray& jpeg)
{
    PayloadEntry e;
    e.Name = name;
    e.Offset = static_cast<int32_t>(m_written);
    e.Size = static_cast<int32_t>(jpeg.size());
    const QByteArray line =
        name.toLocal8Bit() + ';' + QByteArray::number(e.Offset) + ';' + QByteArray::number(e.Size) + ";\r\n";
    append(jpeg + QByteArray(1, '\0'), m_list.size() + line.size() + 1 + kTrailerSize);
    m_list += line;
    return e;
}

// Call this after the last picture: a slideshow reader stops at the options line and ignores what
// follows. The six bytes get no pad.
void PayloadWriter::addOptions(const PayloadOptions& options)
{
    const QByteArray line = kOptionsName.toLatin1() + ';' + QByteArray::number(m_written) + ";\r\n";
    append(optionsBytes(options), m_list.size() + line.size() + 1 + kTrailerSize);
    m_list += line;
}

void PayloadWriter::finish()
{
    const qint64 listOffset = m_written;
    append(m_list + QByteArray(1, '\0'), kTrailerSize);
    append(trailer(static_cast<int32_t>(listOffset)), 0);
    // The permissions are set before commit, so the target is already executable when it appears
    // under its final name.
    d->file.setPermissions(d->file.permissions() | QFileDevice::ExeOwner | QFileDevice::ReadOwner
                           | QFileDevice::WriteOwner);
    if (!d->file.commit())
        vbRaise(vb::errPathFileAccess, d->file.errorString());
}

ReadResult readPayload(QIODevice& file, ReaderKind kind)
{
    const qint64 L = file.size();
    ReadResult none;
    if (L < 11 + 1 || !file.seek(L - 11))
        return none;
    const QByteArray digits = file.read(10);
    if (digits.size() != 10)
        return none;
    // A number, blanks allowed around it; anything else is a file without payload.
    const std::optional<qint64> parsed = parseDigits(digits.trimmed());
    if (!parsed)
        return none;
    if (L > kMaxFileSize)
        return broken(QStringLiteral("The program file is too large."));
    const qint64 P = *parsed;
    // For the example in addEntry, P is 1502 and the file has 1535 bytes, so span is 1535 - 1502 -
    // 1 - 15 = 17, the length of that one line.
    const qint64 span = L - P - 1 - kTrailerSize;  // the list with its final ";" CR LF
    if (P < 1 || span < 0)
        return broken(QStringLiteral("The list offset lies outside the file."));
    ReadResult r;
    r.status = ReadStatus::Ok;
    if (span == 0) {
        if (kind == ReaderKind::Slideshow)
            return broken(QStringLiteral("The options of the slide show are missing."));
        return r;
    }
    if (span < 3 || !file.seek(P))
        return broken(QStringLiteral("The list is damaged."));
    const QByteArray list = file.read(span);
    if (list.size() != span || !list.endsWith(";\r\n"))
        return broken(QStringLiteral("The list is damaged."));
    // Cutting the final ";", CR and LF leaves the last line without its closing separator: a
    // picture there splits into three fields, an earlier one into four with an empty last.
    // Options, being last, have just two.
    const QList<QByteArray> lines = list.left(span - 3).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (i + 1 < lines.size()) {
            if (!line.endsWith('\r'))
                return broken(QStringLiteral("Line %1 of the list is damaged.").arg(i + 1));
            line.chop(1);
        }
        const QList<QByteArray> fields = line.split(';');
        if (kind == ReaderKind::Slideshow && fields.value(0) == kOptionsName.toLatin1()) {
            const auto at = fields.size() >= 2 ? parseDigits(fields[1]) : std::nullopt;
            if (!at || *at < 1 || *at + kOptionsSize > P || !file.seek(*at))
                return broken(QStringLiteral("The options of the slide show are damaged."));
            const QByteArray six = file.read(kOptionsSize);
            if (six.size() != kOptionsSize)
                return broken(QStringLiteral("The options of the slide show are damaged."));
            r.Options = optionsFromBytes(six);
            break;
        }
        if (fields.size() < 3)
            return broken(QStringLiteral("Line %1 of the list has too few fields.").arg(i + 1));
        // Both numbers stay below 2^31, so the qint64 sum cannot overflow and the casts lose
        // nothing. Offset 1001 with size 500 ends exactly at P = 1502 and is accepted.
        const auto offset = parseDigits(fields[1]);
        const auto size = parseDigits(fields[2]);
        // Each picture and its pad byte lie between the template's pad and the list.
        if (!offset || !size || *offset < 1 || *offset + *size + 1 > P)
            return broken(QStringLiteral("Picture %1 lies outside the file.").arg(i + 1));
        r.Entries.append(
            {QString::fromLocal8Bit(fields[0]), static_cast<int32_t>(*offset), static_cast<int32_t>(*size)});
    }
    if (kind == ReaderKind::Slideshow && !r.Options)
        return broken(QStringLiteral("The options of the slide show are missing."));
    return r;
}

ReadResult readPayloadFile(const QString& path, ReaderKind kind)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return broken(QStringLiteral("File not found: %1").arg(path));
    return readPayload(f, kind);
}

QByteArray readEntryBytes(QIODevice& file, const PayloadEntry& entry)
{
    // The sum is taken in 64 bits because Size + 1 could overflow an int32_t. An entry of size 0
    // still yields its pad byte, so an empty result means failure.
    const qint64 need = qint64(entry.Size) + 1;
    if (entry.Offset < 0 || entry.Size < 0 || entry.Offset + need > file.size() || !file.seek(entry.Offset))
        return {};
    QByteArray b = file.read(need);
    if (b.size() != need)
        return {};
    return b;
}

}  // namespace payload
