/*
 * Gives the test process its own folder tree and small helpers for files and pictures. isolate()
 * points HOME, the XDG variables and TMPDIR into that tree, and has to run before anything reads
 * them. freshDir() hands out folders under the same root, which is deleted with its contents when
 * the program exits.
 */
#include "tests/support/TestEnv.h"
#include "core/TempFolder.h"
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdlib>

namespace testenv {
namespace {
QTemporaryDir& root()
{
    // Created at the first call and destroyed with the other statics, so one root serves the whole
    // process.
    static QTemporaryDir d(QDir::tempPath() + QStringLiteral("/vt-test-XXXXXX"));
    return d;
}
}

void isolate()
{
    const QString r = root().path();
    for (const char* sub : {"home", "config", "runtime", "tmp", "data", "cache", "state"})
        QDir().mkpath(r + QLatin1Char('/') + QLatin1String(sub));
    // The XDG rules want the runtime folder open to its owner alone, hence mode 0700.
    QFile::setPermissions(r + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("HOME", qPrintable(r + QStringLiteral("/home")), 1);
    setenv("XDG_CONFIG_HOME", qPrintable(r + QStringLiteral("/config")), 1);
    setenv("XDG_RUNTIME_DIR", qPrintable(r + QStringLiteral("/runtime")), 1);
    setenv("XDG_DATA_HOME", qPrintable(r + QStringLiteral("/data")), 1);
    setenv("XDG_CACHE_HOME", qPrintable(r + QStringLiteral("/cache")), 1);
    setenv("XDG_STATE_HOME", qPrintable(r + QStringLiteral("/state")), 1);
    setenv("TMPDIR", qPrintable(r + QStringLiteral("/tmp")), 1);
    tempfolder::setBaseForTesting(r + QStringLiteral("/tmp"));
}

QString freshDir(const QString& name)
{
    // Eight hex digits of a new UUID keep two calls with the same name apart.
    const QString p = root().path() + QStringLiteral("/work/") + name + QLatin1Char('-')
                      + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QDir().mkpath(p);
    return p;
}

QString sourceDir()
{
    const char* s = std::getenv("VT_SOURCE_DIR");
    return s ? QString::fromLocal8Bit(s) : QString();
}

void writeTestPicture(const QString& path, int w, int h, QColor colour, const char* format)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    QPainter p(&img);
    p.setBrush(Qt::yellow);
    p.drawEllipse(QRect(w / 4, h / 4, w / 2, h / 2));
    // The painter must let go of the image before it is saved.
    p.end();
    img.save(path, format, 90);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int threadsOfProcess()
{
    // Linux keeps one folder per thread here, named by thread id, so counting folders counts
    // threads.
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

QString artifactsDir()
{
    const QString d = qEnvironmentVariable("VT_BINARY_DIR") + QStringLiteral("/artifacts");
    QDir().mkpath(d);
    return d;
}

}
