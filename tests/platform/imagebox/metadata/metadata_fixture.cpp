/*
 * Prepares image files for the metadata tests and reads them back through outside tools and
 * libtiff. The tool wrappers turn a failed run into a test failure but still return, so the
 * calling test goes on with whatever output there was. imageData walks the container format by
 * hand and returns the bytes that must survive a metadata edit; tests take it before and after a
 * save and compare the two.
 */
#include "tests/platform/imagebox/metadata/metadata_fixture.h"
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include "tests/support/PeerTools.h"
#include <gtest/gtest.h>
#include <tiffio.h>

namespace fixture {

QByteArray run(const QString& program, const QStringList& args)
{
    const peer::Result r = peer::run(program, args);
    // The message shows what r.out holds beyond the length of r.stdOut.
    EXPECT_EQ(r.exitCode, 0) << program.toStdString() << " " << args.join(' ').toStdString() << ": "
                             << r.out.mid(r.stdOut.size()).toStdString();
    return r.stdOut;
}

QJsonObject exiftool(const QString& path, const QStringList& extra)
{
    // Starts at -1 so that a call which never sets it counts as failed.
    int rc = -1;
    const QJsonObject tags = peer::exiftool(path, extra, &rc);
    EXPECT_EQ(rc, 0) << "exiftool " << path.toStdString();
    return tags;
}

void exiftoolWrite(const QString& path, const QStringList& assignments)
{
    EXPECT_TRUE(peer::exiftoolWrite(path, assignments)) << "exiftool " << assignments.join(' ').toStdString();
}

QString makeImage(const QString& path, QColor colour)
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(colour);
    // A coloured diagonal that starts again at the top from x = 30 keeps the picture from being
    // one flat colour.
    for (int x = 0; x < 40; ++x)
        img.setPixel(x, x % 30, qRgb(x * 6, 255 - x * 6, 128));
    EXPECT_TRUE(img.save(path));
    return path;
}

QString makeMultipageTiff(const QString& dir, int pages)
{
    QStringList args;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    // The colours repeat after four pages, so page 5 is red again.
    for (int i = 0; i < pages; ++i)
        args << makeImage(dir + QStringLiteral("/page%1.png").arg(i), colours[i % 4]);
    const QString out = dir + QStringLiteral("/multi.tif");
    args << QStringLiteral("-compress") << QStringLiteral("lzw") << out;
    run(QStringLiteral("convert"), args);
    return out;
}

// Joins the strips or tiles as stored, without decoding them, so a recompression would show even
// if the pixels stayed the same. A file that cannot be opened gives an empty array.
static QByteArray tiffData(const QString& path)
{
    QByteArray all;
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif)
        return all;
    // TIFFOpen has already read the first directory, so the body runs before the first step to the
    // next.
    do {
        const bool tiled = TIFFIsTiled(tif);
        const uint32_t n = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
        for (uint32_t s = 0; s < n; ++s) {
            QByteArray buf(1 << 20, '\0');
            const tmsize_t got = tiled ? TIFFReadRawTile(tif, s, buf.data(), buf.size())
                                       : TIFFReadRawStrip(tif, s, buf.data(), buf.size());
            all += buf.left(got);
        }
        // The mark makes page borders count: a strip that moved to another page changes the
        // result.
        all += "|page|";
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return all;
}

QByteArray imageData(const QString& path)
{
    if (path.endsWith(QLatin1String(".tif")))
        return tiffData(path);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray b = f.readAll();
    QByteArray out;
    auto be32 = [&](qsizetype at) {
        return (quint32(quint8(b[at])) << 24) | (quint8(b[at + 1]) << 16) | (quint8(b[at + 2]) << 8)
               | quint8(b[at + 3]);
    };
    if (b.startsWith("8BPS") && b.size() >= 34) {  // PSD: everything but the image resources
        // Offset of the length of the image resources: a 26-byte header, then the colour mode
        // section with its own 4-byte length. With that section empty it is 30, which is why 34
        // bytes are needed above.
        const qsizetype resources = 26 + 4 + be32(26);
        if (resources + 4 > b.size())
            return {};
        // Leaves out the length field as well, since it changes with the resources.
        return b.left(resources) + b.mid(resources + 4 + be32(resources));
    }
    if (b.startsWith("\x89PNG")) {
        // Chunks start after the 8-byte signature; each has 4 bytes of length, 4 of type, the data
        // and 4 of checksum, hence the step of 12 + len.
        for (qsizetype at = 8; at + 12 <= b.size();) {
            const quint32 len =
                (quint8(b[at]) << 24) | (quint8(b[at + 1]) << 16) | (quint8(b[at + 2]) << 8) | quint8(b[at + 3]);
            const QByteArray type = b.mid(at + 4, 4);
            if (type == "IHDR" || type == "PLTE" || type == "IDAT")
                out += b.mid(at + 4, 4 + len);
            at += 12 + len;
        }
        return out;
    }
    for (qsizetype at = 2; at + 4 <= b.size();) {  // JPEG
        const quint8 marker = quint8(b[at + 1]);
        // Behind the start of scan comes coded data without segment lengths, so the rest is taken
        // whole.
        if (marker == 0xDA) {
            out += b.mid(at);
            break;
        }
        // The length counts its own two bytes but not the marker, so the next segment is at 2 +
        // len.
        const int len = (quint8(b[at + 2]) << 8) | quint8(b[at + 3]);
        if (!((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE))
            out += b.mid(at, 2 + len);
        at += 2 + len;
    }
    return out;
}

int tiffPageCount(const QString& path)
{
    const peer::Result r = peer::tiffinfo(path);
    EXPECT_EQ(r.exitCode, 0) << "tiffinfo " << path.toStdString();
    // Counts the heading tiffinfo prints for each directory.
    return static_cast<int>(r.stdOut.count("=== TIFF directory "));
}
}
