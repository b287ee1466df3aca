/*
 * Splits an IPTC-IIM byte stream into datasets, edits the text and raw fields of record 2 and
 * joins the datasets into bytes again. The constructor fills m_sets, the readers scan that list in
 * stream order, and an edit clears the header of a dataset it rewrites, which tells bytes() to
 * build a new one. Text passes through decode() on the way out and encode() on the way in.
 * encode() may itself rewrite and insert datasets, so a position in m_sets has to be looked up
 * after it.
 */
#include "platform/imagebox/metadata/IimRecords.h"
#include <QStringDecoder>

namespace iim {

namespace {
const QByteArray kUtf8Marker("\x1b%G");
constexpr uint8_t kCharsetTag = 90;

// Record 2 datasets that hold binary data rather than text.
bool isBinary(const DataSet& d)
{
    // Other records count as binary, so the scans in encode() neither test nor convert them.
    if (d.record != 2)
        return true;
    return d.tag == 0 || d.tag == 125 || (d.tag >= 150 && d.tag <= 154) || (d.tag >= 200 && d.tag <= 202);
}

bool isAscii(const QByteArray& b)
{
    for (char c : b)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool fitsLatin1(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

QByteArray headerOf(const DataSet& d)
{
    QByteArray h("\x1c", 1);
    h.append(static_cast<char>(d.record));
    h.append(static_cast<char>(d.tag));
    const auto n = static_cast<quint32>(d.value.size());
    // Up to 32767 bytes the length fits two bytes with the top bit clear: 300 gives 01 2C. From
    // 32768 on that bit marks the extended form, so 40000 gives 80 04 00 00 9C 40.
    if (n < 0x8000) {
        h.append(static_cast<char>(n >> 8));
        h.append(static_cast<char>(n & 0xFF));
    } else {  // extended dataset: the length in four bytes after the count of length bytes
        h.append('\x80');
        h.append('\x04');
        for (int shift = 24; shift >= 0; shift -= 8)
            h.append(static_cast<char>((n >> shift) & 0xFF));
    }
    return h;
}
}

Block::Block(const QByteArray& stream)
{
    const auto* p = reinterpret_cast<const unsigned char*>(stream.constData());
    const qsizetype size = stream.size();
    qsizetype at = 0;
    while (at < size) {
        // A dataset needs its marker byte and a header of five bytes. Whatever else stands here
        // must be zeros up to the end, and bytes() will not give those back; any other byte
        // empties the block.
        if (p[at] != 0x1C || at + 5 > size) {
            // Padding that some writers leave at the end is no dataset.
            bool zeros = true;
            for (qsizetype i = at; i < size; ++i)
                zeros = zeros && p[i] == 0;
            if (!zeros) {
                m_sets.clear();
                m_parsed = false;
            }
            return;
        }
        DataSet d;
        d.record = p[at + 1];
        d.tag = p[at + 2];
        qsizetype headerSize = 5;
        quint64 length = (quint64(p[at + 3]) << 8) | p[at + 4];
        // With the top bit set, the low 15 bits are the number of length bytes that follow. More
        // than four, or more than the stream has left, ends the parse.
        if (length & 0x8000) {
            const qsizetype count = static_cast<qsizetype>(length & 0x7FFF);
            if (count > 4 || at + 5 + count > size) {
                m_sets.clear();
                m_parsed = false;
                return;
            }
            length = 0;
            for (qsizetype i = 0; i < count; ++i)
                length = (length << 8) | p[at + 5 + i];
            headerSize += count;
        }
        if (at + headerSize + static_cast<qsizetype>(length) > size) {
            m_sets.clear();
            m_parsed = false;
            return;
        }
        d.header = stream.mid(at, headerSize);
        d.value = stream.mid(at + headerSize, static_cast<qsizetype>(length));
        m_sets.append(d);
        at += headerSize + static_cast<qsizetype>(length);
    }
}

QByteArray Block::bytes() const
{
    QByteArray out;
    for (const DataSet& d : m_sets)
        out += (d.header.isEmpty() ? headerOf(d) : d.header) + d.value;
    return out;
}

bool Block::declaresUtf8() const
{
    // The first 1:90 decides; a later one is not looked at.
    for (const DataSet& d : m_sets)
        if (d.record == 1 && d.tag == kCharsetTag)
            return d.value == kUtf8Marker;
    return false;
}

bool Block::hasContent() const
{
    for (const DataSet& d : m_sets)
        if (d.record == 2 && d.tag != 0)
            return true;
    return false;
}

QString Block::decode(const QByteArray& value) const
{
    QByteArray v = value;
    // Trailing NULs are cut from the text only; raw() and bytes() still give them.
    while (v.endsWith('\0'))
        v.chop(1);
    if (declaresUtf8())
        return QString::fromUtf8(v);
    // The stateless decoder also reports a sequence cut off at the end as an error. The conversion
    // runs when the result becomes a QString, so hasError() must be asked after that line. A lone
    // byte E9 fails as UTF-8 and is read as Latin-1 U+00E9.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = utf8(v);
    return utf8.hasError() ? QString::fromLatin1(v) : s;
}

QByteArray Block::encode(const QString& text)
{
    if (declaresUtf8())
        return text.toUtf8();
    bool legacy = false;  // the block already holds 8-bit text in a character set it does not name
    for (const DataSet& d : m_sets)
        if (!isBinary(d) && !isAscii(d.value))
            legacy = true;
    bool declared = false;
    for (const DataSet& d : m_sets)
        declared = declared || (d.record == 1 && d.tag == kCharsetTag);
    // Here declared means a 1:90 that names something other than UTF-8. In a pure ASCII block
    // without 1:90, a text with U+00E9 fits Latin-1 but still fails this test, and the block goes
    // over to UTF-8.
    if (fitsLatin1(text) && (legacy || declared || isAscii(text.toLatin1())))
        return text.toLatin1();
    // Declare UTF-8, and first bring every text the block holds into it, so none becomes invalid.
    for (DataSet& d : m_sets) {
        if (isBinary(d) || isAscii(d.value))
            continue;
        // The marker must not be in place yet: decode() now picks the encoding value by value, but
        // with the marker it would read Latin-1 bytes as UTF-8. E9 becomes C3 A9, one byte longer,
        // so the old header no longer holds.
        d.value = decode(d.value).toUtf8();
        d.header.clear();
    }
    int at = 0;
    bool set = false;
    for (int i = 0; i < m_sets.size(); ++i) {
        if (m_sets[i].record == 1 && m_sets[i].tag == kCharsetTag) {
            m_sets[i].value = kUtf8Marker;
            m_sets[i].header.clear();
            set = true;
        }
        // A new marker goes behind the last dataset of record 0 or 1, ahead of record 2.
        if (m_sets[i].record <= 1)
            at = i + 1;
    }
    if (!set) {
        DataSet marker;
        marker.record = 1;
        marker.tag = kCharsetTag;
        marker.value = kUtf8Marker;
        m_sets.insert(at, marker);
    }
    return text.toUtf8();
}

QStringList Block::texts(uint8_t tag) const
{
    QStringList out;
    for (const DataSet& d : m_sets)
        if (d.record == 2 && d.tag == tag)
            out << decode(d.value);
    return out;
}

QString Block::text(uint8_t tag) const
{
    const QStringList all = texts(tag);
    return all.isEmpty() ? QString() : all.first();
}

QByteArray Block::raw(uint8_t tag) const
{
    for (const DataSet& d : m_sets)
        if (d.record == 2 && d.tag == tag)
            return d.value;
    return {};
}

int Block::insertPosition(uint8_t tag) const
{
    int last = -1, end = static_cast<int>(m_sets.size());
    for (int i = 0; i < m_sets.size(); ++i) {
        if (m_sets[i].record == 2 && m_sets[i].tag == tag)
            last = i;
        // Only the first dataset of a higher record moves end, so a new field stays ahead of those
        // records.
        if (m_sets[i].record > 2 && end == m_sets.size())
            end = i;
    }
    return last >= 0 ? last + 1 : end;
}

void Block::setRaw(uint8_t tag, const QByteArray& value)
{
    int first = -1;
    for (int i = 0; i < m_sets.size();) {
        if (m_sets[i].record == 2 && m_sets[i].tag == tag) {
            if (first < 0 && !value.isEmpty()) {
                first = i;
                // An equal value keeps the header as read, which may be the extended form even for
                // a short value.
                if (m_sets[i].value != value) {
                    m_sets[i].value = value;
                    m_sets[i].header.clear();
                }
                ++i;
                continue;
            }
            m_sets.removeAt(i);
            continue;
        }
        ++i;
    }
    if (first < 0 && !value.isEmpty()) {
        DataSet d;
        d.tag = tag;
        d.value = value;
        m_sets.insert(insertPosition(tag), d);
    }
}

void Block::setText(uint8_t tag, const QString& text)
{
    if (text.isEmpty()) {
        removeAll(tag);
        return;
    }
    // An unchanged text keeps its bytes, whatever their encoding.
    const QStringList now = texts(tag);
    if (now.size() == 1 && now.first() == text)
        return;
    setRaw(tag, encode(text));
}

void Block::addText(uint8_t tag, const QString& text)
{
    DataSet d;
    d.tag = tag;
    // encode() can insert 1:90 and move the later datasets, so insertPosition() is asked after it.
    d.value = encode(text);
    m_sets.insert(insertPosition(tag), d);
}

void Block::removeAll(uint8_t tag)
{
    for (int i = 0; i < m_sets.size();)
        if (m_sets[i].record == 2 && m_sets[i].tag == tag)
            m_sets.removeAt(i);
        else
            ++i;
}

void Block::ensureVersion()
{
    if (!hasContent())
        return;
    for (const DataSet& d : m_sets)
        if (d.record == 2 && d.tag == 0)
            return;
    int at = 0;
    for (int i = 0; i < m_sets.size(); ++i)
        if (m_sets[i].record < 2)
            at = i + 1;
    DataSet v;
    v.tag = 0;
    // The length is passed because the first byte is zero and would end the literal.
    v.value = QByteArray("\x00\x04", 2);
    m_sets.insert(at, v);
}

}
