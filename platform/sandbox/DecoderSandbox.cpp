/*
 * Decodes image files in child processes and accepts an answer only after checking it. Each public
 * probe or decode call fills a Request and passes it to run(), which opens the file, takes a child
 * from the pool or has one started, sends the request with the file's descriptor, and reads the
 * reply header and then the pixels against one deadline. A child goes back to the pool only after
 * a complete, consistent exchange; otherwise it is killed, because the position in its byte stream
 * is no longer known. The pool, the spawner's queue and the time limit are shared between threads,
 * the first two under their own mutexes, the limit as an atomic.
 */
#include "platform/sandbox/DecoderSandbox.h"
#include "platform/sandbox/DecoderProtocol.h"
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace sandbox {
namespace {

using Clock = std::chrono::steady_clock;
using namespace protocol;

// A decoder process is retired after this many files, so what one hostile file left behind in its
// memory cannot linger.
constexpr int kUsesPerProcess = 200;
// Bounds what is kept waiting, not how many run at once: with six decodes in parallel there are
// six children, and the last two to finish are ended.
constexpr size_t kIdleProcesses = 4;

// Unset, unparsable, zero or negative values of the variable all give 5000.
std::atomic<int> g_wallClockMs{[] {
    const int env = qEnvironmentVariableIntValue("VT_DECODER_TIMEOUT_MS");
    return env > 0 ? env : 5000;
}()};

struct Child {
    pid_t pid = -1;
    int fd = -1;
    int uses = 0;
};

// Kills before waiting, so that waitpid cannot block on a child that is still running, and waits
// so that no zombie stays behind. The reset at the end makes a second call on the same Child
// harmless.
void endChild(Child& c)
{
    if (c.fd >= 0)
        close(c.fd);
    if (c.pid > 0) {
        kill(c.pid, SIGKILL);
        while (waitpid(c.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    c = Child{};
}

// Starts decoder processes. A decoder ends with the thread that started it (the kernel's parent-death
// signal follows that thread, not the process), and the listing's worker threads come and go: so one
// thread that lives as long as the program starts every decoder.
class Spawner {
public:
    static Spawner& instance()
    {
        static Spawner* s = new Spawner;  // never destroyed: its thread runs until the process ends
        return *s;
    }

    // The job lives on the caller's stack and the queue holds only its address, so this must not
    // return before the loop has set finished.
    bool spawn(Child& c)
    {
        Job job{&c};
        std::unique_lock<std::mutex> lock(m_mutex);
        m_jobs.push_back(&job);
        m_wake.notify_one();
        m_done.wait(lock, [&job] { return job.finished; });
        return job.ok;
    }

private:
    struct Job {
        Child* child;
        bool finished = false;
        bool ok = false;
    };

    Spawner()
    {
        std::thread([this] { loop(); }).detach();
    }

    [[noreturn]] void loop()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return !m_jobs.empty(); });
            Job* job = m_jobs.front();
            m_jobs.pop_front();
            lock.unlock();
            // Runs unlocked so that other threads can queue jobs while a process starts; the
            // results are written under the lock again, where the waiting caller reads them.
            const bool ok = spawnNow(*job->child);
            lock.lock();
            job->ok = ok;
            job->finished = true;
            // Callers share one condition variable, so all are woken and each checks its own job;
            // waking just one could pick a caller whose job is still queued.
            m_done.notify_all();
        }
    }

    static bool spawnNow(Child& c);

    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::deque<Job*> m_jobs;
};

// Idle children, owned by the pool while they are in m_idle and by the caller between take() and
// give(). The newest is handed out first.
class Pool {
public:
    ~Pool() { shutdown(); }

    // reused: the process had served requests before (it may have died since).
    bool take(Child& c, bool& reused)
    {
        reused = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_idle.empty()) {
                c = m_idle.back();
                m_idle.pop_back();
                reused = true;
                return true;
            }
        }
        return Spawner::instance().spawn(c);
    }

    void give(Child& c)
    {
        // Counts the request just served: after the 199th the child may still be kept, after the
        // 200th it is ended.
        if (++c.uses < kUsesPerProcess) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_idle.size() < kIdleProcesses) {
                m_idle.push_back(c);
                // Ownership has moved to the pool; clearing the caller's copy keeps it from
                // closing or killing a child that another thread may take next.
                c = Child{};
                return;
            }
        }
        endChild(c);
    }

    void shutdown()
    {
        // The list is swapped out under the lock and the children are ended outside it, so other
        // threads do not wait for the kills. Children in use are not touched and may come back
        // through give() later.
        std::vector<Child> idle;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            idle.swap(m_idle);
        }
        for (Child& c : idle)
            endChild(c);
    }

private:
    std::mutex m_mutex;
    std::vector<Child> m_idle;
};

