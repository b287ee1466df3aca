#pragma once
// What the benchmark programs share: a child process timed by wall clock with its peak resident memory
// (from wait4), and camera-like JPEGs made on the spot.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <utility>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench {
struct Run {
    double seconds = 0;
    double cpuSeconds = 0;  // user and system time of the child and the processes it waited for
    long peakMb = 0;
    int exitCode = -1;
    double coresBusy() const { return seconds > 0 ? cpuSeconds / seconds : 0; }
};

// One line of a benchmark's report: what ran, its wall time, cores busy (CPU time over wall time) and peak
// memory, the name padded to width.
inline void printRun(const QString& what, const Run& r, int width)
{
    printf("  %-*s %8.2f s %5.1f cores %7ld MB%s\n", width, qPrintable(what), r.seconds, r.coresBusy(), r.peakMb,
           r.exitCode == 0 ? "" : "  (FAILED)");
    fflush(stdout);
}

// The load average of the last minute, as uptime shows it.
inline double loadAverage()
{
    double l[1] = {0};
    return getloadavg(l, 1) == 1 ? l[0] : -1;
}

// The run of runs with the least wall time (the first of equals); runs must not be empty.
inline Run fastest(const std::vector<Run>& runs)
{
    return *std::min_element(runs.begin(), runs.end(),
                             [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
}

// Runs each side `rounds` times, alternating (a b a b ...), and keeps each side's fastest run; the rounds
// are printed as they come.
inline std::vector<Run> alternate(int rounds, const std::vector<std::pair<QString, std::function<Run()>>>& sides,
                                  int width)
{
    std::vector<Run> best(sides.size());
    for (int r = 0; r < rounds; ++r)
        for (size_t i = 0; i < sides.size(); ++i) {
            const Run run = sides[i].second();
            printRun(QStringLiteral("%1, round %2").arg(sides[i].first).arg(r + 1), run, width);
            if (r == 0 || (run.exitCode == 0 && run.seconds < best[i].seconds) || best[i].exitCode != 0)
                best[i] = run;
        }
    return best;
}

// The list files that hand a child process its input files, one path a line.
inline QStringList readList(const QString& listFile)
{
    QFile f(listFile);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

inline void writeList(const QString& path, const QStringList& files)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(files.join(QLatin1Char('\n')).toUtf8());
}

// argv as execvp takes it: pointers into store (which must outlive them), ending in a null pointer.
inline std::vector<char*> execArgs(const QStringList& argv, std::vector<QByteArray>& store)
{
    for (const QString& a : argv)
        store.push_back(a.toLocal8Bit());
    std::vector<char*> args;
    for (QByteArray& a : store)
        args.push_back(a.data());
    args.push_back(nullptr);
    return args;
}

// An ended child's CPU time, peak memory and exit code (-1 when it did not exit normally), from wait4.
inline void takeUsage(Run& r, const struct rusage& ru, int status)
{
    r.cpuSeconds = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    r.peakMb = ru.ru_maxrss / 1024;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs argv (argv[0] found on PATH) and waits for it; with quiet, its output is discarded. With a time
// limit (seconds), a child still running then is killed and its run reports exit code -2.
inline Run measure(const QStringList& argv, bool quiet = true, int limitSeconds = 0)
{
    fflush(stdout);
    QElapsedTimer t;
    t.start();
    const pid_t pid = fork();
    if (pid == 0) {
        if (quiet) {
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
        }
        std::vector<QByteArray> store;
        std::vector<char*> args = execArgs(argv, store);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    struct rusage ru {};
    bool killed = false;
    if (limitSeconds > 0) {
        while (wait4(pid, &status, WNOHANG, &ru) == 0) {
            if (t.elapsed() > qint64(limitSeconds) * 1000) {
                kill(pid, SIGKILL);
                killed = true;
                wait4(pid, &status, 0, &ru);
                break;
            }
            usleep(1000);
        }
    } else {
        wait4(pid, &status, 0, &ru);
    }
    Run r;
    r.seconds = t.nsecsElapsed() / 1e9;
    takeUsage(r, ru, status);
    if (killed)
        r.exitCode = -2;
    return r;
}

// A child run with its standard output.
struct CapturedRun : Run {
    long peakKb = 0;  // the child's own peak resident size (ru_maxrss)
    QString out;
};

// Runs argv (found on PATH) and waits for it. With capture, its standard output is read into out, else
// discarded; its standard error is discarded. env: variables set in the child only. whileRunning(pid), when
// given, runs on a thread of its own until the child has ended (a memory sampler: it should return soon
// after stop becomes true).
inline CapturedRun runCaptured(const QStringList& argv, bool capture,
                               const std::vector<std::pair<QByteArray, QByteArray>>& env = {},
                               const std::function<void(pid_t pid, const std::atomic<bool>& stop)>& whileRunning = {})
{
    int pipefd[2] = {-1, -1};
    if (capture && pipe(pipefd) != 0)
        capture = false;
    std::vector<QByteArray> store;
    std::vector<char*> cargs = execArgs(argv, store);
    fflush(stdout);
    QElapsedTimer t;
    t.start();
    const pid_t pid = fork();
    if (pid == 0) {
        for (const auto& [name, value] : env)
            setenv(name.constData(), value.constData(), 1);
        const int devnull = ::open("/dev/null", O_WRONLY);
        if (capture) {
            dup2(pipefd[1], 1);
            close(pipefd[0]);
        } else {
            dup2(devnull, 1);
        }
        dup2(devnull, 2);
        execvp(cargs[0], cargs.data());
        _exit(127);
    }
    std::atomic<bool> stop{false};
    std::thread watcher;
    if (whileRunning)
        watcher = std::thread([&] { whileRunning(pid, stop); });
    CapturedRun r;
    if (capture) {
        close(pipefd[1]);
        char buf[4096];
        ssize_t n;
        while ((n = read(pipefd[0], buf, sizeof buf)) > 0)
            r.out += QString::fromLocal8Bit(buf, int(n));
        close(pipefd[0]);
    }
    int status = 0;
    struct rusage ru {};
    wait4(pid, &status, 0, &ru);
    r.seconds = t.nsecsElapsed() / 1e9;
    stop = true;
    if (watcher.joinable())
        watcher.join();
    takeUsage(r, ru, status);
    r.peakKb = ru.ru_maxrss;
    return r;
}

// A fine grain of +/- grain/2 per channel, drawn from rng, over a 32-bit picture.
inline void addGrain(QImage& img, QRandomGenerator& rng, int grain)
{
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int n = int(rng.bounded(grain)) - grain / 2;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) + n, 255));
        }
    }
}

