// The ".xiff" side-file load: any bytes written as a side file and laid onto an image by the loader, as
// the program does when it opens a picture that has one. Errors end the load; nothing may crash.
#include "metadata/xiff/modMetadataXiff.h"
#include "platform/imagebox/metadata/ImgMetadata.h"
#include "core/ErrorTrap.h"
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace {
struct Box : ImgMetadata {};
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    setGlobalErrorHandlerHook([](const QString&, int32_t, int32_t, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = QDir::tempPath() + QStringLiteral("/vt-fuzz-%1.xiff").arg(getpid());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    f.close();
    Box box;
    subLoadEXIFFile(path, box);
    (void)box.ImgExifValueByName(QStringLiteral("Make"));
    QFile::remove(path);
    return 0;
}
