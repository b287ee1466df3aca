#pragma once
// Shared by the metadata tests: a control made of the metadata family alone, fixture files written by
// Qt, ImageMagick and exiftool, and independent readers (exiftool, libtiff) to check what was written.
#include "platform/imagebox/metadata/ImgMetadata.h"
#include <QJsonObject>
#include <QString>
#include <QStringList>

struct MetaBox : ImgMetadata {
    // What the core's load does for us: remember the source and read its metadata.
    void load(const QString& path, int page = 0)
    {
        loadedFile = path;
        loadedPage = page;
        metadataAfterLoad(path, page);
    }
};

namespace fixture {
// Runs a tool and returns its standard output; fails the test when it does not exit with 0.
QByteArray run(const QString& program, const QStringList& args);
// exiftool's view of a file: -j -a -G1 (tag names with their family-1 group, e.g. "IFD0:Make").
QJsonObject exiftool(const QString& path, const QStringList& extra = {});
// Writes tags with exiftool (arguments such as "-EXIF:Make=Canon").
void exiftoolWrite(const QString& path, const QStringList& assignments);
QString makeImage(const QString& path, QColor colour = Qt::red);  // by the extension, through Qt
// A TIFF of `pages` pages (LZW), made by ImageMagick.
QString makeMultipageTiff(const QString& dir, int pages);
// The image data of a file with its metadata left out: the JPEG's segments other than APPn and COM, the
// PNG's IHDR, PLTE and IDAT chunks, a PSD's sections but its image resources, every raw strip or tile of every TIFF
// page.
QByteArray imageData(const QString& path);
int tiffPageCount(const QString& path);
}
