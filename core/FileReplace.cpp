/*
 * Replaces files by preparing the new content beside the target and renaming it into place. In
 * replace, createBeside makes an empty temporary file and notes it as unfinished, the caller's
 * function fills it, and commit sets the mode, flushes, renames and drops the note. moveInto tries
 * a plain rename first and goes through replace only when the two paths lie on different file
 * systems. The table of notes is shared state, guarded by g_notesLock. raiseErrno turns the errno
 * of a failed step into the VbError the caller sees.
 */
#include "core/FileReplace.h"
#include "core/FullWrite.h"
#include "core/UnfinishedFiles.h"
#include "core/VbError.h"
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {
// The notes of the temporary files made here and not yet renamed or removed.
std::mutex g_notesLock;
// Maps the path of a temporary file to the note unfinished::begin returned for it. Hold
// g_notesLock while using it.
QHash<QString, QString>& notes()
{
    static QHash<QString, QString> n;
    return n;
}

void forget(const QString& tmp)
{
    QString note;
    {
        // The lock covers only the table; it is released before unfinished::done runs.
        std::lock_guard<std::mutex> lock(g_notesLock);
        note = notes().take(tmp);
    }
    unfinished::done(note);
}

// errno of the failed call, or EIO when the call failed without setting it.
int lastError() { return errno ? errno : EIO; }

bool syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    // close may change errno, and commit still needs the reason fsync gave.
    const int err = errno;
    ::close(fd);
    errno = err;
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
        // Keeps the permission, set-ID and sticky bits and drops the file type.
        mode = st.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is put back at once. With a umask of 022
        // a new file gets 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::chmod(QFile::encodeName(tmp).constData(), mode);
}

bool inGroup(gid_t gid)
{
    // getgroups need not list the effective group, so that one is tested on its own.
    if (gid == ::getegid())
        return true;
    gid_t groups[256];
    const int n = ::getgroups(256, groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] == gid)
            return true;
    return false;
}

}  // namespace

namespace filereplace {

void raiseErrno(int err, const QString& path)
{
    if (err == ENOENT || err == ENOTDIR)
        vbRaiseSystem(vb::errPathNotFound, path, err);
    if (err == EACCES || err == EPERM || err == EROFS)
        vbRaiseSystem(vb::errPermissionDenied, path, err);
    vbRaiseSystem(vb::errPathFileAccess, path, err);
}

void requireWritable(const QString& path)
{
    const QByteArray enc = QFile::encodeName(path);
    struct stat st {};
    if (::stat(enc.constData(), &st) != 0)
        return;  // a new file: its folder decides
    // Just one class of bits counts, as in the kernel's own check: a file of ours with mode 0464
    // is refused although its group may write. For root any write bit will do, so 0444 is refused
    // and 0464 passes.
    const uid_t me = ::geteuid();
    bool writable;
    if (me == 0)
        writable = (st.st_mode & 0222) != 0;
    else if (st.st_uid == me)
        writable = (st.st_mode & S_IWUSR) != 0;
    else if (inGroup(st.st_gid))
        writable = (st.st_mode & S_IWGRP) != 0;
    else
        writable = (st.st_mode & S_IWOTH) != 0;
    if (!writable)
        throw VbError(
            vb::errPermissionDenied,
            QStringLiteral("%1: %2 (the file is read-only)").arg(path, QString::fromLocal8Bit(strerror(EACCES))),
            EACCES);
    struct statvfs vfs {};
    if (::statvfs(enc.constData(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY))
        raiseErrno(EROFS, path);
}

bool isTemporaryName(const QString& name)
{
    // File names may contain line breaks, hence the option that lets the dot match them.
    // ".a.txt.0012abcd.tmp" matches; "a.txt.0012abcd.tmp" lacks the leading dot and does not.
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.[0-9a-f]{8}\\.tmp$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(name).hasMatch();
}

QString createBeside(const QString& target)
{
    requireWritable(target);
    const QFileInfo fi(target);
    const QString dir = fi.absolutePath();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QStringLiteral("%1/.%2.%3.tmp")
                                 .arg(dir, fi.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        // The note comes before the file, so a run killed between the two steps leaves no file
        // without a note.
        const QString note = unfinished::begin(name, unfinished::Kind::Temporary, false);
        // O_EXCL makes the call fail with EEXIST when the name is taken, rather than open somebody
        // else's file; the loop then draws another number.
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            std::lock_guard<std::mutex> lock(g_notesLock);
            notes().insert(name, note);
            return name;
        }
        const int err = errno;
        unfinished::done(note);
        if (err != EEXIST)
            raiseErrno(err, target);
    }
    vbRaise(vb::errPathFileAccess, target);
}

void commit(const QString& tmp, const QString& target)
{
    // The mode must be read while the old target still exists, so this comes before the rename.
    takeMode(tmp, target);
    // The content has to be on disk before the name points to it, or a crash could leave the
    // target incomplete.
    if (!syncFile(tmp)) {
        const int err = lastError();
        removeQuietly(tmp);
        raiseErrno(err, target);
    }
    if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(target).constData()) != 0) {
        // Saved first, because the unlink in removeQuietly may change errno.
        const int err = errno;
        removeQuietly(tmp);
        raiseErrno(err, target);
    }
    forget(tmp);
    syncFolderOf(target);
}

