// Feeds arbitrary bytes to LoadPic under each extension it knows (the first byte picks one; the second
// the mode) on every road: Qt's readers, and FreeImage and DevIL in the decoder sandbox. LoadPic may
// give nothing, never crash, hang or leave its temporary file behind.
#include "foundation/imaging/LoadPic.h"
#include "core/TempFolder.h"
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {
const char* const kExtensions[] = {
    // Qt's list and the metafiles
    "tiff", "tif", "gif", "jpeg", "jpg", "jpe", "png", "bmp", "emf", "wmf",
    // DevIL's list
    "psp", "pic", "pix", "pxr", "raw", "dcx", "lif", "wal", "mdl", "oil", "lmp", "sgi", "bw", "rgb", "rgba", "act",
    "pal", "pbm", "pgm", "ppm", "mng", "hdr",
    // FreeImage's other formats
    "psd", "pcx", "pct", "tga", "ico", "xpm", "xbm", "ras", "iff", "dds", "exr", "j2k", "jp2", "jng", "koa", "cut",
    "fax", "g3", "sgi", "webp", "jxr", "pfm", "nothing"};
constexpr size_t kCount = sizeof kExtensions / sizeof kExtensions[0];
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    QImageReader::setAllocationLimit(64);  // keep a hostile header from exhausting the fuzzer's memory
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const QString path =
        QDir::tempPath()
        + QStringLiteral("/vt-fuzz-loadpic-%1.%2").arg(getpid()).arg(QLatin1String(kExtensions[data[0] % kCount]));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(reinterpret_cast<const char*>(data + 2), static_cast<qint64>(size - 2));
    f.close();
    int32_t w = 0, h = 0;
    const QImage pic = LoadPic(path, data[1] % 3, 55, 40, 0xFFFFFF, w, h);
    if (!pic.isNull() && (pic.width() <= 0 || pic.height() <= 0))
        std::abort();
    QFile::remove(path);
    if (QFile::exists(tempfolder::path() + QStringLiteral("/thumb.jpg")))
        std::abort();  // the DevIL road must remove its temporary file
    return 0;
}