bool Spawner::spawnNow(Child& c)
{
    const QByteArray exe = QFile::encodeName(decoderExecutable());
    if (exe.isEmpty())
        return false;
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
        return false;
    // dup2 onto itself would keep close-on-exec: the child's end must not already be the channel.
    if (sv[1] == kChannelFd) {
        const int moved = fcntl(sv[1], F_DUPFD_CLOEXEC, kChannelFd + 1);
        close(sv[1]);
        sv[1] = moved;
    }
    const QByteArray limit = QByteArray::number(std::max(1, QImageReader::allocationLimit()));
    const QByteArray parent = QByteArray::number(getpid());
    char* argv[] = {const_cast<char*>(exe.constData()),    const_cast<char*>("--limit-mb"),
                    const_cast<char*>(limit.constData()),  const_cast<char*>("--parent"),
                    const_cast<char*>(parent.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both socket ends are close-on-exec, but the copy made by dup2 is not, so the channel
    // descriptor is the one end that survives into the decoder. Other decoders do not inherit it
    // either.
    posix_spawn_file_actions_adddup2(&actions, sv[1], kChannelFd);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // A spawned process inherits the blocked signals of the starting thread and any ignored ones;
    // the decoder begins with none blocked and all at their defaults.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, exe.constData(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The parent must drop its copy of the child's end: while it stayed open, a crashed child
    // would not show as end of stream, and readExact would wait for the whole deadline.
    close(sv[1]);
    if (rc != 0) {
        close(sv[0]);
        return false;
    }
    c.pid = pid;
    c.fd = sv[0];
    c.uses = 0;
    return true;
}

Pool& pool()
{
    static Pool p;
    return p;
}

// Passes the open file along with the request bytes. The kernel gives the receiver its own
// descriptor, so the caller still has to close fileFd. A partial send counts as a failure.
bool sendRequest(int channel, const Request& req, int fileFd)
{
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    iovec iov{const_cast<Request*>(&req), sizeof req};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &fileFd, sizeof(int));
    ssize_t n;
    do
        n = sendmsg(channel, &msg, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(sizeof req);
}

// Reads exactly n bytes before the deadline; false on a timeout, an error or the child's end closing.
bool readExact(int fd, void* buffer, size_t n, Clock::time_point deadline)
{
    auto* p = static_cast<char*>(buffer);
    while (n > 0) {
        // Worked out anew on every round, so a child that sends a few bytes at a time cannot
        // stretch the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd pfd{fd, POLLIN, 0};
        const int pr = poll(&pfd, 1, static_cast<int>(std::min<long long>(left, 60000)));
        if (pr < 0 && errno == EINTR)
            continue;
        if (pr <= 0)
            return false;
        const ssize_t r = read(fd, p, n);
        if (r < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// Only regular files go to a decoder: a device, a pipe or a folder is refused before anything is read.
int openRegular(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK keeps the open from hanging on a pipe without a writer. The type is then checked
    // on the descriptor, not the path, so the file checked is the very one sent.
    const int fd = open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

// answered means that the exchange was consistent, which includes a refusal; the image is then
// null. While answered is false, the reply fields are unchecked.
struct Result {
    bool answered = false;
    Reply reply;
    QImage image;
};

// The side limit comes first and keeps w * h * 4 far below the 64-bit range. With a limit of 256
// MB, 8192 x 8192 needs exactly 268435456 bytes and still fits. Without a limit, the total stays
// below 2 GB.
bool fitsBound(int64_t w, int64_t h)
{
    if (w <= 0 || h <= 0 || w > (1 << 20) || h > (1 << 20))
        return false;
    const int64_t limitMb = QImageReader::allocationLimit();
    return limitMb <= 0 ? w <= 0x7FFFFFFF / 4 / h : w * h * 4 <= limitMb * 1024 * 1024;
}

// One request to one decoder process. Every reply is checked: the sizes it announces must agree with
// each other, with the bound, and with the bytes that follow.
Result run(const QString& path, Request req)
{
    Result out;
    const int fileFd = openRegular(path);
    if (fileFd < 0)
        return out;
    const int limitMs = g_wallClockMs.load();
    // Rounded up to whole seconds: 5000 ms gives 5, 5001 ms gives 6, and 100 ms gives 1 rather
    // than 0.
    req.cpuSeconds = static_cast<uint32_t>((limitMs + 999) / 1000);
    Child c;
    bool reused = false;
    if (!pool().take(c, reused)) {
        close(fileFd);
        return out;
    }
    // Starts after take(), so the wait for a new process is not charged to the decode; the
    // replacement child below shares this same deadline.
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    bool healthy = sendRequest(c.fd, req, fileFd);
    if (!healthy && reused) {
        // An idle decoder that was ended meanwhile (killed from outside): the file goes to a new one.
        endChild(c);
        healthy = Spawner::instance().spawn(c) && sendRequest(c.fd, req, fileFd);
    }
    close(fileFd);
    Reply& r = out.reply;
    healthy = healthy && readExact(c.fd, &r, sizeof r, deadline) && r.magic == kReplyMagic && r.format >= -1
              && r.format < 256 && (req.op != opProbe || r.pixelBytes == 0);
    if (healthy && r.status == statusOk && req.op != opProbe) {
        const QImage::Format format = r.hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        // fitsBound has to come first: it rules out negative sizes, which would turn into huge
        // numbers in the unsigned product.
        healthy = fitsBound(r.width, r.height) && r.pixelBytes == uint64_t(r.width) * uint64_t(r.height) * 4;
        if (healthy) {
            QImage img(r.width, r.height, format);
            healthy = !img.isNull();
            const size_t row = size_t(r.width) * 4;
            // Rows without padding are read in one go, otherwise row by row. A failed allocation
            // also lands in the else branch, where the loop condition stops it at once.
            if (healthy && size_t(img.bytesPerLine()) == row) {
                healthy = readExact(c.fd, img.bits(), size_t(r.pixelBytes), deadline);
            } else {
                for (int y = 0; healthy && y < r.height; ++y)
                    healthy = readExact(c.fd, img.scanLine(y), row, deadline);
            }
            if (healthy) {
                if (r.dotsPerMeterX > 0)
                    img.setDotsPerMeterX(r.dotsPerMeterX);
                if (r.dotsPerMeterY > 0)
                    img.setDotsPerMeterY(r.dotsPerMeterY);
                out.image = std::move(img);
            }
        }
    } else if (healthy && r.status != statusOk) {
        // An unknown status, or a refusal that announces pixels, counts as broken: unread bytes
        // would be taken for the start of the next reply if the child were reused.
        healthy = r.status == statusRefused && r.pixelBytes == 0;
    }
    out.answered = healthy;
    if (healthy)
        pool().give(c);
    else
        endChild(c);  // a crash, a timeout or a reply that does not add up: the process goes
    return out;
}

}  // namespace

int probeFreeImageFormat(const QString& path)
{
    Request req;
    req.op = opProbe;
    const Result r = run(path, req);
    return r.answered && r.reply.status == statusOk && r.reply.format >= 0 ? r.reply.format : -1;
}

QImage decodeWithFreeImage(const QString& path, int requiredFormat, bool keepAlpha, int* contentFormat)
{
    Request req;
    req.op = opFreeImage;
    req.requiredFormat = requiredFormat;
    req.keepAlpha = keepAlpha ? 1 : 0;
    Result r = run(path, req);
    // Taken from refusals too, so a caller can learn the format from the reply even when the image
    // is null.
    if (contentFormat)
        *contentFormat = r.answered && r.reply.format >= 0 ? r.reply.format : -1;
    return std::move(r.image);
}

QImage decodeWithDevil(const QString& path, const QString& lowerExtension)
{
    Request req;
    req.op = opDevil;
    // Cut to 15 characters: the array starts zeroed, so its last byte remains the terminating NUL.
    const QByteArray ext = lowerExtension.toLatin1().left(sizeof req.extension - 1);
    std::memcpy(req.extension, ext.constData(), static_cast<size_t>(ext.size()));
    QImage img = run(path, req).image;
    return img;
}

// Values below 100 are raised to 100. run() reads the limit once at its start, so a decode under
// way keeps the old one.
void setWallClockLimitMs(int ms) { g_wallClockMs.store(std::max(100, ms)); }
int wallClockLimitMs() { return g_wallClockMs.load(); }

QString decoderExecutable()
{
    const QString env = qEnvironmentVariable("VT_DECODER");
    // When the variable is set it decides alone: a path that is not executable gives an empty
    // result, and the start fails instead of falling back to another decoder.
    if (!env.isEmpty())
        return QFileInfo(env).isExecutable() ? env : QString();
    char self[4096];
    // readlink adds no terminating NUL, hence the byte kept free for it.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = 0;
        const QString dir = QFileInfo(QFile::decodeName(self)).absolutePath();
        // Next to the program in the build tree; installed, in the libexec folder beside its bin folder.
        for (const QString& candidate : {dir + QStringLiteral("/vt-decoder"),
                                         dir + QStringLiteral("/../") + QStringLiteral(VT_DECODER_LIBEXEC_REL)})
            if (QFileInfo(candidate).isExecutable())
                return QFileInfo(candidate).canonicalFilePath();
    }
    const QString installed = QStringLiteral(VT_DECODER_INSTALL_PATH);
    if (QFileInfo(installed).isExecutable())
        return installed;
    const QString built = QStringLiteral(VT_DECODER_BUILD_PATH);
    return QFileInfo(built).isExecutable() ? built : QString();
}

void shutdownPool() { pool().shutdown(); }

}
