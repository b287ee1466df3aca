#pragma once
// The text files of the baskets (".ibf", ".ibd", ".tbf"): records of double-quoted fields joined by ",",
// one record a line ended by CR LF, written as UTF-8 (a quote inside a field doubled; a field may span
// line ends). Reading takes UTF-8, or Windows-1252 for files that are not valid UTF-8, and skips blank
// lines. One instance serves one file operation.
//
// Reading loads the whole file at once, so a caller can check every record before it changes anything.
// Writing goes to a temporary file beside the target that closefile renames over it: a failed or
// unfinished save leaves the previous file as it was.
#include "foundation/quotedfields/QuotedRecords.h"
#include "tasks/record/TaskRecord.h"
#include <QString>
#include <memory>
#include <optional>

class QSaveFile;

class clsFile {
public:
    clsFile();
    ~clsFile();  // an unfinished write is discarded
    clsFile(const clsFile&) = delete;
    clsFile& operator=(const clsFile&) = delete;

    // True when the file (a regular file) was read; never raises.
    bool OpenForRead(const QString& filename);
    // True when the temporary file beside filename could be made; never raises.
    bool OpenForWrite(const QString& filename);
    // End of the records reached (only blank lines left); True when no file is open for reading.
    bool fEof();
    // The next one-field record's text, which must be quoted (else 13); "" when no file is open.
    QString readLine();
    void writeline(const QString& data);
    void read_ImageBasket(QString& strFilePath, QString& strDescription);
    void write_ImageBasket(const QString& strFilePath, const QString& strDescription);
    void read_EditingList(TaskRecord& record);
    void write_EditingList(const TaskRecord& record);
    // Ends the operation; a write is put in place here. Raises VbError 75 when the written file could not
    // replace the target.
    void closefile();

    // Reading methods raise 62 past the end or for a record cut short, 13 for text that is not such a file.
private:
    QStringList readRecord(int count);
    void writeRecord(const QStringList& fields);

    bool m_open = false;
    QString m_name;
    std::optional<quotedfields::RecordReader> m_reader;
    QByteArray m_bytes;
    std::unique_ptr<QSaveFile> m_out;
};
