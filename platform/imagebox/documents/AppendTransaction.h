#pragma once
// An insertion into an existing document that counts only when it is complete and checked. The file is
// opened for writing and its length noted; new bytes go after the old end, and the few old bytes that
// must change (a link) are kept before they are overwritten. Unless commit() is reached, the file is
// truncated back and those bytes put back, so the original is byte-identical afterwards.
// A crash cannot stop that: before the first byte changes, a rollback journal beside the file
// (core/RollbackJournal) holds the old length and, before each overwrite, the old bytes; commit() removes
// it after the final flush. A journal left by an interrupted run is played back before the file is opened.
// A file whose mode gives no write permission is refused, also when the program runs as root.
#include "core/RollbackJournal.h"
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

class AppendTransaction {
public:
    // Opens path for reading and writing; raises VbError 53 for a missing file, 70 when it may not be
    // written (read-only, read-only file system, being changed by another insertion), 75 otherwise; the
    // text gives the reason.
    explicit AppendTransaction(const QString& path);
    // Rolls back unless committed, then closes the file.
    ~AppendTransaction();
    AppendTransaction(const AppendTransaction&) = delete;
    AppendTransaction& operator=(const AppendTransaction&) = delete;

    int fd() const { return m_fd; }
    qint64 originalSize() const { return m_originalSize; }
    // From here on the file may grow (also through writes that bypass this object): the journal is made.
    void begin();
    // Writes at pos, which must be at or past the original end; raises 0x8000FFFF on failure.
    void append(qint64 pos, const char* data, size_t n);
    void append(qint64 pos, const QByteArray& bytes) { append(pos, bytes.constData(), size_t(bytes.size())); }
    // Overwrites original bytes at pos, keeping what was there for the rollback (in the journal first).
    void overwrite(qint64 pos, const QByteArray& bytes);
    // Flushes the file to disk; raises 0x8000FFFF with what on failure.
    void sync(const QString& what);
    // The file as it was opened, byte for byte. Never throws.
    void rollback() noexcept;
    // The insertion is complete: flushed, and the journal removed. Raises 0x8000FFFF (after rolling back)
    // when the final flush fails.
    void commit();

private:
    [[noreturn]] void writeFailed(int err);
    QString m_path;
    int m_fd = -1;
    qint64 m_originalSize = 0;
    bool m_begun = false;
    bool m_done = false;
    std::vector<std::pair<qint64, QByteArray>> m_overwritten;
    rollbackjournal::Journal m_journal;
};
