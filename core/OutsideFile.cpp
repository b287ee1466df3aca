#include "core/OutsideFile.h"
#include "core/RollbackJournal.h"
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace outsidefile {

int openRegular(const QString& path, int64_t maxBytes, int64_t* sizeOut)
{
    if (path.isEmpty())
        return -1;
    // A document that an interrupted insertion left is put back before anything reads it.
    rollbackjournal::recoverDocument(path);
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK: opening a named pipe must not wait for a writer (it is refused just after).
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || st.st_size > maxBytes) {
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (sizeOut)
        *sizeOut = st.st_size;
    return fd;
}

bool isRegularWithin(const QString& path, int64_t maxBytes)
{
    const int fd = openRegular(path, maxBytes);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool readRegular(const QString& path, int64_t maxBytes, QByteArray& bytes)
{
    bytes.clear();
    int64_t size = 0;
    const int fd = openRegular(path, maxBytes, &size);
    if (fd < 0)
        return false;
    // The size may change while we read: never more than the cap, and never past the end.
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    int64_t got = 0;
    bool ok = true;
    while (got < size) {
        const ssize_t n = ::read(fd, out.data() + got, static_cast<size_t>(size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    if (!ok)
        return false;
    out.truncate(static_cast<qsizetype>(got));
    bytes = std::move(out);
    return true;
}

}
