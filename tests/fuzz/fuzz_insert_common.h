#pragma once
// What the inserter targets share: the hostile document written to a file of its own, its bytes kept for
// the check that a refused insertion leaves it byte-identical, and the page to insert.
#include "platform/imagebox/documents/PageRaster.h"
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <QGuiApplication>

namespace fuzzinsert {

// The application both targets run in: offscreen, its messages silenced.
inline void startQuietApplication(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

inline QString writeDocument(const char* ext, const uint8_t* data, size_t size)
{
    const QString path =
        QDir::tempPath() + QStringLiteral("/vt-fuzz-insert-%1.%2").arg(getpid()).arg(QLatin1String(ext));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    return path;
}

inline QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A 3 x 2 grey page, small and easy to tell from any page of the document.
inline PageRaster page()
{
    PageRaster r;
    r.allocate(PageRaster::Gray, 3, 2, 8);
    for (int i = 0; i < r.data.size(); ++i)
        r.data[i] = static_cast<char>(40 * i);
    return r;
}

// A broken promise: reported on stderr and ended as a crash, so the driver keeps the input.
[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "insertion check failed: %s\n", what);
    std::abort();
}

// How much is checked after an insertion (VT_FUZZ_STRICT_INSERT, default 1):
//   0  no crash, and the document either byte-identical (refused) or still readable;
//   1  also: page count plus one, the new page at its place, old pages unchanged, and a document the
//      library could not read before is refused;
//   2  also: every refusal is a VbError (no library exception leaves the inserter).
inline int strictness()
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue("VT_FUZZ_STRICT_INSERT", &ok);
    return ok ? v : 1;
}
inline bool strict() { return strictness() >= 1; }
inline bool vbErrorsOnly() { return strictness() >= 2; }

}
