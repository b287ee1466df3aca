#pragma once
// The desktop's shared thumbnail cache (the freedesktop Thumbnail Managing Standard), which file
// managers and image viewers fill and read: thumbnails/normal/<MD5 of the file's URI>.png (at most
// 128 px) and thumbnails/large/ (256 px) under the user's cache folder. A thumbnail counts only while
// its Thumb::URI names the file and its Thumb::MTime is the file's modification time; a new one is
// written to a temporary file beside its place and renamed over it, mode 0600, folders 0700.
// Safe to call from worker threads.
#include <QImage>
#include <QSize>
#include <QString>

namespace thumbcache {
constexpr int kNormalSize = 128;
constexpr int kLargeSize = 256;

// $XDG_CACHE_HOME/thumbnails, or ~/.cache/thumbnails.
QString cacheRoot();
// The file's URI as the standard hashes it: file:// and the absolute path, percent-encoded (RFC 3986).
QByteArray fileUri(const QString& path);
// Where the file's normal-size thumbnail lives.
QString normalThumbnailPath(const QString& path);

struct Thumbnail {
    QImage picture;      // null when the cache holds no valid thumbnail
    QSize originalSize;  // Thumb::Image::Width / Height when the writer gave them, else invalid
};
// The file's valid thumbnail, normal size first, then large; nothing for a thumbnail of an older
// version of the file, of another file, or for a file inside the cache itself.
Thumbnail read(const QString& path);
// Stores a thumbnail of the file (scaled down to 128 px when larger) in normal/, with the required keys
// and the file's size, type and picture size. False when it could not be written; never throws.
bool write(const QString& path, const QImage& picture, QSize originalSize);
}
