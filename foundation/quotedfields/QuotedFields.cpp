/*
 * Turns the bytes of quoted-field files into text and back, and reads that text one field at a
 * time. Decoding tests the whole input for strict UTF-8 first and falls back to a single-byte
 * table, which accepts every byte. Reader keeps the decoded text and one position that its reading
 * methods share, so field and line reads can be mixed and each goes on where the last one stopped.
 */
#include "foundation/quotedfields/QuotedFields.h"
#include "core/VbError.h"

namespace quotedfields {

namespace {
// Windows-1252 differs from Latin-1 only in 0x80..0x9F; 0 marks the five unassigned bytes (kept as Latin-1).
const char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Takes the length of each sequence from its lead byte, gathers the payload bits and checks the
// resulting code point. Empty input and plain ASCII count as valid.
bool isValidUtf8(const QByteArray& b)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData());
    const qsizetype n = b.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        int extra;
        char32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // i + extra is the index of the last byte needed; a three-byte sequence at 0 needs index
        // 2, so with n = 2 it is cut off and the input is refused.
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // The smallest code point for each sequence length, indexed by the number of extra bytes.
        // C0 80 decodes to 0, below 0x80, and is refused as overlong; surrogates and values above
        // 0x10FFFF are refused too.
        static const char32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }
}

QString decodeText(const QByteArray& bytes) { return decodeText(bytes, isValidUtf8(bytes)); }

QString decodeText(const QByteArray& bytes, bool asUtf8)
{
    if (asUtf8) {
        QString s = QString::fromUtf8(bytes);
        if (s.startsWith(QChar(0xFEFF)))
            s.remove(0, 1);
        return s;
    }
    QString s;
    s.reserve(bytes.size());
    for (char ch : bytes) {
        // Plain char may be signed, so without the cast a byte such as 0x80 could be negative and
        // miss the range test. 0x80 becomes U+20AC, while the unassigned 0x81 stays U+0081.
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80 && c <= 0x9F && kCp1252High[c - 0x80] != 0)
            s.append(QChar(kCp1252High[c - 0x80]));
        else
            s.append(QChar(c));
    }
    return s;
}

QString quoteField(const QString& field)
{
    QString q = field;
    // The inner quotes are doubled before the outer pair is added, so a"b becomes "a""b".
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

QByteArray encodeRecord(const QStringList& fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& f : fields)
        quoted << quoteField(f);
    // An empty list still gives a line end, which reads back as one empty field.
    return (quoted.join(u',') + QStringLiteral("\r\n")).toUtf8();
}

QString Reader::readField()
{
    const qsizetype n = m_text.size();
    while (m_pos < n && isBlank(m_text[m_pos]))
        ++m_pos;
    // Blanks alone up to the end count as no data, so this can raise even where atEnd() was false
    // before the call.
    if (m_pos >= n)
        vbRaise(vb::errInputPastEndOfFile);

    // Consumes one separator after a field: ",", CR LF, LF or a lone CR.
    auto takeSeparator = [&] {
        if (m_pos >= n)
            return;
        if (m_text[m_pos] == u',') {
            ++m_pos;
        } else if (m_text[m_pos] == u'\r') {
            ++m_pos;
            if (m_pos < n && m_text[m_pos] == u'\n')
                ++m_pos;
        } else if (m_text[m_pos] == u'\n') {
            ++m_pos;
        }
    };
    auto isSeparator = [](QChar c) { return c == u',' || c == u'\r' || c == u'\n'; };

    QString field;
    if (m_text[m_pos] == u'"') {
        ++m_pos;
        // A field without a closing quote takes everything up to the end of the data and raises
        // nothing here; RecordReader is the stricter one.
        while (m_pos < n) {
            const QChar c = m_text[m_pos++];
            if (c == u'"') {
                if (m_pos < n && m_text[m_pos] == u'"') {
                    field.append(u'"');
                    ++m_pos;
                    continue;
                }
                break;
            }
            field.append(c);
        }
        while (m_pos < n && !isSeparator(m_text[m_pos]))
            ++m_pos;
        takeSeparator();
        return field;
    }
    const qsizetype start = m_pos;
    while (m_pos < n && !isSeparator(m_text[m_pos]))
        ++m_pos;
    field = m_text.mid(start, m_pos - start).trimmed();
    takeSeparator();
    return field;
}

QStringList Reader::readFields(int count)
{
    // If the data ends part way, the error discards the fields gathered so far, but the position
    // has already moved past them.
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << readField();
    return out;
}

QString Reader::readLine()
{
    const qsizetype n = m_text.size();
    const qsizetype start = m_pos;
    while (m_pos < n && m_text[m_pos] != u'\r' && m_text[m_pos] != u'\n')
        ++m_pos;
    QString line = m_text.mid(start, m_pos - start);
    // Two separate tests take CR LF, a lone CR or a lone LF as one line end.
    if (m_pos < n && m_text[m_pos] == u'\r')
        ++m_pos;
    if (m_pos < n && m_text[m_pos] == u'\n')
        ++m_pos;
    return line;
}

}
