/*
 * Keeps small PNG pictures of files in the user's freedesktop thumbnail cache, which other
 * programs can share. An entry is found by the MD5 of the file's URI and accepted only if the text
 * keys inside it fit the file as it is now. Reading tries the normal folder, then the large one;
 * writing fills the normal folder through a temporary file that is renamed into place. Files that
 * lie in the cache themselves are refused both ways.
 */
#include "platform/desktop/ThumbnailCache.h"
#include "core/OutsideImageReader.h"
#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>
#include <cstdio>
#include <sys/stat.h>
#include <zlib.h>

namespace thumbcache {
namespace {
// A cache thumbnail is small; anything far larger is not one.
constexpr qint64 kMaxThumbnailBytes = 4 * 1024 * 1024;

QString md5Name(const QString& path)
{
    return QString::fromLatin1(QCryptographicHash::hash(fileUri(path), QCryptographicHash::Md5).toHex())
           + QStringLiteral(".png");
}

// Whole seconds on both writing and reading, so the two texts can be compared directly.
QString mtimeText(const QFileInfo& info) { return QString::number(info.lastModified().toSecsSinceEpoch()); }

bool insideCache(const QString& absolute)
{
    // The closing slash keeps a sibling such as "thumbnails-old" from counting as inside.
    const QString root = QDir::cleanPath(cacheRoot()) + u'/';
    return absolute.startsWith(root);
}

// Inflates a zlib stream of a text chunk, refusing more than `limit` bytes.
QByteArray inflateBounded(const QByteArray& in, qsizetype limit)
{
    // Zeroed fields make zlib use its default memory functions.
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return {};
    QByteArray out;
    char buf[4096];
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    zs.avail_in = uInt(in.size());
    int rc = Z_OK;
    // Each pass yields at most 4096 bytes: 10000 bytes of text take three passes. Input that is
    // cut short makes inflate return an error code, which ends the loop and gives an empty result.
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.append(buf, qsizetype(sizeof buf - zs.avail_out));
        // Tested after each pass, so the output exceeds the limit by less than one buffer before
        // it is dropped.
        if (out.size() > limit) {
            rc = Z_DATA_ERROR;
            break;
        }
    }
    inflateEnd(&zs);
    return rc == Z_STREAM_END ? out : QByteArray();
}

// The text keys of a PNG that come before its pixels (tEXt, zTXt and iTXt chunks), read without
// decoding it; Qt's reader parses keys that hold "::" wrongly.
QHash<QString, QString> pngTextKeys(const QByteArray& png)
{
    QHash<QString, QString> keys;
    if (!png.startsWith("\x89PNG\r\n\x1a\n"))
        return keys;
    qsizetype at = 8;
    // A chunk has 12 bytes besides its data: length, type and checksum, 4 each.
    while (at + 12 <= png.size()) {
        const auto* p = reinterpret_cast<const uchar*>(png.constData() + at);
        // PNG lengths are big-endian: the bytes 0, 0, 1, 2 give 258.
        const quint32 length = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
        const QByteArray type = png.mid(at + 4, 4);
        // Compares with what is left instead of adding to the offset, so a huge length cannot
        // overflow. With 100 bytes in all and a chunk at 40, at most 48 data bytes fit.
        if (length > quint32(png.size() - at - 12) || type == "IDAT" || type == "IEND")
            break;
        const QByteArray data = png.mid(at + 8, qsizetype(length));
        const qsizetype nul = data.indexOf('\0');
        if (nul > 0) {
            const QString key = QString::fromLatin1(data.left(nul));
            if (type == "tEXt") {
                keys.insert(key, QString::fromLatin1(data.mid(nul + 1)));
            } else if (type == "zTXt" && data.size() > nul + 2 && data.at(nul + 1) == 0) {
                // The byte after the key's zero names the method, where 0 is deflate; the stream
                // starts one byte later.
                keys.insert(key, QString::fromLatin1(inflateBounded(data.mid(nul + 2), 64 * 1024)));
            } else if (type == "iTXt" && data.size() > nul + 3) {
                const bool compressed = data.at(nul + 1) != 0;
                // Two bytes, flag and method, follow the key's zero. For a 3-letter key they sit
                // at 4 and 5, so the language tag starts at 6; the translated key comes next, then
                // the text.
                const qsizetype lang = data.indexOf('\0', nul + 3);
                const qsizetype translated = lang < 0 ? -1 : data.indexOf('\0', lang + 1);
                if (translated > 0) {
                    const QByteArray text = data.mid(translated + 1);
                    keys.insert(key, QString::fromUtf8(compressed ? inflateBounded(text, 64 * 1024) : text));
                }
            }
        }
        at += 12 + qsizetype(length);
    }
    return keys;
}

Thumbnail readOne(const QString& thumbPath, const QByteArray& uri, const QFileInfo& file)
{
    QFile f(thumbPath);
    // The size is taken from the file system before opening, so an oversized entry is not loaded
    // into memory.
    if (f.size() > kMaxThumbnailBytes || !f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray png = f.readAll();
    // The keys are checked before the pixels are decoded, so a stale entry costs no decode.
    const QHash<QString, QString> keys = pngTextKeys(png);
    // A missing key reads as an empty text and fails the comparison, so an entry without a URI or
    // time is refused.
    if (keys.value(QStringLiteral("Thumb::URI")).toUtf8() != uri
        || keys.value(QStringLiteral("Thumb::MTime")).trimmed() != mtimeText(file))
        return {};
    const QString size = keys.value(QStringLiteral("Thumb::Size")).trimmed();
    // The size key is optional: its absence is accepted, a different value is not.
    if (!size.isEmpty() && size != QString::number(file.size()))
        return {};
    QBuffer buffer;
    buffer.setData(png);
    OutsideImageReader reader(&buffer, "png");
    const QSize shown = reader.size();
    // Judged from the size the reader reports, before read() decodes the picture.
    if (!shown.isValid() || shown.width() > kLargeSize || shown.height() > kLargeSize)
        return {};
    Thumbnail out;
    out.picture = reader.read();
    if (out.picture.isNull())
        return {};
    bool okW = false, okH = false;
    const int w = keys.value(QStringLiteral("Thumb::Image::Width")).toInt(&okW);
    const int h = keys.value(QStringLiteral("Thumb::Image::Height")).toInt(&okH);
    // Unless both numbers parse and are positive, the original size is left unset.
    if (okW && okH && w > 0 && h > 0)
        out.originalSize = QSize(w, h);
    return out;
}

bool makePrivateFolder(const QString& dir)
{
    if (!QDir().mkpath(dir))
        return false;
    // A folder whose mode cannot be changed still serves if it is writable.
    return ::chmod(QFile::encodeName(dir).constData(), 0700) == 0 || QFileInfo(dir).isWritable();
}
}  // namespace

QString cacheRoot()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    // A relative value is ignored, as the XDG rules ask.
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
    // The large folder is tried when the normal entry is missing, stale or undecodable.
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
    // Shrinks but does not enlarge. The longer side becomes kNormalSize, so a 4000 by 3000 picture
    // gets a height of three quarters of that.
    if (thumb.width() > kNormalSize || thumb.height() > kNormalSize)
        thumb = thumb.scaled(kNormalSize, kNormalSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    // QImage's own text keys: QImageWriter's would split the keys at their "::".
    thumb.setText(QStringLiteral("Thumb::URI"), QString::fromUtf8(fileUri(path)));
    thumb.setText(QStringLiteral("Thumb::MTime"), mtimeText(file));
    thumb.setText(QStringLiteral("Thumb::Size"), QString::number(file.size()));
    thumb.setText(QStringLiteral("Thumb::Mimetype"), QMimeDatabase().mimeTypeForFile(file).name());
    if (originalSize.isValid()) {
        thumb.setText(QStringLiteral("Thumb::Image::Width"), QString::number(originalSize.width()));
        thumb.setText(QStringLiteral("Thumb::Image::Height"), QString::number(originalSize.height()));
    }
    thumb.setText(QStringLiteral("Software"), QStringLiteral("Velmora Tessivo"));
    QImageWriter writer;
    writer.setFormat("png");

    // QTemporaryFile creates its file exclusively with mode 0600 in the target folder.
    QTemporaryFile tmp(dir + QStringLiteral("/.vt-XXXXXX.png"));
    if (!tmp.open())
        return false;
    writer.setDevice(&tmp);
    // Flushed before the rename, so that the final name does not show up with part of the data
    // still buffered.
    if (!writer.write(thumb) || !tmp.flush())
        return false;
    const QString target = dir + u'/' + md5Name(path);
    // Both names lie in one folder, so the rename replaces an older entry in a single step.
    if (std::rename(QFile::encodeName(tmp.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    // Until here an early return lets the destructor delete the temporary file; after the rename
    // there is nothing left for it to remove.
    tmp.setAutoRemove(false);
    return true;
}

}  // namespace thumbcache
