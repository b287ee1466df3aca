// Listing a folder of phone photos (HEIC, 4032 x 3024, each with the 320 x 240 thumbnail phones store
// and a camera's EXIF, written by heif-enc) in the thumbnail view, against heif-thumbnailer run once per
// file (as a desktop's thumbnailer service runs it) and vipsthumbnail (one process for all files), each
// making 55 x 40 thumbnails of the same files. The runs alternate: ours, heif-thumbnailer, vipsthumbnail,
// three times; the best of each is shown. Memory: the peak of the whole process tree (our listing and
// its decoder processes together), sampled every 5 ms, as resident size and as proportional set size
// (shared library pages counted once across the tree); the peers' peak resident size from wait4. Cores
// busy: CPU time (user + system, children included) over wall time.
//
//   bench_heif_listing [work folder] [number of files]       (default: a temporary folder, 300 files)
//   bench_heif_listing --list <folder> <threads>               (one listing; prints seconds, rows)
#include "bench/BenchSupport.h"
#include "bench/ListingRig.h"
#include "platform/listview/ListView.h"
#include "platform/sandbox/DecoderSandbox.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kW = 4032, kH = 3024;
constexpr int kBases = 12;

bool runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void makeFolder(const QString& dir, int count)
{
    QDir().mkpath(dir);
    if (QDir(dir).entryList(QDir::Files).size() == count)
        return;
    std::fprintf(stderr, "writing %d HEIC photos of %d x %d into %s\n", count, kW, kH, qPrintable(dir));
    std::vector<std::thread> jobs;
    for (int b = 0; b < kBases && b < count; ++b)
        jobs.emplace_back([=] {
            const QString jpeg = dir + QString("/base%1.jpg").arg(b);
            bench::makeBlobPhoto(kW, kH, b, 12).save(jpeg, "JPEG", 92);
            bench::addExif(jpeg, false, QStringLiteral("Phone One"));
            // Quality 50: about the size of a phone's HEIC (2 to 3 MB at 12 megapixels).
            runTool("heif-enc", {"-q", "50", "-t", "320", "-o", dir + QString("/base%1.heic").arg(b), jpeg});
            QFile::remove(jpeg);
        });
    for (auto& j : jobs)
        j.join();
    for (int i = 0; i < count; ++i)
        QFile::copy(dir + QString("/base%1.heic").arg(i % kBases),
                    dir + QString("/IMG_%1.heic").arg(i, 4, 10, QChar('0')));
    for (int b = 0; b < kBases && b < count; ++b)
        QFile::remove(dir + QString("/base%1.heic").arg(b));
}

// ---- the process tree's memory

