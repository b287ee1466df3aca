#pragma once
// The text files of the baskets (".ibf", ".ibd", ".tbf"): records of double-quoted fields joined by ",",
// one record a line ended by CR LF, written as UTF-8 (a quote inside a field doubled; a field may span
// line ends). Reading takes UTF-8, or Windows-1252 for files that are not valid UTF-8, and skips blank
// lines. One instance serves one file operation.
//
// Reading goes record by record: only regular files of at most kMaxBasketFileBytes are read, and one
// record may hold at most kMaxRecordBytes (more is not a file of ours: error 13). A caller still collects
// every record before it changes anything.
// Writing goes to a temporary file beside the target that closefile renames over it: a failed or
// unfinished save leaves the previous file as it was.
#include "foundation/quotedfields/QuotedRecords.h"
#include "tasks/record/TaskRecord.h"
#include <QString>
#include <memory>
#include <optional>

#include <exception>

class clsFile {
public:
    static constexpr qint64 kMaxBasketFileBytes = 64 * 1024 * 1024;
    static constexpr qsizetype kMaxRecordBytes = 1024 * 1024;

    clsFile();
    ~clsFile();  // an unfinished write is discarded
    clsFile(const clsFile&) = delete;
    clsFile& operator=(const clsFile&) = delete;

    // True when the file (a regular file) was read; never raises.
    bool OpenForRead(const QString& filename);
    // True when the temporary file beside filename could be made; never raises. False also for a target
    // whose mode gives no write permission (lastWriteFailure says why).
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
    // Ends the operation; a write is put in place here. Raises VbError (70, 75, 76: the reason of the call
    // that failed) when the written file could not replace the target.
    void closefile();
    // Why the last OpenForWrite or write of this thread failed (null when it did not): for the message.
    static std::exception_ptr lastWriteFailure();

    // Reading methods raise 62 past the end or for a record cut short, 13 for text that is not such a file.
private:
    QStringList readRecord(int count);
    void writeRecord(const QStringList& fields);

    bool gatherRecord();

    bool m_open = false;
    QString m_name;
    bool m_reading = false;  // open for reading: m_data holds the file, m_pos the next byte to look at
    QByteArray m_data;
    qsizetype m_pos = 0;
    bool m_utf8 = true;  // the whole file is valid UTF-8 (else it is read as Windows-1252)
    bool m_firstRecord = true;
    bool m_haveRecord = false;
    QByteArray m_record;  // the next record's bytes, gathered by gatherRecord
    bool m_lastQuoted = false;
    void flushOut();
    void discardWrite();
    int m_outFd = -1;  // open for writing: the temporary file beside m_name
    QString m_tmp;
    QByteArray m_outBuffer;
};
