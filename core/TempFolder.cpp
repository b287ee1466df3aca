/*
 * Hands out a per-user private folder and creates and clears files in it. path() settles on a
 * folder under one mutex, trying the remembered fresh folder, then the usual name, then a new
 * random one; both create functions go through it before they open a file. Clean-up does not rely
 * on that choice: it searches the root for matching names, so folders left by earlier runs are
 * found too. The mutex is not recursive, so code holding it must not call path() or
 * privateFolders().
 */
#include "core/TempFolder.h"
#include "core/VbError.h"
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstdlib>
#include <mutex>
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

std::mutex& folderMutex()
{
    static std::mutex m;
    return m;
}

// The folder chosen in place of the usual name when somebody else holds that name (empty: none yet).
QString& freshFolder()
{
    static QString f;
    return f;
}

// True when p is a folder (not a link) of ours with mode 0700, mending the mode of our own folder.
bool isPrivate(const QByteArray& p)
{
    struct stat st {};
    // lstat looks at the name itself, so a link to a folder of ours fails the S_ISDIR test instead
    // of being followed.
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // Only the nine permission bits count: a folder of ours at 0755 is set to 0700 and accepted,
    // and refused only if that chmod fails.
    return (st.st_mode & 0777) == 0700 || ::chmod(p.constData(), 0700) == 0;
}

bool makePrivate(const QByteArray& p)
{
    // EEXIST is normal here, since the folder usually stands from an earlier call; isPrivate then
    // decides whether whatever holds the name can be used.
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return isPrivate(p);
}
}

namespace {
// The private folders there are now: the usual name and the fresh ones beside it, when they are ours.
QStringList privateFolders()
{
    QString root;
    {
        std::lock_guard<std::mutex> lock(folderMutex());
        root = base().isEmpty() ? QDir::tempPath() : base();
    }
    const QString usual = QStringLiteral("velmora-tessivo-") + QString::number(::getuid());
    QStringList out;
    // The six question marks match the six characters mkdtemp puts in place of XXXXXX in path(),
    // so uid 1000 finds velmora-tessivo-1000 as well as velmora-tessivo-1000-aB3xYz.
    const QStringList names = QDir(root).entryList({usual, usual + QStringLiteral("-??????")},
                                                   QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& name : names) {
        const QString p = root + QLatin1Char('/') + name;
        if (isPrivate(QFile::encodeName(p)))
            out << p;
    }
    return out;
}

bool isOwnName(const QString& name)
{
    // A page file needs a digit before the underscore: Scan12_3.tif matches, Scan_3.tif does not.
    // The anchors keep out names that merely contain a listed one, such as mythumb.jpg, and the
    // dot option admits titles with a line break.
    static const QRegularExpression pattern(
        QStringLiteral(
            "^(.*[0-9]+_[0-9]+\\.tif|doc[0-9a-z]+\\.tif|pdfpages[0-9a-z]+\\.bin|size[0-9a-z]+\\.(tif|pdf)|thumb\\.jpg"
            "|temp000[0-9]+\\.jpg|plugin\\.tmp|Saver\\.lst|ImageExe\\.lst|SlideShow\\.lst)$"),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(name).hasMatch();
}
}  // namespace

int removeOwnFiles()
{
    int removed = 0;
    for (const QString& folder : privateFolders()) {
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : names) {
            if (!isOwnName(name))
                continue;
            const QByteArray enc = QFile::encodeName(folder + QLatin1Char('/') + name);
            struct stat st {};
            if (::lstat(enc.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid()
                && ::unlink(enc.constData()) == 0)
                ++removed;
        }
    }
    return removed;
}

void removeFolders()
{
    removeOwnFiles();
    // rmdir refuses a folder that still holds anything, and that refusal is ignored, so files not
    // ours to remove keep their folder.
    for (const QString& folder : privateFolders())
        ::rmdir(QFile::encodeName(folder).constData());
    std::lock_guard<std::mutex> lock(folderMutex());
    // Forgotten, so that the next path() begins again with the usual name.
    freshFolder().clear();
}

void setBaseForTesting(const QString& b)
{
    std::lock_guard<std::mutex> lock(folderMutex());
    base() = b;
    // A fresh folder lies beside the old base; if it were kept, path() would go on returning it in
    // spite of the new base.
    freshFolder().clear();
}

QString path()
{
    std::lock_guard<std::mutex> lock(folderMutex());
    const QString root = base().isEmpty() ? QDir::tempPath() : base();
    const QString p = root + QStringLiteral("/velmora-tessivo-") + QString::number(::getuid());
    QString& fresh = freshFolder();
    // Asked before the usual name, so a run that moved to a fresh folder stays there even when the
    // usual name becomes free.
    if (!fresh.isEmpty() && isPrivate(QFile::encodeName(fresh)))
        return fresh;
    if (makePrivate(QFile::encodeName(p)))
        return p;
    // The name is taken by somebody else (or by something that is not a folder): a new private folder
    // with a random name, never the shared folder itself.
    QByteArray templ = QFile::encodeName(p + QStringLiteral("-XXXXXX"));
    // mkdtemp writes the random characters into the buffer itself, so afterwards templ holds the
    // real name.
    if (::mkdtemp(templ.data()) == nullptr || !isPrivate(templ))
        vbRaise(vb::errPathFileAccess, QStringLiteral("The temporary folder is not private"));
    fresh = QFile::decodeName(templ);
    return fresh;
}

QString pathWithSlash() { return path() + QLatin1Char('/'); }

QString createExclusive(const QString& fileName)
{
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName == QLatin1String("..")
        || fileName == QLatin1String("."))
        vbRaise(vb::errBadFileNameOrNumber);
    const QString full = pathWithSlash() + fileName;
    const QByteArray enc = QFile::encodeName(full);
    int fd = ::open(enc.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    // One retry only. A link, a folder or another user's file is not unlinked, so the second open
    // fails as well and error 58 follows.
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
        // A 32-bit number in base 36 gives one to seven characters of 0-9 and a-z, so prefix
        // "size" with suffix ".tif" yields a name that isOwnName recognises for clean-up.
        const QString name = prefix + QString::number(QRandomGenerator::global()->generate(), 36) + suffix;
        const QString full = pathWithSlash() + name;
        const QByteArray enc = QFile::encodeName(full);
        const int fd = ::open(enc.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return full;
        }
        // Only a taken name is worth another try; any other failure, such as a full disk, goes
        // straight to error 75.
        if (errno != EEXIST)
            break;
    }
    vbRaise(vb::errPathFileAccess);
}
}
