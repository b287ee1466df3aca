#include "core/TempFolder.h"
#include "core/VbError.h"
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tempfolder {
namespace {
QString& base()
{
    static QString b;
    return b;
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

void setBaseForTesting(const QString& b) { base() = b; }

QString path()
{
    const QString root = base().isEmpty() ? QDir::tempPath() : base();
    const QString p = root + QStringLiteral("/velmora-tessivo-") + QString::number(::getuid());
    ensurePrivate(QFile::encodeName(p));
    return p;
}

QString pathWithSlash() { return path() + QLatin1Char('/'); }

QString createExclusive(const QString& fileName)
{
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName == QLatin1String("..") ||
        fileName == QLatin1String("."))
        vbRaise(vb::errBadFileNameOrNumber);
    const QString full = pathWithSlash() + fileName;
    const QByteArray enc = QFile::encodeName(full);
    int fd = ::open(enc.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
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
        if (errno != EEXIST)
            break;
    }
    vbRaise(vb::errPathFileAccess);
}
}
