// Feeds arbitrary bytes to ImgLoadFile under each of its nine extensions (the first byte picks one) and
// decodes the result: the control may refuse the file with its error, never crash or run away.
#include "platform/imagebox/view/ImgView.h"
#include "core/VbError.h"
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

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
    static const char* const exts[] = {"tiff", "tif", "jpeg", "jpg", "psd", "bmp", "pcx", "gif", "png"};
    if (size < 1)
        return 0;
    const QString path =
        QDir::tempPath() + QStringLiteral("/vt-fuzz-load-%1.%2").arg(getpid()).arg(QLatin1String(exts[data[0] % 9]));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(reinterpret_cast<const char*>(data + 1), static_cast<qint64>(size - 1));
    f.close();
    ImgView v;
    try {
        v.ImgPageIndex = 1 + (size > 1 ? data[1] % 3 : 0);
        v.ImgLoadFile(path);
        (void)v.ImgFilePageCount(path);
        (void)v.ImgColorDepth();
        (void)v.ImgPixelColor(1, 1);
    } catch (const VbError&) {
    }
    QFile::remove(path);
    return 0;
}
