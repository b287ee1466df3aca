#pragma once
// Record-by-record reading of the quoted-field text form (see QuotedFields.h for the field rules), for
// readers that must know where a record ends and whether the file was complete: the basket files.
//
//  - a record is one line; a quoted field inside it may span line ends;
//  - lines holding nothing but blanks are skipped between records;
//  - a quoted field without its closing quote raises error 62 (the file was cut short);
//  - text holding a NUL character is not a text file of ours: reading it raises error 13.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quotedfields {

class RecordReader {
public:
    explicit RecordReader(const QByteArray& bytes);
    static RecordReader fromText(const QString& text);

    // True when nothing but blank lines is left.
    bool atEnd();
    // The fields of the next record; raises 62 when no record is left or the record is cut short.
    QStringList readRecord();
    // The next record, which must hold exactly `count` fields: fewer raise 62 (a record cut short), more
    // raise 13 (not a file of this kind).
    QStringList readRecord(int count);
    // True when every field of the record read last was written inside quotes.
    bool lastRecordQuoted() const { return m_quoted; }

private:
    RecordReader() = default;
    void skipBlankLines();
    QString m_text;
    qsizetype m_pos = 0;
    bool m_quoted = false;
};

}