void replace(const QString& target, const std::function<void(const QString& tmp)>& write)
{
    const QString tmp = createBeside(target);
    try {
        // write must have passed all its data to the system and closed the file on return, since
        // commit flushes and renames by path.
        write(tmp);
        commit(tmp, target);
    } catch (...) {
        // This also runs after a failed commit, which has already unlinked tmp; the second unlink
        // then finds nothing to remove.
        removeQuietly(tmp);
        throw;
    }
}

void copyContent(const QString& from, const QString& to, const QString& shownAs)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        raiseErrno(errno, from);
    // There is no O_CREAT, so the destination must exist already, as a file from createBeside
    // does.
    const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        raiseErrno(err, shownAs.isEmpty() ? to : shownAs);
    }
    int err = 0;
    QString failed = shownAs.isEmpty() ? to : shownAs;
    for (;;) {
        // With null offsets both file positions move on by the bytes copied, up to 1 GiB a call.
        // The read/write fallback can therefore continue where this call stopped. A result of 0 is
        // the end of the input.
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n == 0)
            break;
        if (n < 0) {
            // Fall back to read/write where the kernel cannot copy between these files.
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
                err = errno;
                break;
            }
            char buf[1 << 16];
            for (;;) {
                const ssize_t r = ::read(in, buf, sizeof buf);
                if (r < 0 && errno == EINTR)
                    continue;
                if (r < 0) {
                    err = errno;
                    failed = from;
                }
                if (r <= 0)
                    break;
                // A short write is followed by one that says why (no space, ...).
                if (!fullwrite::writeAll(out, buf, size_t(r))) {
                    err = lastError();
                    break;
                }
            }
            break;
        }
    }
    ::close(in);
    // close can be the first call to report a delayed write error. An earlier error is kept, as it
    // names the original cause.
    if (::close(out) != 0 && !err)
        err = errno;
    if (err)
        raiseErrno(err, failed);
}

void moveInto(const QString& from, const QString& target)
{
    requireWritable(target);
    // The file may come from the private temporary folder (mode 0600): give it the replaced file's mode.
    takeMode(from, target);
    syncFile(from);
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(target).constData()) == 0) {
        syncFolderOf(target);
        return;
    }
    // Only EXDEV, a rename across file systems, is worth a copy; other failures are raised.
    if (errno != EXDEV)
        raiseErrno(errno, target);
    replace(target, [&](const QString& tmp) { copyContent(from, tmp, target); });
    // Reached only when replace succeeded, so a failed copy leaves the source in place.
    removeQuietly(from);
}

void removeQuietly(const QString& path)
{
    if (path.isEmpty())
        return;
    ::unlink(QFile::encodeName(path).constData());
    forget(path);
}

}  // namespace filereplace
