#pragma once
// The body of fuzz_heif and fuzz_raw: arbitrary bytes as a phone or camera photo (the first byte picks
// the extension, the second what is asked), read through the decoder process as the program reads it:
// the whole picture, a thumbnail for a box, the size, or the EXIF, which the program then lists. Nothing
// may crash or hang, and what comes back must be what the program relies on.
#include "platform/imagebox/control/ImageCore.h"
#include "platform/sandbox/DecoderSandbox.h"
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace fuzzcamera {

inline void initialise(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    QImageReader::setAllocationLimit(256);  // the decoder's bound follows; keeps hostile sizes small
    sandbox::setWallClockLimitMs(10000);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

inline bool within(QSize s)
{
    return s.width() > 0 && s.height() > 0 && s.width() <= (1 << 20) && s.height() <= (1 << 20);
}

inline int run(const uint8_t* data, size_t size, const char* const* extensions, size_t count)
{
    if (size < 2)
        return 0;
    const QString path =
        QDir::tempPath()
        + QStringLiteral("/vt-fuzz-camera-%1.%2").arg(getpid()).arg(QLatin1String(extensions[data[0] % count]));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(reinterpret_cast<const char*>(data + 2), static_cast<qint64>(size - 2));
    f.close();
    switch (data[1] % 4) {
    case 0: {
        const sandbox::CameraPicture p = sandbox::decodeCameraPicture(path);
        if (!p.image.isNull() && (p.embedded || !within(p.image.size()) || !within(p.fullSize)))
            std::abort();
        break;
    }
    case 1: {
        const QSize box(1 + data[1] / 4 % 64 * 4, 1 + data[1] / 4 % 48 * 4);
        const sandbox::CameraPicture p = sandbox::decodeCameraPicture(path, box);
        if (!p.image.isNull() && (!within(p.image.size()) || !within(p.fullSize)))
            std::abort();
        break;
    }
    case 2: {
        const QSize s = sandbox::cameraPictureSize(path);
        if (s.isValid() && !within(s))
            std::abort();
        break;
    }
    default: {
        const sandbox::CameraMetadata md = sandbox::readCameraMetadata(path);
        if (!md.read && (!md.exif.isEmpty() || !md.xmp.isEmpty()))
            std::abort();
        // What the metadata panel does with the block: every listed tag, read and described.
        ImageCore box;
        box.metadata.exif = md.exif;
        box.metadata.xmp = md.xmp;
        const int n = box.ImgExifCount();
        for (int i = 0; i < n; ++i) {
            (void)box.ImgExifTagName(i);
            (void)box.ImgExifValue(i);
        }
        break;
    }
    }
    QFile::remove(path);
    return 0;
}

}
