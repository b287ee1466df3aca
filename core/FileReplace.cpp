#include "core/FileReplace.h"
#include "core/VbError.h"
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
[[noreturn]] void raiseErrno(int err, const QString& path)
{
    const QString text = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(strerror(err)));
    if (err == ENOENT || err == ENOTDIR)
        vbRaise(vb::errPathNotFound, text);
    if (err == EACCES || err == EPERM || err == EROFS)
        vbRaise(vb::errPermissionDenied, text);
    vbRaise(vb::errPathFileAccess, text);
}

bool syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The new name must survive a crash as well as the content.
void syncFolderOf(const QString& path) { syncFile(QFileInfo(path).absolutePath()); }

// A file that replaces another takes over its mode; a new one gets a user file's mode.
void takeMode(const QString& tmp, const QString& target)
{
    struct stat st;
    mode_t mode;
    if (::stat(QFile::encodeName(target).constData(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::chmod(QFile::encodeName(tmp).constData(), mode);
}
}  // namespace

namespace filereplace {

QString createBeside(const QString& target)
{
    const QFileInfo fi(target);
    const QString dir = fi.absolutePath();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QStringLiteral("%1/.%2.%3.tmp")
                                 .arg(dir, fi.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST)
            raiseErrno(errno, target);
    }
    vbRaise(vb::errPathFileAccess, target);
}

void commit(const QString& tmp, const QString& target)
{
    takeMode(tmp, target);
    if (!syncFile(tmp)) {
        const int err = errno ? errno : EIO;
        removeQuietly(tmp);
        raiseErrno(err, target);
    }
    if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(target).constData()) != 0) {
        const int err = errno;
        removeQuietly(tmp);
        raiseErrno(err, target);
    }
    syncFolderOf(target);
}

void replace(const QString& target, const std::function<void(const QString& tmp)>& write)
{
    const QString tmp = createBeside(target);
    try {
        write(tmp);
        commit(tmp, target);
    } catch (...) {
        removeQuietly(tmp);
        throw;
    }
}

void copyContent(const QString& from, const QString& to)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        raiseErrno(errno, from);
    const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        raiseErrno(err, to);
    }
    int err = 0;
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n == 0)
            break;
        if (n < 0) {
            // Fall back to read/write where the kernel cannot copy between these files.
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL) {
                err = errno;
                break;
            }
            char buf[1 << 16];
            ssize_t r;
            while ((r = ::read(in, buf, sizeof buf)) > 0) {
                if (::write(out, buf, size_t(r)) != r) {
                    err = errno ? errno : EIO;
                    break;
                }
            }
            if (r < 0)
                err = errno;
            break;
        }
    }
    ::close(in);
    if (::close(out) != 0 && !err)
        err = errno;
    if (err)
        raiseErrno(err, to);
}

void moveInto(const QString& from, const QString& target)
{
    // The file may come from the private temporary folder (mode 0600): give it the replaced file's mode.
    takeMode(from, target);
    syncFile(from);
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(target).constData()) == 0) {
        syncFolderOf(target);
        return;
    }
    if (errno != EXDEV)
        raiseErrno(errno, target);
    replace(target, [&](const QString& tmp) { copyContent(from, tmp); });
    removeQuietly(from);
}

void removeQuietly(const QString& path)
{
    if (!path.isEmpty())
        ::unlink(QFile::encodeName(path).constData());
}

}  // namespace filereplace
