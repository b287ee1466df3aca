// Feeds arbitrary bytes to the image header reader as a file: it must end, never crash, and raise at
// most its own error type.
#include "core/VbError.h"
#include "foundation/imaging/clsImageHeaderInfo.h"
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = QDir::tempPath() + QStringLiteral("/vt-fuzz-header-%1.bin").arg(getpid());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    f.close();
    clsImageHeaderInfo h;
    h.ReadJPEG_TIFF_PNG_Header(path);
    try {
        h.ReadGIF_BMP_Header(path);
    } catch (const VbError&) {
    }
    return 0;
}
