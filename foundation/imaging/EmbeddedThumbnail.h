#pragma once
// Thumbnails of JPEG photos: the embedded EXIF preview where it can stand in for a scaled decode, and the
// bound on big progressive decodes running at once. (Orientation: platform/imagebox/state/ExifOrientation.h.)
#include <QImage>
#include <QSize>
#include <QString>

namespace thumbnails {
// The JPEG's embedded EXIF thumbnail, decoded, when it is at least `drawn` (in the file's stored
// orientation) and has the proportions of `imageSize` within 1%; null otherwise (no preview, one that
// does not decode, a stale or letterboxed one, or one too small).
QImage embeddedPreview(const QString& path, QSize imageSize, QSize drawn);
// True when the embedded preview may be used: at least drawn, proportions within 1% of the image's.
bool previewFits(QSize preview, QSize imageSize, QSize drawn);
// True when the JPEG is progressive (its first frame header is SOF2, 6, 10 or 14).
bool isProgressiveJpeg(const QString& path);

// Bytes held while a progressive JPEG of that size decodes: libjpeg keeps every coefficient of the image
// whatever the output scale.
qint64 progressiveDecodeBytes(QSize imageSize, int components);
// Holds `bytes` of the shared decode budget for its lifetime: it waits while other decodes hold so
// much that this one would pass the budget, except that one decode always runs.
class DecodeBudget {
public:
    explicit DecodeBudget(qint64 bytes);
    ~DecodeBudget();
    DecodeBudget(const DecodeBudget&) = delete;
    DecodeBudget& operator=(const DecodeBudget&) = delete;
    // The budget (512 MB at first) and the most ever held at once.
    static void setLimit(qint64 bytes);
    static qint64 highWater();
    static void resetHighWater();

private:
    qint64 m_bytes;
};
}
