/*
 * Changes a file in place so that it can be put back. The constructor opens the file and notes its
 * size; append() and overwrite() go through begin(), so the journal exists before the first byte
 * changes. commit() flushes and then drops the journal, while rollback() serves both a failed
 * commit and the destructor. m_begun says there is something to undo, m_done that the destructor
 * must leave the file alone.
 */
#include "platform/imagebox/documents/AppendTransaction.h"
#include "core/FileReplace.h"
#include "core/FullWrite.h"
#include "core/VbError.h"
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

AppendTransaction::AppendTransaction(const QString& path) : m_path(path)
{
    rollbackjournal::requireRecovered(path);
    filereplace::requireWritable(path);
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0) {
        const int err = errno;
        if (err == ENOENT)
            vbRaise(vb::errFileNotFound, path);
        filereplace::raiseErrno(err, path);
    }
    struct stat st;
    // A destructor does not run when its constructor throws, so the descriptor is closed here,
    // with errno saved before close can change it.
    if (::fstat(m_fd, &st) != 0) {
        const int err = errno;
        ::close(m_fd);
        filereplace::raiseErrno(err, path);
    }
    m_originalSize = st.st_size;
}

AppendTransaction::~AppendTransaction()
{
    if (!m_done)
        rollback();
    ::close(m_fd);
}

void AppendTransaction::writeFailed(int err)
{
    vbRaiseSystem(vb::errUnexpected, QStringLiteral("%1 could not be written").arg(m_path), err);
}

void AppendTransaction::begin()
{
    if (!m_journal.started())
        m_journal.start(m_path, m_fd, m_originalSize);
    m_begun = true;
}

void AppendTransaction::append(qint64 pos, const char* data, size_t n)
{
    begin();
    // With an original size of 1000, pos 1000 passes and 999 is refused: rollback only truncates
    // appended bytes and would have no copy of an old one.
    if (pos < m_originalSize)
        vbRaise(vb::errUnexpected, QStringLiteral("An insertion tried to write into the existing part of the file."));
    if (!fullwrite::writeAllAt(m_fd, data, n, pos))
        writeFailed(errno);
}

void AppendTransaction::overwrite(qint64 pos, const QByteArray& bytes)
{
    begin();
    QByteArray old(bytes.size(), '\0');
    // A short read at the end of the file sets no errno, so it is cleared first and EIO stands in.
    errno = 0;
    if (::pread(m_fd, old.data(), size_t(old.size()), pos) != old.size())
        writeFailed(errno ? errno : EIO);
    // The journal gets the old bytes before the file changes; the copy in memory serves
    // rollback().
    m_journal.keep(pos, old);
    m_overwritten.emplace_back(pos, old);
    if (!fullwrite::writeAllAt(m_fd, bytes.constData(), size_t(bytes.size()), pos))
        writeFailed(errno);
}

void AppendTransaction::sync(const QString& what)
{
    if (::fsync(m_fd) != 0)
        vbRaiseSystem(vb::errUnexpected, QStringLiteral("%1 could not be flushed to disk").arg(what), errno);
}

void AppendTransaction::rollback() noexcept
{
    if (!m_begun)
        return;
    bool restored = true;
    // Newest first: where two overwrites touch the same bytes, the oldest copy is written last and
    // wins. The write stands left of && so that it still runs after an earlier failure.
    for (auto it = m_overwritten.rbegin(); it != m_overwritten.rend(); ++it)
        restored =
            fullwrite::writeAllAt(m_fd, it->second.constData(), size_t(it->second.size()), it->first) && restored;
    restored = ::ftruncate(m_fd, m_originalSize) == 0 && restored;
    restored = ::fsync(m_fd) == 0 && restored;
    m_overwritten.clear();
    // When the file could not be put back here, the journal stays for the next start to try again.
    if (restored)
        m_journal.finish();
    m_begun = false;
}

void AppendTransaction::commit()
{
    if (m_begun) {
        // The flush comes before the journal goes, because afterwards nothing on disk could undo a
        // half-written insertion.
        if (::fsync(m_fd) != 0) {
            const int err = errno;
            rollback();
            m_done = true;
            writeFailed(err);
        }
        if (!m_journal.finish()) {
            const int err = errno;
            rollback();
            m_done = true;
            writeFailed(err);
        }
    }
    m_done = true;
}
