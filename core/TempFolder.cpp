#include "core/TempFolder.h"
#include "core/VbError.h"
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tempfolder {
namespace {
// The base and the folder made private under it, both guarded: several threads hand out page files.
struct Folder {
    std::mutex lock;
    QString base;
    QString checked;  // the private folder once made and checked under the current base
};

Folder& folder()
{
    static Folder f;
    return f;
}

void ensurePrivate(const QByteArray& p)
{
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
        vbRaise(vb::errPathFileAccess, QStringLiteral("Could not create the temporary folder"));
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        vbRaise(vb::errPathFileAccess, QStringLiteral("The temporary folder is not private"));
    if ((st.st_mode & 0777) != 0700 && ::chmod(p.constData(), 0700) != 0)
        vbRaise(vb::errPathFileAccess, QStringLiteral("The temporary folder is not private"));
}
}

void setBaseForTesting(const QString& b)
{
    Folder& f = folder();
    const std::lock_guard<std::mutex> guard(f.lock);
    f.base = b;
    f.checked.clear();
}

QString path()
{
    Folder& f = folder();
    const std::lock_guard<std::mutex> guard(f.lock);
    if (f.checked.isEmpty()) {
        const QString root = f.base.isEmpty() ? QDir::tempPath() : f.base;
        const QString p = root + QStringLiteral("/velmora-tessivo-") + QString::number(::getuid());
        ensurePrivate(QFile::encodeName(p));
        f.checked = p;
    }
    return f.checked;
}

namespace {
// A cleaner of the system temporary folder may remove the folder while the program runs: the next
// hand-out makes and checks it again.
void forgetIfGone()
{
    if (errno != ENOENT)
        return;
    Folder& f = folder();
    const std::lock_guard<std::mutex> guard(f.lock);
    f.checked.clear();
}
}

QString pathWithSlash() { return path() + QLatin1Char('/'); }

QString createExclusive(const QString& fileName)
{
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName == QLatin1String("..") ||
        fileName == QLatin1String("."))
        vbRaise(vb::errBadFileNameOrNumber);
    QString full = pathWithSlash() + fileName;
    QByteArray enc = QFile::encodeName(full);
    int fd = ::open(enc.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == ENOENT) {
        forgetIfGone();
        full = pathWithSlash() + fileName;
        enc = QFile::encodeName(full);
        fd = ::open(enc.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (fd < 0 && errno == EEXIST) {
        struct stat st {};
        if (::lstat(enc.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid())
            ::unlink(enc.constData());
        fd = ::open(enc.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (fd < 0)
        vbRaise(vb::errFileAlreadyExists);
    ::close(fd);
    return full;
}

QString createUnique(const QString& prefix, const QString& suffix)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = prefix + QString::number(QRandomGenerator::global()->generate(), 36) + suffix;
        const QString full = pathWithSlash() + name;
        const QByteArray enc = QFile::encodeName(full);
        const int fd = ::open(enc.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return full;
        }
        if (errno == ENOENT && attempt == 0) {
            forgetIfGone();
            continue;
        }
        if (errno != EEXIST)
            break;
    }
    vbRaise(vb::errPathFileAccess);
}
}
