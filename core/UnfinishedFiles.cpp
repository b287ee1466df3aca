/*
 * Keeps a small text file, the note, for each unfinished file, so that a later run can read back
 * what was left. begin() writes the note and returns its path, which is the handle done() unlinks;
 * all() parses the notes that remain. A note has three lines: the kind, the absolute path and the
 * word "end", which comes last so that a cut-short note can be told. Memory holds just the test
 * folder, guarded by g_lock, and the counter for names.
 */
#include "core/UnfinishedFiles.h"
#include "core/FullWrite.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace unfinished {
namespace {
std::mutex g_lock;
QString g_testFolder;
std::atomic<unsigned> g_counter{0};

QString stateRoot()
{
    const QString xdg = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative value is ignored, as the XDG rules ask; with it the notes' place would change
    // with the working directory.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.local/state");
}

// Syncing a file does not make its entry in the folder durable, so begin() also syncs the folder
// through this; a read-only descriptor is enough for that.
bool syncPath(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The folder, made with mode 0700 when missing; "" when it cannot be made or is not ours.
QString readyFolder()
{
    const QString dir = folder();
    const QByteArray enc = QFile::encodeName(dir);
    struct stat st {};
    if (::lstat(enc.constData(), &st) != 0) {
        if (!QDir().mkpath(QFileInfo(dir).absolutePath()))
            return {};
        // Another process may make the folder between the lstat and this call, so EEXIST passes;
        // the second lstat then fills st for the type and owner test.
        if (::mkdir(enc.constData(), 0700) != 0 && errno != EEXIST)
            return {};
        if (::lstat(enc.constData(), &st) != 0)
            return {};
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return {};
    return dir;
}

}  // namespace

QString folder()
{
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (!g_testFolder.isEmpty())
            return g_testFolder;
    }
    return stateRoot() + QStringLiteral("/velmora-tessivo/unfinished");
}

void setFolderForTesting(const QString& f)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_testFolder = f;
}

QString begin(const QString& path, Kind kind, bool durable)
{
    const QString dir = readyFolder();
    if (dir.isEmpty())
        return {};
    // The name says whose note it is; the content says what it stands for. The trailing line marks a
    // note written whole.
    const QByteArray content = QByteArray(kind == Kind::Journal ? "journal\n" : "temporary\n")
                               + QFile::encodeName(QFileInfo(path).absoluteFilePath()) + "\nend\n";
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Gives names such as 4711-0-00c0ffee.note. The counter separates notes of one process,
        // the random part those of an earlier process with the same id.
        const QString name = QStringLiteral("%1/%2-%3-%4.note")
                                 .arg(dir)
                                 .arg(::getpid())
                                 .arg(g_counter.fetch_add(1))
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const QByteArray enc = QFile::encodeName(name);
        const int fd = ::open(enc.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        const bool ok =
            fullwrite::writeAll(fd, content.constData(), size_t(content.size())) && (!durable || ::fsync(fd) == 0);
        ::close(fd);
        // The caller gets "" and could never hand this note to done(), so it is taken away here.
        if (!ok || (durable && !syncPath(QFile::encodeName(dir)))) {
            ::unlink(enc.constData());
            return {};
        }
        return name;
    }
    return {};
}

void done(const QString& note)
{
    if (!note.isEmpty())
        ::unlink(QFile::encodeName(note).constData());
}

std::vector<Note> all()
{
    std::vector<Note> out;
    const QDir dir(folder());
    for (const QString& name : dir.entryList({QStringLiteral("*.note")}, QDir::Files | QDir::Hidden, QDir::Name)) {
        Note n;
        n.note = dir.filePath(name);
        QFile f(n.note);
        // A larger file is not read; it stays in the list with an empty path and the default kind.
        if (f.size() <= 4096 && f.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> lines = f.readAll().split('\n');
            // A whole note splits into four parts, the last one empty. If the write stopped at
            // "en", the third part differs and the path stays empty.
            if (lines.size() >= 3 && lines[2] == "end" && !lines[1].isEmpty()) {
                n.kind = lines[0] == "journal" ? Kind::Journal : Kind::Temporary;
                n.path = QFile::decodeName(lines[1]);
            }
        }
        out.push_back(std::move(n));
    }
    return out;
}
}  // namespace unfinished
