#include "platform/desktop/ThumbnailCache.h"
#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>
#include <cstdio>
#include <sys/stat.h>

namespace thumbcache {
namespace {
// A cache thumbnail is small; anything far larger is not one.
constexpr qint64 kMaxThumbnailBytes = 4 * 1024 * 1024;

QString md5Name(const QString& path)
{
    return QString::fromLatin1(QCryptographicHash::hash(fileUri(path), QCryptographicHash::Md5).toHex())
           + QStringLiteral(".png");
}

QString mtimeText(const QFileInfo& info) { return QString::number(info.lastModified().toSecsSinceEpoch()); }

bool insideCache(const QString& absolute)
{
    const QString root = QDir::cleanPath(cacheRoot()) + u'/';
    return absolute.startsWith(root);
}

Thumbnail readOne(const QString& thumbPath, const QByteArray& uri, const QFileInfo& file)
{
    const QFileInfo t(thumbPath);
    if (!t.isFile() || t.size() > kMaxThumbnailBytes)
        return {};
    QImageReader reader(thumbPath, "png");
    reader.setDecideFormatFromContent(false);
    const QSize shown = reader.size();
    if (!shown.isValid() || shown.width() > kLargeSize || shown.height() > kLargeSize)
        return {};
    // The keys usually sit in text chunks ahead of the pixels, so a stale entry costs no decode; a
    // writer that put them after the pixels is read whole first.
    QImage picture;
    auto key = [&](const char* name) {
        const QString k = QString::fromLatin1(name);
        return picture.isNull() ? reader.text(k) : picture.text(k);
    };
    if (reader.text(QStringLiteral("Thumb::URI")).isEmpty()) {
        picture = reader.read();
        if (picture.isNull())
            return {};
    }
    if (key("Thumb::URI").toUtf8() != uri || key("Thumb::MTime").trimmed() != mtimeText(file))
        return {};
    const QString size = key("Thumb::Size").trimmed();
    if (!size.isEmpty() && size != QString::number(file.size()))
        return {};
    Thumbnail out;
    bool okW = false, okH = false;
    const int w = key("Thumb::Image::Width").toInt(&okW);
    const int h = key("Thumb::Image::Height").toInt(&okH);
    if (okW && okH && w > 0 && h > 0)
        out.originalSize = QSize(w, h);
    out.picture = picture.isNull() ? reader.read() : picture;
    if (out.picture.isNull())
        return {};
    return out;
}

bool makePrivateFolder(const QString& dir)
{
    if (!QDir().mkpath(dir))
        return false;
    return ::chmod(QFile::encodeName(dir).constData(), 0700) == 0 || QFileInfo(dir).isWritable();
}
}  // namespace

QString cacheRoot()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/thumbnails");
}

QByteArray fileUri(const QString& path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded(QUrl::FullyEncoded);
}

QString normalThumbnailPath(const QString& path) { return cacheRoot() + QStringLiteral("/normal/") + md5Name(path); }

Thumbnail read(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile() || insideCache(file.absoluteFilePath()))
        return {};
    const QByteArray uri = fileUri(path);
    const QString name = md5Name(path);
    Thumbnail t = readOne(cacheRoot() + QStringLiteral("/normal/") + name, uri, file);
    if (t.picture.isNull())
        t = readOne(cacheRoot() + QStringLiteral("/large/") + name, uri, file);
    return t;
}

bool write(const QString& path, const QImage& picture, QSize originalSize)
{
    const QFileInfo file(path);
    if (picture.isNull() || !file.isFile() || insideCache(file.absoluteFilePath()))
        return false;
    const QString dir = cacheRoot() + QStringLiteral("/normal");
    if (!makePrivateFolder(cacheRoot()) || !makePrivateFolder(dir))
        return false;
    QImage thumb = picture;
    if (thumb.width() > kNormalSize || thumb.height() > kNormalSize)
        thumb = thumb.scaled(kNormalSize, kNormalSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    QImageWriter writer;
    writer.setFormat("png");
    writer.setText(QStringLiteral("Thumb::URI"), QString::fromUtf8(fileUri(path)));
    writer.setText(QStringLiteral("Thumb::MTime"), mtimeText(file));
    writer.setText(QStringLiteral("Thumb::Size"), QString::number(file.size()));
    writer.setText(QStringLiteral("Thumb::Mimetype"), QMimeDatabase().mimeTypeForFile(file).name());
    if (originalSize.isValid()) {
        writer.setText(QStringLiteral("Thumb::Image::Width"), QString::number(originalSize.width()));
        writer.setText(QStringLiteral("Thumb::Image::Height"), QString::number(originalSize.height()));
    }
    writer.setText(QStringLiteral("Software"), QStringLiteral("Velmora Tessivo"));

    // QTemporaryFile creates its file exclusively with mode 0600 in the target folder.
    QTemporaryFile tmp(dir + QStringLiteral("/.vt-XXXXXX.png"));
    if (!tmp.open())
        return false;
    writer.setDevice(&tmp);
    if (!writer.write(thumb) || !tmp.flush())
        return false;
    const QString target = dir + u'/' + md5Name(path);
    if (std::rename(QFile::encodeName(tmp.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    tmp.setAutoRemove(false);
    return true;
}

}  // namespace thumbcache
