#pragma once
// The IPTC-IIM record stream as its datasets, each kept with the bytes the file gave it, so an edit
// changes only the datasets it touches: the others keep their order, their text encoding and their exact
// values (a time without its zone stays so). Text goes in the block's own character set: UTF-8 when record
// 1 declares it; otherwise ASCII as it is, Latin-1 where the block already holds 8-bit text and the new
// text fits, and else every text of the block is converted to UTF-8 and the block declares it.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace iim {

struct DataSet {
    uint8_t record = 2;
    uint8_t tag = 0;
    QByteArray value;
    QByteArray header;  // the five (or more) bytes before the value as read; empty for a new dataset
};

class Block {
public:
    Block() = default;
    // A stream that is not IIM from its first byte to its last gives an empty block (parsed() false).
    explicit Block(const QByteArray& stream);
    bool parsed() const { return m_parsed; }
    QByteArray bytes() const;
    bool empty() const { return m_sets.isEmpty(); }
    const QList<DataSet>& sets() const { return m_sets; }

    // True when record 1 declares UTF-8 (dataset 1:90 "ESC % G").
    bool declaresUtf8() const;
    // Any dataset of record 2 besides its version.
    bool hasContent() const;

    QStringList texts(uint8_t tag) const;  // record 2, in stream order
    QString text(uint8_t tag) const;       // the first, "" when none
    QByteArray raw(uint8_t tag) const;     // the first one's bytes

    // The field becomes this one text (empty removes it): the first dataset keeps its place, the others go.
    void setText(uint8_t tag, const QString& text);
    void setRaw(uint8_t tag, const QByteArray& value);
    void addText(uint8_t tag, const QString& text);  // after the field's last dataset, else at the end
    void removeAll(uint8_t tag);
    // Adds the record version 2:00 when record 2 has content and lacks it.
    void ensureVersion();

private:
    QString decode(const QByteArray& value) const;
    QByteArray encode(const QString& text);
    int insertPosition(uint8_t tag) const;

    QList<DataSet> m_sets;
    bool m_parsed = true;
};

}
