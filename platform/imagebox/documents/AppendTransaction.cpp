#include "platform/imagebox/documents/AppendTransaction.h"
#include "core/VbError.h"
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
[[noreturn]] void writeFailed(int err)
{
    vbRaise(vb::errUnexpected,
            QStringLiteral("The file could not be written: %1").arg(QString::fromLocal8Bit(strerror(err))));
}

bool writeAll(int fd, const char* data, size_t n, qint64 pos)
{
    while (n > 0) {
        const ssize_t w = ::pwrite(fd, data, n, pos);
        if (w <= 0)
            return false;
        data += w;
        n -= size_t(w);
        pos += w;
    }
    return true;
}
}  // namespace

AppendTransaction::AppendTransaction(const QString& path)
{
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0) {
        if (errno == ENOENT)
            vbRaise(vb::errFileNotFound, path);
        if (errno == EACCES || errno == EPERM || errno == EROFS)
            vbRaise(vb::errPermissionDenied, path);
        vbRaise(vb::errPathFileAccess, path);
    }
    struct stat st;
    if (::fstat(m_fd, &st) != 0) {
        ::close(m_fd);
        vbRaise(vb::errPathFileAccess, path);
    }
    m_originalSize = st.st_size;
}

AppendTransaction::~AppendTransaction()
{
    if (!m_done)
        rollback();
    ::close(m_fd);
}

void AppendTransaction::append(qint64 pos, const char* data, size_t n)
{
    m_begun = true;
    if (pos < m_originalSize)
        vbRaise(vb::errUnexpected, QStringLiteral("An insertion tried to write into the existing part of the file."));
    if (!writeAll(m_fd, data, n, pos))
        writeFailed(errno ? errno : EIO);
}

void AppendTransaction::overwrite(qint64 pos, const QByteArray& bytes)
{
    m_begun = true;
    QByteArray old(bytes.size(), '\0');
    if (::pread(m_fd, old.data(), size_t(old.size()), pos) != old.size())
        writeFailed(errno ? errno : EIO);
    m_overwritten.emplace_back(pos, old);
    if (!writeAll(m_fd, bytes.constData(), size_t(bytes.size()), pos))
        writeFailed(errno ? errno : EIO);
}

void AppendTransaction::sync(const QString& what)
{
    if (::fsync(m_fd) != 0)
        vbRaise(vb::errUnexpected, QStringLiteral("%1 could not be flushed to disk.").arg(what));
}

void AppendTransaction::rollback() noexcept
{
    if (!m_begun)
        return;
    for (auto it = m_overwritten.rbegin(); it != m_overwritten.rend(); ++it)
        writeAll(m_fd, it->second.constData(), size_t(it->second.size()), it->first);
    m_overwritten.clear();
    if (::ftruncate(m_fd, m_originalSize) == 0)
        ::fsync(m_fd);
    m_begun = false;
}
