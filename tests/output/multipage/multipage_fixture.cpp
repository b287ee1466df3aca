/*
 * Makes small solid-colour test pictures and documents and reads written PDFs and TIFFs back as
 * page counts, tags and colours. Input files come from Qt's image writers or from outside tools
 * where a format or a multipage document calls for them. For checking, each page is rendered and
 * reduced to its centre pixel, and the resulting list is compared with the expected one within a
 * tolerance. TIFF readers open and close the file on every call, so no handle outlives a call.
 */
#include "tests/output/multipage/multipage_fixture.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <tiffio.h>

namespace mpfx {

QImage solid(QRgb colour, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

QString page(const QString& dir, const QString& name, QRgb colour)
{
    const QString path = QDir(dir).filePath(name);
    const QString ext = QFileInfo(name).suffix().toLower();
    // These two go through ImageMagick: a temporary PNG beside the target is converted, then
    // removed so that only the requested file stays in the directory.
    if (ext == u"pcx" || ext == u"ppm") {
        const QString png = path + QStringLiteral(".src.png");
        solid(colour).save(png, "PNG");
        run(QStringLiteral("convert"), {png, path});
        QFile::remove(png);
    } else if (ext == u"jpg") {
        solid(colour).save(path, "JPEG", 95);
    } else if (ext == u"tif") {
        solid(colour).save(path, "TIFF");
    } else {
        solid(colour).save(path, ext.toLatin1().toUpper().constData());
    }
    return path;
}

QString junk(const QString& dir, const QString& name)
{
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(700, 'x') + "not an image");
    return path;
}

// An unreadable file and an empty one both give an empty array, so a caller that compares two
// results should also check that they hold something.
QByteArray bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

namespace {
TIFF* openTiff(const QString& path)
{
    // libtiff keeps this handler for the whole process, so warnings stay off after the call;
    // errors are still reported.
    TIFFSetWarningHandler(nullptr);
    return TIFFOpen(QFile::encodeName(path).constData(), "r");
}
}

QImage tiffPage(const QString& path, int index)
{
    TIFF* tif = openTiff(path);
    if (!tif)
        return {};
    QImage img;
    if (TIFFSetDirectory(tif, tdir_t(index))) {
        uint32_t w = 0, h = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
        // Widened before multiplying, so the pixel count is not computed in 32 bits.
        std::vector<uint32_t> raster(size_t(w) * h);
        // Asking for the top-left origin makes raster row 0 the top row, as in QImage; libtiff's
        // plain RGBA read starts at the bottom.
        if (TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
            img = QImage(int(w), int(h), QImage::Format_RGB32);
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x) {
                    const uint32_t p = raster[size_t(y) * w + x];
                    img.setPixel(int(x), int(y), qRgb(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p)));
                }
        }
    }
    TIFFClose(tif);
    return img;
}

// Fits only tags that libtiff returns as one 16-bit value, since it writes through a pointer to v.
// Gives -1 when the file, the directory or the tag is absent.
int tiffTag(const QString& path, int index, int tag)
{
    TIFF* tif = openTiff(path);
    if (!tif)
        return -1;
    int value = -1;
    if (TIFFSetDirectory(tif, tdir_t(index))) {
        uint16_t v = 0;
        if (TIFFGetField(tif, uint32_t(tag), &v))
            value = v;
    }
    TIFFClose(tif);
    return value;
}

QString tiffSoftware(const QString& path, int index)
{
    TIFF* tif = openTiff(path);
    if (!tif)
        return {};
    QString s;
    if (TIFFSetDirectory(tif, tdir_t(index))) {
        char* v = nullptr;
        // The string belongs to the open TIFF, so it is copied before TIFFClose.
        if (TIFFGetField(tif, TIFFTAG_SOFTWARE, &v) && v)
            s = QString::fromLatin1(v);
    }
    TIFFClose(tif);
    return s;
}

int pages(const QString& path)
{
    return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? pdfinfoPages(path) : tiffinfoPages(path);
}

QList<QRgb> colours(const QString& path)
{
    QList<QRgb> out;
    const int n = pages(path);
    const bool pdf = path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
    for (int i = 0; i < n; ++i) {
        // PDF pages count from 1, TIFF directories from 0.
        const QImage img = pdf ? pdfPage(path, i + 1) : tiffPage(path, i);
        out << (img.isNull() ? 0u : img.pixel(img.width() / 2, img.height() / 2));
    }
    return out;
}

bool near(QRgb a, QRgb b, int t)
{
    return std::abs(qRed(a) - qRed(b)) <= t && std::abs(qGreen(a) - qGreen(b)) <= t
           && std::abs(qBlue(a) - qBlue(b)) <= t;
}

bool sameColours(const QList<QRgb>& got, const QList<QRgb>& want)
{
    // Must come before the loop, which indexes want by got's length.
    if (got.size() != want.size())
        return false;
    for (qsizetype i = 0; i < got.size(); ++i)
        if (!near(got[i], want[i]))
            return false;
    return true;
}

QString foreignDocument(const QString& dir, const QString& name)
{
    const QString black = QDir(dir).filePath(QStringLiteral("src-black.png"));
    const QString white = QDir(dir).filePath(QStringLiteral("src-white.png"));
    solid(qRgb(0, 0, 0)).save(black, "PNG");
    solid(qRgb(255, 255, 255)).save(white, "PNG");
    const QString path = QDir(dir).filePath(name);
    if (name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        run(QStringLiteral("img2pdf"), {black, white, QStringLiteral("-o"), path});
    else
        run(QStringLiteral("convert"), {black, white, path});
    QFile::remove(black);
    QFile::remove(white);
    return path;
}
}
