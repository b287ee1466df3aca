// The cost of decoding in the sandbox: a listing of a folder of 1,000 small PCX files (64 x 48, as old
// archives and scanners leave them), each probed, decoded and fitted into a 55 x 40 thumbnail as the
// folder list does, through LoadPic (FreeImage in the decoder processes of the pool) against FreeImage
// called in this process on the same files, in the same run. One thread and four threads (the listing's
// workers). The files are read once before the runs, so both read them from the page cache.
//
//   bench_sandbox [work folder] [number of files]      (default: a temporary folder, 1000 files)
#include "foundation/imaging/LoadPic.h"
#include "platform/sandbox/DecoderSandbox.h"
#include <FreeImage.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

// An 8-bit RLE PCX of 64 x 48 with a 256-colour palette, the common form of small PCX files.
QByteArray makePcx(int seed)
{
    const int w = 64, h = 48;
    QByteArray b(128, '\0');
    b[0] = 10;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    auto put16 = [&b](int at, int v) {
        b[at] = char(v & 0xFF);
        b[at + 1] = char(v >> 8);
    };
    put16(8, w - 1);
    put16(10, h - 1);
    put16(12, 72);
    put16(14, 72);
    b[65] = 1;
    put16(66, w);
    put16(68, 1);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const auto v = static_cast<unsigned char>((x / 8 + y / 6 + seed) % 200);
            if (v >= 0xC0)
                b.append(char(0xC1));
            b.append(char(v));
        }
    }
    b.append(char(12));
    for (int i = 0; i < 256; ++i) {
        b.append(char(i));
        b.append(char((i * 7 + seed) & 0xFF));
        b.append(char(255 - i));
    }
    return b;
}

// The same work in this process: content probe, FreeImage load, 32-bit picture, fitted thumbnail.
QImage inProcess(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(name.constData(), 0);
    if (fif == FIF_UNKNOWN)
        return {};
    FIBITMAP* dib = FreeImage_Load(fif, name.constData(), 0);
    if (!dib)
        return {};
    FIBITMAP* c32 = FreeImage_ConvertTo32Bits(dib);
    FreeImage_Unload(dib);
    if (!c32)
        return {};
    const int w = int(FreeImage_GetWidth(c32)), h = int(FreeImage_GetHeight(c32));
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        std::memcpy(img.scanLine(y), FreeImage_GetScanLine(c32, h - 1 - y), size_t(w) * 4);
    FreeImage_Unload(c32);
    return fncResizeStdPicture(img, 1, 55, 40, 0xFFFFFF);
}

QImage sandboxed(const QString& path) { return LoadPic(path, 1, 55, 40, 0xFFFFFF); }

// Seconds for one pass over the files on the given number of threads; failures counted.
double pass(const std::vector<QString>& files, int threads, const std::function<QImage(const QString&)>& decode,
            int& failures)
{
    std::atomic<size_t> next{0};
    std::atomic<int> bad{0};
    QElapsedTimer t;
    t.start();
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i)
        pool.emplace_back([&] {
            for (size_t k; (k = next++) < files.size();)
                if (decode(files[k]).isNull())
                    ++bad;
        });
    for (auto& th : pool)
        th.join();
    failures = bad.load();
    return double(t.nsecsElapsed()) / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    imaging::applyImageAllocationLimit();
    QTemporaryDir temp;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    const int count = argc > 2 ? std::atoi(argv[2]) : 1000;
    QDir().mkpath(dir);
    std::vector<QString> files;
    for (int i = 0; i < count; ++i) {
        const QString p = dir + QStringLiteral("/f%1.pcx").arg(i, 4, 10, QLatin1Char('0'));
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(makePcx(i));
        files.push_back(p);
    }
    FreeImage_Initialise(FALSE);
    int failures = 0;
    pass(files, 1, inProcess, failures);  // the page cache and FreeImage's tables warm
    std::printf("bench_sandbox: %d PCX files of 64 x 48, thumbnails 55 x 40, decoder %s\n", count,
                qPrintable(sandbox::decoderExecutable()));
    // The first sandboxed decode starts a decoder process: shown apart.
    QElapsedTimer first;
    first.start();
    sandboxed(files[0]);
    std::printf("  first sandboxed file (starts a decoder process): %.2f ms\n", double(first.nsecsElapsed()) / 1e6);
    for (int threads : {1, 4}) {
        int f1 = 0, f2 = 0;
        const double in = pass(files, threads, inProcess, f1);
        const double sb = pass(files, threads, sandboxed, f2);
        std::printf("  %d thread%s: in-process %.3f s (%.1f us/file), sandboxed %.3f s (%.1f us/file), "
                    "+%.1f us/file, ratio %.2f; failures %d / %d\n",
                    threads, threads == 1 ? " " : "s", in, in * 1e6 / count, sb, sb * 1e6 / count,
                    (sb - in) * 1e6 / count, sb / in, f1, f2);
    }
    FreeImage_DeInitialise();
    return 0;
}
