/*
 * Builds the pictures and image files the view tests feed to the control, and measures how far two
 * images differ. The writers take a target path and hand the same path back, so a call can stand
 * directly inside a table of test cases. Any failure they detect aborts the process, since a test
 * on a half-made input would prove nothing. The comparison functions convert pixel formats or read
 * colours through QImage, so images decoded by different libraries can be compared.
 */
#include "tests/platform/imagebox/view/imagefiles_fixture.h"
#include <FreeImage.h>
#include <IL/il.h>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <tiffio.h>
#include <cstdlib>
#include <vector>

namespace fixtures {

QImage quadrants(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    // The right and lower parts take the remainder, so odd sizes leave no gap: a width of 5 splits
    // into 2 and 3.
    p.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::green);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::blue);
    p.fillRect(0, h / 2, w / 2, h - h / 2, Qt::white);
    return img;
}

QString writeQt(const QString& path, const QImage& img, const char* format, int quality)
{
    QImageWriter w(path, format);
    // A negative quality, the default, leaves the format's own setting in place.
    if (quality >= 0)
        w.setQuality(quality);
    if (!w.write(img))
        std::abort();
    return path;
}

QString writeFreeImage(const QString& path, const QImage& img, int fif)
{
    QImage src = img.convertToFormat(QImage::Format_RGB32);
    // The last argument, TRUE, says the first row is the top one, as QImage stores it; otherwise
    // the picture would be upside down.
    FIBITMAP* dib32 =
        FreeImage_ConvertFromRawBits(src.bits(), src.width(), src.height(), static_cast<int>(src.bytesPerLine()), 32,
                                     FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, TRUE);
    // Going to 24 bits drops the unused fourth byte of RGB32, so it can't end up in the file as
    // alpha.
    FIBITMAP* dib = FreeImage_ConvertTo24Bits(dib32);
    FreeImage_Unload(dib32);
    // GIF holds at most 256 palette colours, so the true-colour bitmap is quantized first. The
    // quantizer returns a new bitmap, and the old one has to be released separately.
    if (fif == FIF_GIF) {
        FIBITMAP* q = FreeImage_ColorQuantize(dib, FIQ_WUQUANT);
        FreeImage_Unload(dib);
        dib = q;
    }
    const bool ok = FreeImage_Save(static_cast<FREE_IMAGE_FORMAT>(fif), dib, QFile::encodeName(path).constData(), 0);
    FreeImage_Unload(dib);
    if (!ok)
        std::abort();
    return path;
}

QString writePcx(const QString& path, const QImage& img)
{
    // DevIL's state is global to the process, so it is set up on the first call and kept.
    // Overwriting is enabled because ilSave otherwise refuses an existing file.
    static bool init = false;
    if (!init) {
        ilInit();
        ilEnable(IL_FILE_OVERWRITE);
        ilEnable(IL_ORIGIN_SET);
        ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
        init = true;
    }
    const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
    // Rows are copied one by one because QImage pads scan lines to four bytes: a 3 pixel row has 9
    // colour bytes in a 12 byte line.
    std::vector<unsigned char> px;
    // DevIL keeps images bottom row first.
    for (int y = rgb.height() - 1; y >= 0; --y)
        px.insert(px.end(), rgb.constScanLine(y), rgb.constScanLine(y) + rgb.width() * 3);
    ILuint id = 0;
    ilGenImages(1, &id);
    ilBindImage(id);
    ilTexImage(rgb.width(), rgb.height(), 1, 3, IL_RGB, IL_UNSIGNED_BYTE, px.data());
    const bool ok = ilSave(IL_PCX, QFile::encodeName(path).constData());
    ilDeleteImages(1, &id);
    if (!ok)
        std::abort();
    return path;
}

QString writeTiffPages(const QString& path, const QList<QSize>& sizes, const QList<QRgb>& colours)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        std::abort();
    for (int i = 0; i < sizes.size(); ++i) {
        const QSize s = sizes[i];
        // Colours repeat when there are fewer of them than pages, so the list must not be empty if
        // there is at least one page.
        const QRgb c = colours[i % colours.size()];
        // The tags belong to the current directory alone, so they are set again for each page.
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, s.width());
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, s.height());
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, 150.0);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, 150.0);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, i, static_cast<int>(sizes.size()));
        // A page has a single colour, so one packed RGB row is built and written for all its
        // lines.
        std::vector<unsigned char> row(static_cast<size_t>(s.width()) * 3);
        for (int x = 0; x < s.width(); ++x) {
            row[x * 3] = static_cast<unsigned char>(qRed(c));
            row[x * 3 + 1] = static_cast<unsigned char>(qGreen(c));
            row[x * 3 + 2] = static_cast<unsigned char>(qBlue(c));
        }
        for (int y = 0; y < s.height(); ++y)
            TIFFWriteScanline(tif, row.data(), y, 0);
        // Closes this page's directory and starts a fresh one; without it the next page's tags and
        // lines would land in the same page.
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    return path;
}

QString writePpm(const QString& path, const QImage& img)
{
    const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
    // The binary PPM header is text: a 64 x 48 image starts with "P6", "64 48" and "255" on lines
    // of their own, followed directly by unpadded RGB rows.
    QByteArray b = "P6\n" + QByteArray::number(rgb.width()) + " " + QByteArray::number(rgb.height()) + "\n255\n";
    for (int y = 0; y < rgb.height(); ++y)
        b.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
    return writeBytes(path, b);
}

QString writePix(const QString& path, int w, int h, QRgb colour)
{
    QByteArray b;
    // Appends the high byte first, so 300 becomes 0x01 0x2C. Values must fit in 16 bits; higher
    // bits are dropped.
    auto be16 = [&b](int v) {
        b.append(char((v >> 8) & 0xFF));
        b.append(char(v & 0xFF));
    };
    be16(w);
    be16(h);
    be16(0);
    be16(0);
    be16(24);
    for (int y = 0; y < h; ++y) {
        // A run's length is one byte, so long rows are split: a width of 600 gives runs of 255,
        // 255 and 90. Runs start afresh on each row, and the colour follows in blue, green, red
        // order.
        for (int left = w; left > 0; left -= 255) {
            b.append(char(std::min(left, 255)));
            b.append(char(qBlue(colour)));
            b.append(char(qGreen(colour)));
            b.append(char(qRed(colour)));
        }
    }
    return writeBytes(path, b);
}

QString writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A short write counts as a failure too. The file is closed when f goes out of scope, so its
    // contents are flushed before the caller uses the path.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::abort();
    return path;
}

bool samePixels(const QImage& a, const QImage& b)
{
    // Conversion makes the storage format irrelevant: a palette image equals a true-colour one if
    // the colours and alpha match.
    return a.size() == b.size() && a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

int quadrantDiff(const QImage& a, const QImage& b)
{
    // 256 is above any possible channel difference, so a size mismatch fails every tolerance a
    // caller may set.
    if (a.size() != b.size())
        return 256;
    int d = 0;
    for (const QPoint pt : {QPoint(1, 1), QPoint(3, 1), QPoint(3, 3), QPoint(1, 3)}) {
        // For 64 x 48 the samples lie at (16,12), (48,12), (48,36) and (16,36), far from the edges
        // where JPEG blurs neighbouring colours.
        const QPoint at(pt.x() * a.width() / 4, pt.y() * a.height() / 4);
        const QRgb p = a.pixel(at), q = b.pixel(at);
        d = std::max({d, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
    }
    return d;
}

int maxChannelDiff(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 256;
    // RGB32 has no alpha, so transparency doesn't count in the difference.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int d = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            d = std::max(
                {d, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return d;
}

}
