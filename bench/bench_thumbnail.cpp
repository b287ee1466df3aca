// Thumbnail of a 6000 x 4000 JPEG at the basket size (55 x 40): our LoadPic against vipsthumbnail on the
// same file; peak memory (maximum resident size of a process doing only that) and wall time of each.
//   bench_thumbnail [photo.jpg] [runs]
#include "foundation/imaging/LoadPic.h"
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Result of one child process. The peak is in kilobytes, the unit Linux uses for ru_maxrss, and ok
// is true only for a normal exit with status 0.
struct Run {
    double seconds = 0;
    long peakKb = 0;
    bool ok = false;
};

// Runs a program as a child process and measures it there, so nothing of the parent counts.
Run runChild(const QList<QByteArray>& args)
{
    // The pointers borrow the bytes held by args, so args must stay alive until the exec. The
    // const_cast only satisfies the signature of execvp.
    std::vector<char*> argv;
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    // execvp finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv.data());
        // Reached only when the exec failed. _exit skips the exit handlers and stdio buffers
        // copied from the parent, and the 127 makes ok false.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, so an earlier, larger child can't raise the peak.
    wait4(pid, &status, 0, &usage);
    Run r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peakKb = usage.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

// Draws the test photo once and reuses the file in later runs, so a change to the drawing shows
// only after the old file is deleted.
QString makePhoto()
{
    const QString path = QDir::tempPath() + "/bench_thumbnail_6000x4000.jpg";
    if (QFile::exists(path))
        return path;
    QImage img(6000, 4000, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 6000, 4000);
    g.setColorAt(0, Qt::darkBlue);
    g.setColorAt(0.5, Qt::yellow);
    g.setColorAt(1, Qt::darkRed);
    p.fillRect(img.rect(), g);
    // The multipliers scatter the squares the same way each time: i = 1 lands at (2019, 3329). The
    // moduli keep each 100 px square inside the picture.
    for (int i = 0; i < 400; ++i)
        p.fillRect((i * 7919) % 5900, (i * 104729) % 3900, 100, 100, QColor::fromHsv(i % 360, 200, 200));
    p.end();
    QImageWriter w(path, "jpeg");
    w.setQuality(90);
    w.write(img);
    return path;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--thumbnail") == 0) {
        // The measured child: only the thumbnail load.
        QCoreApplication app(argc, argv);
        imaging::applyImageAllocationLimit();
        int32_t w = 0, h = 0;
        const QImage t = LoadPic(QString::fromLocal8Bit(argv[2]), 2, 55, 40, 0xFFFFFF, w, h);
        // The exit status carries the check back to the parent: a photo given on the command line
        // must also be 6000 x 4000, or the benchmark stops.
        return t.size() == QSize(55, 40) && w == 6000 && h == 4000 ? 0 : 1;
    }
    QCoreApplication app(argc, argv);
    const QString photo = argc > 1 && *argv[1] ? QString::fromLocal8Bit(argv[1]) : makePhoto();
    // atoi gives 0 for text that is no number, so at least one run is forced.
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    const QByteArray photoBytes = QFile::encodeName(photo);
    const QByteArray out = QFile::encodeName(QDir::tempPath() + "/bench_thumbnail_vips.jpg");
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());

    Run ours, vips;
    // Start above any real time so that the first run replaces it.
    ours.seconds = vips.seconds = 1e9;
    for (int i = 0; i < runs; ++i) {
        const Run a = runChild({self, "--thumbnail", photoBytes});
        const Run b = runChild({"vipsthumbnail", photoBytes, "--size", "55x40", "-o", out});
        if (!a.ok || !b.ok) {
            std::fprintf(stderr, "a run failed (ours %d, vipsthumbnail %d)\n", a.ok, b.ok);
            return 1;
        }
        // Other load on the machine only adds time, so the minimum is kept, while memory is
        // reported at its worst.
        ours.seconds = std::min(ours.seconds, a.seconds);
        vips.seconds = std::min(vips.seconds, b.seconds);
        ours.peakKb = std::max(ours.peakKb, a.peakKb);
        vips.peakKb = std::max(vips.peakKb, b.peakKb);
    }
    std::printf("thumbnail 55x40 of %s (best time of %d runs, highest peak)\n", photoBytes.constData(), runs);
    std::printf("%-14s %10s %12s\n", "", "time s", "peak MB");
    std::printf("%-14s %10.3f %12.1f\n", "LoadPic", ours.seconds, ours.peakKb / 1024.0);
    std::printf("%-14s %10.3f %12.1f\n", "vipsthumbnail", vips.seconds, vips.peakKb / 1024.0);
    std::printf("ratio ours/vips: time %.2f, peak memory %.2f\n", ours.seconds / vips.seconds,
                double(ours.peakKb) / vips.peakKb);
    std::printf("(a full decode would need %.1f MB for the pixels alone)\n", 6000.0 * 4000 * 4 / (1024 * 1024));
    return 0;
}
