/*
 * Sorts photo files by extension alone, without opening them: a path is cut to its last suffix and
 * lower-cased, so "a.b.CR2" becomes cr2, misses the HEIF list and is found in the RAW list.
 */
#include "platform/sandbox/CameraFormats.h"
#include <QFileInfo>

namespace cameraformats {

const QStringList& heifExtensions()
{
    static const QStringList l{"heic", "heif", "hif", "avif"};
    return l;
}

const QStringList& rawExtensions()
{
    static const QStringList l{"dng", "cr2", "cr3", "nef", "arw", "orf", "rw2", "raf", "pef"};
    return l;
}

Road roadOf(const QString& lowerExt)
{
    if (heifExtensions().contains(lowerExt))
        return Road::heif;
    if (rawExtensions().contains(lowerExt))
        return Road::raw;
    return Road::none;
}

bool isCameraExtension(const QString& lowerExt) { return roadOf(lowerExt) != Road::none; }

Road roadOfFile(const QString& path) { return roadOf(QFileInfo(path).suffix().toLower()); }

}
