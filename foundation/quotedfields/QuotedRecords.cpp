/*
 * Splits decoded text into whole records and reports input that breaks off early. Each read first
 * moves past blank lines, then gathers fields until a line end or the end of the text. The
 * position moves forward only, and a failed read does not put it back. The quoted flag describes
 * the latest record read, so it has to be asked for before the next read.
 */
#include "foundation/quotedfields/QuotedRecords.h"
#include "foundation/quotedfields/QuotedFields.h"
#include "core/VbError.h"

namespace quotedfields {

namespace {
bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }
bool isLineEnd(QChar c) { return c == u'\r' || c == u'\n'; }
}

RecordReader::RecordReader(const QByteArray& bytes) : m_text(decodeText(bytes))
{
    // Checked once on the whole text, here and in fromText(), so the parsing code never meets a
    // NUL.
    if (m_text.contains(QChar(0)))
        vbRaise(vb::errTypeMismatch);
}

RecordReader RecordReader::fromText(const QString& text)
{
    if (text.contains(QChar(0)))
        vbRaise(vb::errTypeMismatch);
    RecordReader r;
    r.m_text = text;
    return r;
}

void RecordReader::skipBlankLines()
{
    const qsizetype n = m_text.size();
    // p marks the start of a line and q looks ahead in it. For two blanks, CR LF, CR LF and a
    // quote, p goes 0, 4, 6; a line with content keeps its leading blanks for readRecord() to
    // skip.
    qsizetype p = m_pos;
    while (p < n) {
        qsizetype q = p;
        while (q < n && isBlank(m_text[q]))
            ++q;
        if (q >= n) {
            p = q;
            break;
        }
        if (!isLineEnd(m_text[q]))
            break;
        if (m_text[q] == u'\r' && q + 1 < n && m_text[q + 1] == u'\n')
            ++q;
        p = q + 1;
    }
    m_pos = p;
}

bool RecordReader::atEnd()
{
    skipBlankLines();
    return m_pos >= m_text.size();
}

QStringList RecordReader::readRecord()
{
    if (atEnd())
        vbRaise(vb::errInputPastEndOfFile);
    const qsizetype n = m_text.size();
    QStringList fields;
    // Starts true and is cleared by the first unquoted field, including an empty one.
    m_quoted = true;
    for (;;) {
        while (m_pos < n && isBlank(m_text[m_pos]))
            ++m_pos;
        QString field;
        if (m_pos < n && m_text[m_pos] == u'"') {
            ++m_pos;
            bool closed = false;
            while (m_pos < n) {
                const QChar c = m_text[m_pos++];
                if (c == u'"') {
                    if (m_pos < n && m_text[m_pos] == u'"') {
                        field.append(u'"');
                        ++m_pos;
                        continue;
                    }
                    closed = true;
                    break;
                }
                field.append(c);
            }
            // Only the end of the text leaves the loop without a closing quote, so a line end
            // inside quotes is not an error.
            if (!closed)
                vbRaise(vb::errInputPastEndOfFile);
            // As the field reader does: text after the closing quote up to the separator is dropped.
            while (m_pos < n && m_text[m_pos] != u',' && !isLineEnd(m_text[m_pos]))
                ++m_pos;
        } else {
            m_quoted = false;
            const qsizetype start = m_pos;
            while (m_pos < n && m_text[m_pos] != u',' && !isLineEnd(m_text[m_pos]))
                ++m_pos;
            field = m_text.mid(start, m_pos - start).trimmed();
        }
        fields << field;
        if (m_pos >= n)
            break;
        if (m_text[m_pos] == u',') {
            // A comma promises another field: "a", at the end of the text gives two fields, the
            // second empty and unquoted.
            ++m_pos;
            continue;
        }
        // Line end: the record is complete.
        if (m_text[m_pos] == u'\r' && m_pos + 1 < n && m_text[m_pos + 1] == u'\n')
            ++m_pos;
        ++m_pos;
        break;
    }
    return fields;
}

QStringList RecordReader::readRecord(int count)
{
    // The record is consumed before its size is checked, so after a wrong count the next read
    // starts at the following record. With count 3, two fields raise 62 and four raise 13.
    QStringList fields = readRecord();
    if (fields.size() < count)
        vbRaise(vb::errInputPastEndOfFile);
    if (fields.size() > count)
        vbRaise(vb::errTypeMismatch);
    return fields;
}

}
