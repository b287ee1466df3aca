/*
 * Builds flat-coloured pages, moves whole files to and from memory, and reads TIFF files back
 * through libtiff. Each TIFF reader opens and closes the file itself, so calls share no state;
 * pages are zero-based directory indexes. What cannot be read comes back as -1, a null image or a
 * null string.
 */
#include "tests/platform/imagebox/documents/documents_fixture.h"
#include <QDir>
#include <QFile>
#include <tiffio.h>

namespace fx {

QImage solid(QRgb colour, int w, int h, double dpi)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    // Qt keeps resolution in whole dots per metre: 72 / 0.0254 = 2834.6, stored as 2835.
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    return img;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

int tiffPages(const QString& path)
{
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!t)
        return -1;
    int n = 0;
    do {
        ++n;
    } while (TIFFReadDirectory(t));
    TIFFClose(t);
    return n;
}

QImage tiffPage(const QString& path, int index)
{
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!t)
        return {};
    QImage out;
    if (TIFFSetDirectory(t, tdir_t(index))) {
        uint32_t w = 0, h = 0;
        TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
        std::vector<uint32_t> px(size_t(w) * h);
        // Top-left orientation puts the top row first; libtiff's plain RGBA read starts at the
        // bottom and would flip the page.
        if (TIFFReadRGBAImageOriented(t, w, h, px.data(), ORIENTATION_TOPLEFT, 0)) {
            out = QImage(int(w), int(h), QImage::Format_RGB32);
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x) {
                    const uint32_t p = px[size_t(y) * w + x];
                    out.setPixel(int(x), int(y), qRgb(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p)));
                }
        }
    }
    TIFFClose(t);
    return out;
}

int tiffField(const QString& path, int index, int tag)
{
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!t)
        return -1;
    int v = -1;
    if (TIFFSetDirectory(t, tdir_t(index))) {
        // libtiff writes through this pointer at the tag's own width, so ask only for tags holding
        // one 16-bit value.
        uint16_t s = 0;
        if (TIFFGetField(t, ttag_t(tag), &s))
            v = s;
    }
    TIFFClose(t);
    return v;
}

QString tiffSoftware(const QString& path, int index)
{
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!t)
        return {};
    QString v;
    char* s = nullptr;
    if (TIFFSetDirectory(t, tdir_t(index)) && TIFFGetField(t, TIFFTAG_SOFTWARE, &s) && s)
        v = QString::fromUtf8(s);
    TIFFClose(t);
    return v;
}

}  // namespace fx
