#pragma once
// The decoder processes this process started that are alive (idle ones after a request too), by pid.
#include <QDir>
#include <QFile>
#include <QList>
#include <unistd.h>

namespace sandboxfx {
inline QList<int> decoderChildren()
{
    QList<int> out;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = stat.readAll();
        const qsizetype close = s.lastIndexOf(')');
        const QList<QByteArray> fields = s.mid(close + 2).split(' ');
        if (s.contains("(vt-decoder)") && close >= 0 && fields.value(1).toInt() == getpid() && fields.value(0) != "Z")
            out << pid.toInt();
    }
    return out;
}
}  // namespace sandboxfx