// A photo-like picture: a diagonal gradient, 400 translucent blobs and a fine grain of +/- grain/2 per
// channel (so that JPEG or HEIC files of it weigh what a camera's or phone's photos weigh).
inline QImage makeBlobPhoto(int w, int h, int seed, int grain)
{
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(quint32(seed + 1));
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor::fromHsv(seed * 29 % 360, 120, 230));
    g.setColorAt(1, QColor::fromHsv(seed * 53 % 360, 200, 60));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 400; ++i) {
        p.setBrush(QColor::fromRgb(int(rng.bounded(256)), int(rng.bounded(256)), int(rng.bounded(256)), 140));
        p.drawEllipse(QPoint(int(rng.bounded(w)), int(rng.bounded(h))), 20 + int(rng.bounded(300)),
                      20 + int(rng.bounded(300)));
    }
    p.end();
    addGrain(img, rng, grain);
    return img;
}

// The full paths of dir's files, by name.
inline QStringList filesIn(const QString& dir)
{
    QStringList files;
    for (const QString& n : QDir(dir).entryList(QDir::Files, QDir::Name))
        files << dir + QLatin1Char('/') + n;
    return files;
}

// Reads every file of dir once, so that the runs that follow find them in the page cache.
inline void readIntoPageCache(const QString& dir)
{
    for (const QString& n : QDir(dir).entryList(QDir::Files)) {
        QFile f(dir + QLatin1Char('/') + n);
        if (f.open(QIODevice::ReadOnly))
            while (!f.read(1 << 20).isEmpty()) {
            }
    }
}

