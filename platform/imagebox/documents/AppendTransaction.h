#pragma once
// An insertion into an existing document that counts only when it is complete and checked. The file is
// opened for writing and its length noted; new bytes go after the old end, and the few old bytes that
// must change (a link) are kept before they are overwritten. Unless commit() is reached, the file is
// truncated back and those bytes put back, so the original is byte-identical afterwards.
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

class AppendTransaction {
public:
    // Opens path for reading and writing; raises VbError 53 for a missing file, 70 when it may not be
    // written, 75 otherwise.
    explicit AppendTransaction(const QString& path);
    // Rolls back unless committed, then closes the file.
    ~AppendTransaction();
    AppendTransaction(const AppendTransaction&) = delete;
    AppendTransaction& operator=(const AppendTransaction&) = delete;

    int fd() const { return m_fd; }
    qint64 originalSize() const { return m_originalSize; }
    // From here on the file may grow (also through writes that bypass this object).
    void begin() { m_begun = true; }
    // Writes at pos, which must be at or past the original end; raises 0x8000FFFF on failure.
    void append(qint64 pos, const char* data, size_t n);
    void append(qint64 pos, const QByteArray& bytes) { append(pos, bytes.constData(), size_t(bytes.size())); }
    // Overwrites original bytes at pos, keeping what was there for the rollback.
    void overwrite(qint64 pos, const QByteArray& bytes);
    // Flushes the file to disk; raises 0x8000FFFF with what on failure.
    void sync(const QString& what);
    // The file as it was opened, byte for byte. Never throws.
    void rollback() noexcept;
    void commit() { m_done = true; }

private:
    int m_fd = -1;
    qint64 m_originalSize = 0;
    bool m_begun = false;
    bool m_done = false;
    std::vector<std::pair<qint64, QByteArray>> m_overwritten;
};
