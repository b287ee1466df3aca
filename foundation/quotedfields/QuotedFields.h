#pragma once
// Lines of double-quoted fields joined by ",", each line ended by CR LF: the text form of the program's
// list files (basket files, task baskets, EXIF side files).
//
// Writing: every field is written inside double quotes; a double quote inside a field is written doubled.
// A field without quotes therefore comes out exactly as "text". Text is written as UTF-8.
//
// Reading goes field by field, not by line:
//  - blanks and tabs before a field are skipped;
//  - a field that begins with a double quote runs to its closing quote, across line ends; a doubled quote
//    inside it is one quote; whatever follows the closing quote up to the next separator is dropped;
//  - any other field runs to the next "," or line end, without the blanks around it;
//  - "," or a line end (CR LF, or a lone LF) ends a field; an empty line is one empty field;
//  - asking for a field when no data is left raises error 62 (input past the end of the file).
// A file that is not valid UTF-8 is read as Windows-1252 (files written by older versions).
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quotedfields {

// The text of a file's bytes: UTF-8 when valid (a leading byte-order mark is dropped), else Windows-1252.
QString decodeText(const QByteArray& bytes);
// The same for a piece of a file whose encoding is already known (asUtf8 false: Windows-1252).
QString decodeText(const QByteArray& bytes, bool asUtf8);

// One record: the fields quoted and joined by ",", ended by CR LF, as UTF-8.
QByteArray encodeRecord(const QStringList& fields);
// One field in its quotes, inner quotes doubled (no line end).
QString quoteField(const QString& field);

class Reader {
public:
    Reader() = default;
    explicit Reader(const QByteArray& bytes) : m_text(decodeText(bytes)) {}
    static Reader fromText(QString text)
    {
        Reader r;
        r.m_text = std::move(text);
        return r;
    }

    // True when no data is left.
    bool atEnd() const { return m_pos >= m_text.size(); }
    // The next field (rules above); raises error 62 at the end of the data.
    QString readField();
    // The next `count` fields.
    QStringList readFields(int count);
    // The rest of the current line without its line end ("" at the end of the data).
    QString readLine();

private:
    QString m_text;
    qsizetype m_pos = 0;
};

}