// Smooth gradients with noise at 300 dpi, so the JPEG compresses like a photograph (1-2 MB at 3000x2000).
inline void makeCameraJpeg(const QString& path, int w, int h, int seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator rng{quint32(seed)};
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = int(rng.bounded(40));
            row[x] = qRgb((x * 255 / w + n) & 255, (y * 255 / h + n) & 255, ((x + y + seed * 40) / 20 + n) & 255);
        }
    }
    img.setDotsPerMeterX(11811);
    img.setDotsPerMeterY(11811);
    img.save(path, "JPEG", 90);
}

// A camera's EXIF block (make, model, date) written into the JPEG at path by exiftool; with thumb, also
// the embedded 160 x 120 preview of the picture.
inline void addExif(const QString& path, bool thumb, const QString& model = QStringLiteral("Bench One"))
{
    QStringList args{QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-Make=Korvane"),
                     QStringLiteral("-Model=") + model, QStringLiteral("-DateTimeOriginal=2026:01:02 03:04:05")};
    const QString preview = path + QStringLiteral(".thumb.jpg");
    if (thumb) {
        QImage(path).scaled(160, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(preview, "JPEG", 80);
        args << QStringLiteral("-ThumbnailImage<=") + preview;
    }
    args << path;
    QProcess p;
    p.start(QStringLiteral("exiftool"), args);
    p.waitForFinished(60000);
    if (thumb)
        QFile::remove(preview);
}

// A camera-like photo: makeCameraJpeg's picture (written again progressive when asked), then addExif's
// block with the embedded thumbnail.
inline void makeCameraPhoto(const QString& path, int w, int h, int seed, bool progressive)
{
    makeCameraJpeg(path, w, h, seed);
    if (progressive) {
        QImage img(path);
        QImageWriter wr(path, "jpeg");
        wr.setQuality(90);
        wr.setProgressiveScanWrite(true);
        wr.write(img);
    }
    addExif(path, true);
}

// Every file's bytes copied, in order, into one new file out, then one fsync; false when a file cannot be
// read or a write falls short.
inline bool copyDurably(const QStringList& files, const QString& out)
{
    QFile o(out);
    if (!o.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray buf(1 << 20, Qt::Uninitialized);
    for (const QString& file : files) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        qint64 n;
        while ((n = in.read(buf.data(), buf.size())) > 0)
            if (o.write(buf.constData(), n) != n)
                return false;
    }
    o.flush();
    ::fsync(o.handle());
    return true;
}

// Six seed photos in `dir` ("seed0.jpg" ...): each of the three sizes baseline, then progressive.
inline QStringList makeCameraSeeds(const QString& dir, const std::array<QSize, 3>& sizes)
{
    QStringList seeds;
    for (int i = 0; i < 6; ++i) {
        const QString p = dir + QStringLiteral("/seed%1.jpg").arg(i);
        makeCameraPhoto(p, sizes[size_t(i / 2)].width(), sizes[size_t(i / 2)].height(), i, i % 2 == 1);
        seeds << p;
    }
    return seeds;
}

// The driver's options "--pages N" and "--work folder"; the work folder is emptied and made anew.
struct Options {
    int pages = 300;
    QString work;
};
inline Options parseOptions(const QStringList& args, const QString& defaultWorkName)
{
    Options o;
    o.work = QDir::tempPath() + QLatin1Char('/') + defaultWorkName;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == u"--pages")
            o.pages = args.value(++i).toInt();
        else if (args[i] == u"--work")
            o.work = args.value(++i);
    }
    QDir(o.work).removeRecursively();
    QDir().mkpath(o.work);
    // The children's private temporary folder (document spools) is the run's own: a program or test of
    // another checkout that holds the user's instance lock sweeps the usual one, spools in use included.
    QDir().mkpath(o.work + QStringLiteral("/tmp"));
    qputenv("TMPDIR", QFile::encodeName(o.work + QStringLiteral("/tmp")));
    return o;
}
}
