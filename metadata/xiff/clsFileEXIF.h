#pragma once
// The EXIF side file ".xiff": one record per EXIF entry, the tag name and the value each in double quotes,
// joined by "," and ended by CR LF ("Make","Canon"). A double quote inside a name or value is written
// doubled and read back as one; files without quotes keep exactly that form. Written as UTF-8; a file that
// is not UTF-8 is read as Windows-1252. Reading goes field by field (see QuotedFields.h); reading past
// the end raises error 62.
#include "foundation/quotedfields/QuotedFields.h"
#include <QString>
#include <memory>

class clsFileEXIF {
public:
    // A side file holds a few hundred fields; anything larger, or not a regular file, is not read.
    static constexpr qint64 kMaxSideFileBytes = 16 * 1024 * 1024;

    clsFileEXIF();
    ~clsFileEXIF();

    // Opens a side file for reading; False (error flag and text set) when it cannot be read, is not a
    // regular file (a device, a link to one, a named pipe) or is larger than kMaxSideFileBytes.
    bool OpenForRead(const QString& filename);
    // True at the end of the file, and when no file is open.
    bool fEof() const;
    // One whole line ("" when no file is open).
    QString readLine();
    // The next two fields: the tag name and its value. Does nothing when no file is open.
    void ReadEXIF(QString& strAttribute, QString& strValue);
    // One record. Does nothing when no file is open for writing.
    void WriteEXIF(const QString& strAttribute, const QString& strValue);
    // Creates or replaces the file; it takes the place of the old one only at closefile. A file whose mode
    // gives no write permission is refused (False, the reason in errorText).
    bool OpenForWrite(const QString& filename);
    // One record of one quoted field.
    void writeline(const QString& data);
    void closefile();

    bool isOpen() const { return m_open; }
    bool hasError() const { return m_error; }
    const QString& fileName() const { return m_fileName; }
    const QString& errorText() const { return m_errorText; }

private:
    bool m_open = false;
    bool m_error = false;
    QString m_fileName;
    QString m_errorText;
    quotedfields::Reader m_reader;
    bool m_writing = false;
    QString m_tmp;  // beside the target, while writing
    QByteArray m_out;
};
