/*
 * Writes small sample pictures and builds one folder out of them. makeFolder gets its directory
 * from testenv::freshDir, has the three writers put the pictures there and adds the text file and
 * the broken image itself. The writers share no state and take a full path, so each can also be
 * called alone.
 */
#include "tests/mainwindow/browse/browse_fixture.h"
#include "tests/support/TestEnv.h"
#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <tiffio.h>
#include <vector>

namespace browsefixture {

void writeJpeg(const QString& path, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 40));
    QPainter p(&img);
    // Only the top left quarter is blue, so a turned or mirrored picture differs from this one.
    p.fillRect(0, 0, w / 2, h / 2, Qt::blue);
    p.end();
    img.save(path, "JPEG", 90);
}

void writeTiff(const QString& path, int pages, int w, int h)
{
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    std::vector<unsigned char> row(size_t(w) * 3);
    for (int pg = 0; pg < pages; ++pg) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
        TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(t, TIFFTAG_PAGENUMBER, pg, pages);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Red tells the pages apart: 0, 40 and 80 for three pages. The cast wraps above
                // 255, so an eighth page would get 280 - 256 = 24.
                row[size_t(x) * 3] = static_cast<unsigned char>(40 * pg);
                row[size_t(x) * 3 + 1] = static_cast<unsigned char>(x * 4);
                row[size_t(x) * 3 + 2] = static_cast<unsigned char>(y * 4);
            }
            TIFFWriteScanline(t, row.data(), uint32_t(y), 0);
        }
        // Ends this page and starts an empty directory, which is why the loop sets the tags again
        // for each page.
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
}

void writePsd(const QString& path, int w, int h)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QDataStream s(&f);
    s.setByteOrder(QDataStream::BigEndian);
    s.writeRawData("8BPS", 4);
    s << quint16(1);
    for (int i = 0; i < 6; ++i)
        s << quint8(0);
    // Channels, height, width, bits per channel, colour mode: height comes before width.
    s << quint16(3) << quint32(h) << quint32(w) << quint16(8) << quint16(3);
    s << quint32(0) << quint32(0) << quint32(0);  // colour mode data, resources, layers
    s << quint16(0);                              // raw image data, planar
    // One whole channel follows another, 48 bytes each for 8 x 6, so a pixel reads (30, 200, 30).
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < w * h; ++i)
            s << quint8(c == 1 ? 200 : 30);
}

QString makeFolder(const QString& name)
{
    const QString dir = testenv::freshDir(name);
    writeJpeg(dir + "/A.JPG", 64, 48);
    QFile t(dir + "/b.txt");
    t.open(QIODevice::WriteOnly);
    t.write("just text\n");
    t.close();
    writeTiff(dir + "/c.tif", 3, 20, 10);
    writePsd(dir + "/d.psd", 8, 6);
    QFile bad(dir + "/e.jpg");
    bad.open(QIODevice::WriteOnly);
    bad.write("this is not an image, only some bytes that claim to be one");
    bad.close();
    return dir;
}

}  // namespace browsefixture
