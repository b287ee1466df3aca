/*
 * Writes a journal beside a document that is changed in place, and plays it back after an
 * interrupted run. A Journal is used in the order start(), keep() before each overwrite, finish();
 * the first two sync what they write before they return. For recovery, recoverDocument() derives
 * the path, recoverJournal() checks owner, lock and identity, and playBack() parses the file and
 * writes the ranges back. The flock on the journal keeps the two sides apart, and the note from
 * unfinished::begin() records its path for a later start.
 */
#include "core/RollbackJournal.h"
#include "core/FullWrite.h"
#include "core/UnfinishedFiles.h"
#include "core/VbError.h"
#include <QFile>
#include <QFileInfo>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace rollbackjournal {
namespace {
constexpr char kMagic[8] = {'V', 'T', 'J', 'R', 'N', 'L', '\r', '\n'};
constexpr char kRecord[4] = {'R', 'N', 'G', 'E'};
constexpr quint32 kVersion = 1;
// Offsets: magic 0, version 8, name length 12, device 16, inode 24, length 32. The name starts at
// 40 and the header's CRC follows it.
constexpr qint64 kHeaderFixed = 40;  // magic, version, name length, device, inode, length
constexpr qint64 kMaxJournal = 64 * 1024 * 1024;
const QString kSuffix = QStringLiteral(".vt-journal");

std::function<void(int)> g_hook;

void step(int n)
{
    if (g_hook)
        g_hook(n);
}

// The CRC-32 of zip and PNG, its table built on first use. A record's checksum covers its tag,
// position, length and data.
quint32 crc32(const char* data, size_t n)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i)
        c = table[(c ^ quint8(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void putU32(QByteArray& b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b += char((v >> (8 * i)) & 0xFF);
}
void putU64(QByteArray& b, quint64 v)
{
    for (int i = 0; i < 8; ++i)
        b += char((v >> (8 * i)) & 0xFF);
}
quint64 getLE(const char* p, int n)
{
    quint64 v = 0;
    for (int i = 0; i < n; ++i)
        v |= quint64(quint8(p[i])) << (8 * i);
    return v;
}
void putCrc(QByteArray& b) { putU32(b, crc32(b.constData(), size_t(b.size()))); }

QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

// A created or removed name is durable only once its folder is synced. start() therefore fails
// when this does, while removals ignore the result.
bool syncFolder(const QString& path)
{
    const int fd = ::open(QFile::encodeName(folderOf(path)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

QString reasonOf(int err) { return QString::fromLocal8Bit(strerror(err)); }

struct Parsed {
    bool header = false;
    quint64 dev = 0;
    quint64 ino = 0;
    qint64 length = 0;
    QByteArray name;
    std::vector<std::pair<qint64, QByteArray>> ranges;
};

// Accepts the header only when its CRC matches, then takes records until one is incomplete or
// damaged. With a 10-byte name the header ends at 50 and the first record starts at 54; if that
// record keeps 100 bytes, its data ends at 170 and the next record starts at 174.
Parsed parse(const QByteArray& j)
{
    Parsed p;
    const char* d = j.constData();
    const qint64 n = j.size();
    if (n < kHeaderFixed + 4 || memcmp(d, kMagic, 8) != 0 || getLE(d + 8, 4) != kVersion)
        return p;
    const qint64 nameLen = qint64(getLE(d + 12, 4));
    if (nameLen > 4096 || kHeaderFixed + nameLen + 4 > n)
        return p;
    const qint64 headerEnd = kHeaderFixed + nameLen;
    if (getLE(d + headerEnd, 4) != crc32(d, size_t(headerEnd)))
        return p;
    p.header = true;
    p.dev = getLE(d + 16, 8);
    p.ino = getLE(d + 24, 8);
    p.length = qint64(getLE(d + 32, 8));
    p.name = j.mid(kHeaderFixed, nameLen);
    qint64 at = headerEnd + 4;
    while (at + 16 + 4 <= n && memcmp(d + at, kRecord, 4) == 0) {
        const qint64 pos = qint64(getLE(d + at + 4, 8));
        const qint64 len = qint64(getLE(d + at + 12, 4));
        const qint64 end = at + 16 + len;
        if (len > kMaxJournal || end + 4 > n || getLE(d + end, 4) != crc32(d + at, size_t(end - at)) || pos < 0)
            break;  // cut short: this overwrite had not begun
        p.ranges.emplace_back(pos, j.mid(at + 16, len));
        at = end + 4;
    }
    return p;
}

// Removes the journal (held locked at fd) and flushes its folder.
void removeJournal(const QString& journal)
{
    ::unlink(QFile::encodeName(journal).constData());
    syncFolder(journal);
}

// The caller holds the journal's lock. Failed leaves the journal in place for another try; the
// other outcomes remove it.
Recovery playBack(const QString& journal, int jfd)
{
    QByteArray bytes;
    struct stat js {};
    ::fstat(jfd, &js);
    if (js.st_size > kMaxJournal)
        return {Outcome::Failed, QStringLiteral("%1 is too large to be a journal of ours").arg(journal)};
    bytes.resize(qsizetype(js.st_size));
    if (::pread(jfd, bytes.data(), size_t(bytes.size()), 0) != bytes.size())
        return {Outcome::Failed, QStringLiteral("%1: %2").arg(journal, reasonOf(errno ? errno : EIO))};
    const Parsed p = parse(bytes);
    const QString document = documentOf(journal);
    if (!p.header || p.name != QFile::encodeName(QFileInfo(document).fileName())) {
        // Cut short before the document was touched.
        removeJournal(journal);
        return {Outcome::Dropped, QString()};
    }
    const int dfd = ::open(QFile::encodeName(document).constData(), O_RDWR | O_CLOEXEC);
    if (dfd < 0) {
        const int err = errno;
        if (err == ENOENT) {
            removeJournal(journal);
            return {Outcome::Dropped, QString()};
        }
        return {Outcome::Failed, QStringLiteral("%1: %2").arg(document, reasonOf(err))};
    }
    struct stat ds {};
    ::fstat(dfd, &ds);
    // A file renamed over the document has another inode, and writing the old bytes into it would
    // damage it.
    if (quint64(ds.st_dev) != p.dev || quint64(ds.st_ino) != p.ino || ds.st_size < p.length) {
        // Another file has that name now, or something else changed it: nothing of ours to put back.
        ::close(dfd);
        removeJournal(journal);
        return {Outcome::Dropped, QString()};
    }
    int err = 0;
    // Newest first: where two records cover the same byte, the older one holds the true original
    // and must be written last. If a byte went from A to B to C, the records hold A and B; writing
    // B, then A, ends at A.
    for (auto it = p.ranges.rbegin(); it != p.ranges.rend() && !err; ++it)
        if (!fullwrite::writeAllAt(dfd, it->second.constData(), size_t(it->second.size()), it->first))
            err = errno;
    if (!err && ds.st_size > p.length && ::ftruncate(dfd, p.length) != 0)
        err = errno;
    // The document must be on disk before the journal goes, or a power cut between the two could
    // lose both.
    if (!err && ::fsync(dfd) != 0)
        err = errno;
    ::close(dfd);
    if (err)
        return {Outcome::Failed, QStringLiteral("%1: %2").arg(document, reasonOf(err))};
    removeJournal(journal);
    return {Outcome::RolledBack, QString()};
}
}  // namespace

void setStepHookForTesting(std::function<void(int)> hook) { g_hook = std::move(hook); }

QString pathFor(const QString& document)
{
    const QFileInfo fi(document);
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + kSuffix;
}

// Reverses pathFor(): /d/.a.txt.vt-journal gives /d/a.txt. The size test rejects a name with
// nothing between the leading dot and the suffix.
QString documentOf(const QString& journal)
{
    const QFileInfo fi(journal);
    const QString name = fi.fileName();
    if (!name.startsWith(QLatin1Char('.')) || !name.endsWith(kSuffix) || name.size() <= 1 + kSuffix.size())
        return {};
    return fi.absolutePath() + QLatin1Char('/') + name.mid(1, name.size() - 1 - kSuffix.size());
}

Recovery recoverJournal(const QString& journal)
{
    if (documentOf(journal).isEmpty())
        return {};
    const QByteArray enc = QFile::encodeName(journal);
    // O_NOFOLLOW refuses a symbolic link in the journal's place, and O_NONBLOCK keeps a named pipe
    // from stalling the open. The checks then ask the opened file itself, not its name.
    const int fd = ::open(enc.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return {};
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return {Outcome::InUse, QString()};
    }
    // The insertion may have finished between our open and our lock: then this is no longer its journal.
    struct stat now {};
    if (::lstat(enc.constData(), &now) != 0 || now.st_ino != st.st_ino || now.st_dev != st.st_dev) {
        ::close(fd);
        return {};
    }
    const Recovery r = playBack(journal, fd);
    ::close(fd);
    return r;
}

Recovery recoverDocument(const QString& document)
{
    if (document.isEmpty())
        return {};
    const QString journal = pathFor(document);
    struct stat st {};
    if (::lstat(QFile::encodeName(journal).constData(), &st) != 0)
        return {};
    return recoverJournal(journal);
}

void requireRecovered(const QString& document)
{
    const Recovery r = recoverDocument(document);
    if (r.outcome == Outcome::InUse)
        vbRaise(vb::errPermissionDenied,
                QStringLiteral("%1 is being changed by another running insertion.").arg(document));
    if (r.outcome == Outcome::Failed)
        vbRaise(vb::errPathFileAccess,
                QStringLiteral("An interrupted insertion into %1 could not be undone: %2").arg(document, r.reason));
}

// Closing drops the lock but leaves the file, so a journal that finish() did not remove can be
// played back.
Journal::~Journal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void Journal::fail(int err)
{
    if (err == EACCES || err == EPERM || err == EROFS)
        vbRaiseSystem(vb::errPermissionDenied, m_path, err);
    vbRaiseSystem(vb::errPathFileAccess, m_path, err);
}

// Creates the journal file exclusively and locks it; -1 when every attempt lost a race. A journal left by
// an interrupted run is played back first.
int Journal::createLocked(const QString& document, const QByteArray& enc)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int jfd = ::open(enc.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (jfd < 0) {
            const int err = errno;
            if (err != EEXIST)
                fail(err);
            // Raises when the old journal is in use or cannot be played back. If it returns and
            // the name is still taken, recovery does not accept that file as a journal, and
            // another attempt would not help.
            requireRecovered(document);
            if (QFileInfo::exists(m_path) || QFileInfo(m_path).isSymLink())
                vbRaise(vb::errPermissionDenied,
                        QStringLiteral("%1 is in the way of the insertion's journal.").arg(m_path));
            continue;
        }
        // A start-up recovery may have opened the new, still empty file and removed it as cut short.
        ::flock(jfd, LOCK_EX);
        struct stat mine {
        }, there{};
        // An unlinked file can still be locked, so the name must lead to this very inode;
        // otherwise recovery could not find the journal.
        if (::fstat(jfd, &mine) == 0 && ::lstat(enc.constData(), &there) == 0 && mine.st_ino == there.st_ino
            && mine.st_dev == there.st_dev)
            return jfd;
        ::close(jfd);
    }
    return -1;
}

void Journal::start(const QString& document, int fd, qint64 originalSize)
{
    m_path = pathFor(document);
    struct stat ds {};
    if (::fstat(fd, &ds) != 0)
        fail(errno);
    // Noted before the file exists: a crash between the two leaves a note without a journal, not a
    // journal without a note.
    m_note = unfinished::begin(m_path, unfinished::Kind::Journal, true);
    const QByteArray enc = QFile::encodeName(m_path);
    int jfd = -1;
    try {
        jfd = createLocked(document, enc);
    } catch (...) {
        unfinished::done(m_note);
        throw;
    }
    if (jfd < 0) {
        unfinished::done(m_note);
        fail(EEXIST);
    }
    m_fd = jfd;
    QByteArray h(kMagic, 8);
    putU32(h, kVersion);
    const QByteArray name = QFile::encodeName(QFileInfo(document).fileName());
    putU32(h, quint32(name.size()));
    putU64(h, quint64(ds.st_dev));
    putU64(h, quint64(ds.st_ino));
    putU64(h, quint64(originalSize));
    h += name;
    putCrc(h);
    // A failure here takes back the file, the descriptor and the note, so started() is false when
    // this raises.
    if (!fullwrite::writeAllAt(m_fd, h.constData(), size_t(h.size()), 0) || ::fsync(m_fd) != 0 || !syncFolder(m_path)) {
        const int err = errno ? errno : EIO;
        ::unlink(enc.constData());
        ::close(m_fd);
        m_fd = -1;
        unfinished::done(m_note);
        fail(err);
    }
    m_end = h.size();
    step(1);
}

void Journal::keep(qint64 pos, const QByteArray& original)
{
    QByteArray r(kRecord, 4);
    putU64(r, quint64(pos));
    putU32(r, quint32(original.size()));
    r += original;
    putCrc(r);
    if (!fullwrite::writeAllAt(m_fd, r.constData(), size_t(r.size()), m_end) || ::fsync(m_fd) != 0)
        fail(errno ? errno : EIO);
    // Moves on only after the record is synced, so m_end stays at the end of the last complete
    // record when an append fails.
    m_end += r.size();
    step(2);
}

bool Journal::finish()
{
    if (m_fd < 0)
        return true;
    // Removing the journal is what commits the change, since nothing is left to undo it. A journal
    // already gone counts as removed.
    if (::unlink(QFile::encodeName(m_path).constData()) != 0 && errno != ENOENT)
        return false;
    syncFolder(m_path);
    ::close(m_fd);
    m_fd = -1;
    unfinished::done(m_note);
    return true;
}
}  // namespace rollbackjournal