// The figure in kB of the line that starts with key in /proc/<pid>/<file> (0 when there is none).
long procKb(pid_t pid, const char* file, const char* key)
{
    QFile f(QString("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(strlen(key))).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The process and every process below it.
std::vector<pid_t> tree(pid_t root)
{
    std::map<pid_t, pid_t> parent;
    for (const QString& n : QDir("/proc").entryList(QDir::Dirs)) {
        bool ok = false;
        const pid_t pid = pid_t(n.toInt(&ok));
        if (!ok)
            continue;
        QFile f("/proc/" + n + "/stat");
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = f.readAll();
        const QList<QByteArray> rest = s.mid(s.lastIndexOf(')') + 2).split(' ');
        parent[pid] = pid_t(rest.value(1).toInt());
    }
    std::vector<pid_t> out{root};
    for (size_t i = 0; i < out.size(); ++i)
        for (const auto& [pid, ppid] : parent)
            if (ppid == out[i])
                out.push_back(pid);
    return out;
}

struct Run {
    double seconds = 0;
    double cpu = 0;  // user + system, children included
    long peakRssKb = 0, peakPssKb = 0;
    QString out;
};

// Runs a program and waits for it; with sampleTree the peak of its tree's memory is sampled.
Run runChild(const QStringList& argv, bool capture, bool sampleTree)
{
    Run r;
    auto sample = [&](pid_t pid, const std::atomic<bool>& stop) {
        while (!stop.load()) {
            long rss = 0, pss = 0;
            for (pid_t p : tree(pid)) {
                rss += procKb(p, "status", "VmRSS:");
                pss += procKb(p, "smaps_rollup", "Pss:");
            }
            r.peakRssKb = std::max(r.peakRssKb, rss);
            r.peakPssKb = std::max(r.peakPssKb, pss);
            usleep(5000);
        }
    };
    const bench::CapturedRun c = bench::runCaptured(argv, capture, {}, sampleTree ? std::function(sample) : nullptr);
    r.seconds = c.seconds;
    r.cpu = c.cpuSeconds;
    r.out = c.out;
    if (!sampleTree)
        r.peakRssKb = c.peakKb;
    return r;
}

int listOnce(const QString& folder, int threads)
{
    int rows = 0;
    QElapsedTimer t;
    {
        bench::ListingRig rig;
        rig.fb.setDecodeThreads(threads);
        t.start();
        rig.fb.subShowFilesInFolder(folder);
        for (int i = 1; i <= rig.lv.Count(); ++i)
            rows += rig.lv.Item(i)->SubItem(1) == QLatin1String("4032 x 3024");
    }
    const double s = t.nsecsElapsed() / 1e9;
    // The decoders end with the listing, so their CPU time counts in this process's.
    sandbox::shutdownPool();
    std::printf("%.3f %d\n", s, rows);
    return rows > 0 ? 0 : 1;
}

// The fastest run's times, with the highest peaks of all the runs.
void keepBest(Run& best, const Run& r)
{
    const long rss = std::max(best.peakRssKb, r.peakRssKb), pss = std::max(best.peakPssKb, r.peakPssKb);
    if (best.seconds == 0 || r.seconds < best.seconds)
        best = r;
    best.peakRssKb = rss;
    best.peakPssKb = pss;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && QByteArray(argv[1]) == "--list") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return listOnce(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    QCoreApplication app(argc, argv);
    const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QStandardPaths::writableLocation(QStandardPaths::TempLocation) + "/vt-bench-heif";
    const int count = argc > 2 ? QByteArray(argv[2]).toInt() : 300;
    const QString folder = work + QString("/heic-%1").arg(count);
    makeFolder(folder, count);
    bench::readIntoPageCache(folder);
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList files = bench::filesIn(folder);
    const QString out = work + "/thumbs";
    // Our listing writes no thumbnail files: the desktop's cache goes to a folder that is emptied each run.
    const QString cache = work + "/cache";
    qputenv("XDG_CACHE_HOME", cache.toLocal8Bit());

    Run ours, oursOne, thumbnailer, vips;
    QString rows;
    for (int round = 0; round < 3; ++round) {
        QDir(cache).removeRecursively();
        Run r = runChild({self, "--list", folder, "0"}, true, true);
        rows = r.out.section(' ', 1).trimmed();
        keepBest(ours, r);

        QDir(out).removeRecursively();
        QDir().mkpath(out);
        Run peer;
        QElapsedTimer t;
        t.start();
        for (const QString& f : files) {
            const Run one = runChild({"heif-thumbnailer", "-s", "55", f, out + "/" + QFileInfo(f).baseName() + ".png"},
                                     false, false);
            peer.cpu += one.cpu;
            peer.peakRssKb = std::max(peer.peakRssKb, one.peakRssKb);
        }
        peer.seconds = t.nsecsElapsed() / 1e9;
        keepBest(thumbnailer, peer);

        keepBest(vips,
                 runChild(QStringList{"vipsthumbnail", "-s", "55x40", "-o", out + "/%s_v.jpg"} + files, false, false));
    }
    QDir(cache).removeRecursively();
    oursOne = runChild({self, "--list", folder, "-1"}, true, true);
    QDir(cache).removeRecursively();
    const Run oursFour = runChild({self, "--list", folder, "4"}, true, true);

    auto line = [](const char* name, const Run& r) {
        std::printf("%-28s %7.2f s  cpu %7.2f s (%.1f cores)  peak %5ld MB resident", name, r.seconds, r.cpu,
                    r.cpu / r.seconds, r.peakRssKb / 1024);
        if (r.peakPssKb > 0)
            std::printf(", %ld MB proportional", r.peakPssKb / 1024);
        std::printf("\n");
    };
    std::printf("files: %d (%s), rows with their own size: %s\n", count, qPrintable(folder), qPrintable(rows));
    line("ours, worker threads", ours);
    line("ours, four worker threads", oursFour);
    line("ours, one thread", oursOne);
    line("heif-thumbnailer per file", thumbnailer);
    line("vipsthumbnail", vips);
    std::printf("ratio to heif-thumbnailer: time %.3fx (one thread %.3fx), memory %.2fx resident, %.2fx "
                "proportional\n",
                ours.seconds / thumbnailer.seconds, oursOne.seconds / thumbnailer.seconds,
                double(ours.peakRssKb) / thumbnailer.peakRssKb, double(ours.peakPssKb) / thumbnailer.peakRssKb);
    std::printf("ratio to vipsthumbnail: time %.3fx, memory %.2fx resident\n", ours.seconds / vips.seconds,
                double(ours.peakRssKb) / vips.peakRssKb);
    return 0;
}
