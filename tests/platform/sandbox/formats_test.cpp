// Every format the decoder reads, written by a real writer (Qt, FreeImage, ImageMagick, cwebp, libtiff,
// or byte by byte where no writer is at hand), decodes through the sandbox to exactly the pixels the same
// library gives in this process. The WebP photos make libwebp start threads, the TIFFs carry a DateTime
// tag (the time zone) and many tags (qsort), and the DNG runs LibRaw's OpenMP threads.
#include "platform/sandbox/DecoderSandbox.h"
#include "tests/platform/imagebox/view/imagefiles_fixture.h"
#include "tests/support/PeerTools.h"
#include "tests/support/TestEnv.h"
#include <FreeImage.h>
#include <IL/il.h>
#include <QFile>
#include <QImageReader>
#include <gtest/gtest.h>
#include <tiffio.h>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Smooth gradients with a little noise, as a photo has; with alpha, a transparency ramp across it.
QImage photo(int w, int h, bool alpha)
{
    QImage img(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // A fixed seed makes every call with the same size and alpha give the same pixels. The
    // multiplication wraps at 32 bits, which is defined because the seed is unsigned.
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245 + 12345;
            // The upper bits modulo 17 give 0 to 16, so the noise runs from -8 to 8. The cast to
            // int comes before the subtraction, which would otherwise wrap in unsigned arithmetic.
            const int noise = int((seed >> 16) % 17) - 8;
            // Alpha rises from 40 in the first column to 255 in the last: at width 37, column 18
            // gets 40 + 215 * 18 / 36 = 147. The max keeps a picture one pixel wide from dividing
            // by zero.
            const int a = alpha ? 40 + 215 * x / std::max(1, w - 1) : 255;
            // Red grows to the right and green downwards, while blue alternates between 128 and
            // 228 in squares of 16 pixels. The clamp holds values that noise pushes past either
            // end.
            line[x] = qRgba(std::clamp(255 * x / w + noise, 0, 255), std::clamp(255 * y / h - noise, 0, 255),
                            std::clamp(128 + 100 * ((x / 16 + y / 16) % 2) + noise, 0, 255), a);
        }
    }
    return img;
}

// The file decoded with FreeImage here, as the decoder does it: floating point tone-mapped, other types
// scaled to 8 bits, then 32-bit, top row first; alpha kept when the image has it.
QImage freeImageHere(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // The type comes from the file's content, not from its name. A file FreeImage cannot load ends
    // as a null image, which sameImage reports as a failure.
    FIBITMAP* dib = FreeImage_Load(FreeImage_GetFileType(name.constData(), 0), name.constData(), 0);
    if (!dib)
        return {};
    // src is the same bitmap as dib unless a conversion below makes a new one; the cleanup depends
    // on telling the two apart.
    FIBITMAP* src = dib;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    if (type == FIT_RGBF || type == FIT_RGBAF)
        src = FreeImage_ToneMapping(dib, FITMO_DRAGO03, 0, 0);
    else if (type != FIT_BITMAP)
        src = FreeImage_ConvertToType(dib, FIT_BITMAP, TRUE);
    QImage out;
    if (src) {
        // Alpha is judged before the conversion, since afterwards every bitmap has 32 bits. A
        // 32-bit source counts as having alpha even if all its pixels are opaque.
        const bool alpha = FreeImage_GetBPP(src) == 32 || FreeImage_IsTransparent(src);
        FIBITMAP* c32 = FreeImage_ConvertTo32Bits(src);
        const int w = int(FreeImage_GetWidth(c32)), h = int(FreeImage_GetHeight(c32));
        out = QImage(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            std::memcpy(out.scanLine(y), FreeImage_GetScanLine(c32, h - 1 - y), size_t(w) * 4);
            // Without alpha the fourth byte is set to 255, because sameImage compares all four
            // bytes of a pixel, even in RGB32.
            if (!alpha)
                for (int x = 0; x < w; ++x)
                    out.scanLine(y)[x * 4 + 3] = 0xFF;
        }
        FreeImage_Unload(c32);
        // An unconverted src is dib itself and is freed just once, by the unload below.
        if (src != dib)
            FreeImage_Unload(src);
    }
    FreeImage_Unload(dib);
    return out;
}

// Decodes the file's bytes with DevIL in this process, the type taken from ext alone. The result
// is RGB32 whatever the file holds, or a null image when opening, loading or converting fails.
QImage devilHere(const QString& path, const QString& ext)
{
    // Runs on the first call only. DevIL must be initialised before any other call to it, and its
    // origin setting has to be enabled to take effect; the row copy below counts on the top row
    // coming first.
    static const bool init = [] {
        ilInit();
        ilEnable(IL_ORIGIN_SET);
        ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
        return true;
    }();
    (void)init;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    // DevIL looks only at the extension, so any stem will do: "sgi" becomes "x.sgi".
    const QByteArray name = "x." + ext.toLatin1();
    ILuint id = 0;
    // DevIL loads into, converts and reads the currently bound image, so binding comes before all
    // of these. The early return above happens before an image exists, and from here every path
    // reaches the delete.
    ilGenImages(1, &id);
    ilBindImage(id);
    QImage out;
    if (ilLoadL(ilTypeFromExt(name.constData()), bytes.constData(), ILuint(bytes.size()))
        && ilConvertImage(IL_BGRA, IL_UNSIGNED_BYTE)) {
        const int w = ilGetInteger(IL_IMAGE_WIDTH), h = ilGetInteger(IL_IMAGE_HEIGHT);
        out = QImage(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            // The offset is computed in size_t, and rows follow each other without padding at four
            // bytes a pixel.
            std::memcpy(out.scanLine(y), ilGetData() + size_t(y) * w * 4, size_t(w) * 4);
            for (int x = 0; x < w; ++x)
                out.scanLine(y)[x * 4 + 3] = 0xFF;
        }
    }
    ilDeleteImages(1, &id);
    return out;
}

// Byte-identical, the format included (ARGB32 only where the file has alpha).
::testing::AssertionResult sameImage(const QImage& sandboxed, const QImage& here)
{
    // Two null images fail as well: a file that neither side can read proves nothing about the
    // format.
    if (sandboxed.isNull() || here.isNull())
        return ::testing::AssertionFailure()
               << "sandbox " << (sandboxed.isNull() ? "null" : "ok") << ", here " << (here.isNull() ? "null" : "ok");
    // Must come before the row comparison, which reads here.width() * 4 bytes from both images.
    if (sandboxed.size() != here.size() || sandboxed.format() != here.format())
        return ::testing::AssertionFailure() << "size or format differs";
    for (int y = 0; y < here.height(); ++y)
        if (std::memcmp(sandboxed.constScanLine(y), here.constScanLine(y), size_t(here.width()) * 4) != 0)
            return ::testing::AssertionFailure() << "row " << y << " differs";
    return ::testing::AssertionSuccess();
}

// Runs an external writer and returns the output path, so a call can serve as the result of
// Case::make. A failure is recorded but does not stop the test. When the tool edits an existing
// file, only the exit code can reveal that it failed.
QString run(const QString& program, const QStringList& args, const QString& out)
{
    const peer::Result r = peer::run(program, args);
    if (r.exitCode != 0 || !QFile::exists(out))
        ADD_FAILURE() << program.toStdString() << " failed: " << r.out.toStdString();
    return out;
}

// A Commodore 64 Koala picture: load address, bitmap, screen and colour memory, background.
QByteArray koala()
{
    // The explicit length keeps the leading zero byte, at which a plain C string would end.
    QByteArray b("\x00\x60", 2);
    for (int i = 0; i < 8000; ++i)
        b += char((i * 37) & 0xFF);
    for (int i = 0; i < 1000; ++i)
        b += char((i * 3) & 0xFF);
    for (int i = 0; i < 1000; ++i)
        b += char(i & 0x0F);
    // The background byte brings the file to 2 + 8000 + 1000 + 1000 + 1 = 10003 bytes.
    return b + char(6);
}

// An uncompressed two-plane ILBM of 16 x 4 with a four-colour palette.
QByteArray ilbm()
{
    auto be16 = [](int v) {
        const char b[2] = {char(v >> 8), char(v)};
        return QByteArray(b, 2);
    };
    auto be32 = [&be16](int v) { return be16(v >> 16) + be16(v & 0xFFFF); };
    // The length counts the data only, not the id or itself. IFF pads odd chunks to an even
    // length; the ones made here have 20, 12 and 16 bytes and need no padding.
    auto chunk = [&be32](const char* id, const QByteArray& d) { return QByteArray(id) + be32(int(d.size())) + d; };
    // After size and position come the plane count 2 and three zero bytes, the third of them
    // meaning no compression. The last two values repeat the size as the page size.
    const QByteArray bmhd = be16(16) + be16(4) + be16(0) + be16(0) + QByteArray("\x02\0\0\0", 4) + be16(0)
                            + QByteArray("\x0a\x0b", 2) + be16(16) + be16(4);
    // Four RGB triples: black, red, green, blue.
    const QByteArray cmap("\0\0\0\xff\0\0\0\xff\0\0\0\xff", 12);
    QByteArray body;
    for (int y = 0; y < 4; ++y) {
        // Each row holds two bytes of plane 0, then two of plane 1, and plane 0 gives the low bit
        // of the colour index. In row 0 (F0 AA 0F 55) the first pixel has bits 1 and 0, index 1,
        // red; the fifth has 0 and 1, index 2, green.
        const char planes[4] = {char(0xF0 >> y), char(0xAA), char((0x0F << y) & 0xFF), char(0x55)};
        body.append(planes, 4);
    }
    const QByteArray form = "ILBM" + chunk("BMHD", bmhd) + chunk("CMAP", cmap) + chunk("BODY", body);
    // The outer length includes the "ILBM" id: 4 + 28 + 20 + 24 = 76, for a file of 84 bytes.
    return "FORM" + be32(int(form.size())) + form;
}

// A DNG as a camera writes it in its simplest form: one 16-bit Bayer plane (RGGB).
QString writeDng(const QString& path, int w, int h)
{
    // All tags are set before the first scan line, since libtiff fixes the data layout when
    // writing begins.
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, 32803);  // CFA
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_MAKE, "Test");
    TIFFSetField(t, TIFFTAG_MODEL, "Camera");
    const uint16_t dim[2] = {2, 2};
    TIFFSetField(t, TIFFTAG_CFAREPEATPATTERNDIM, dim);
    // Read row by row, with 0 red, 1 green and 2 blue: red, green on the first line and green,
    // blue on the second.
    const uint8_t pattern[4] = {0, 1, 1, 2};
    TIFFSetField(t, TIFFTAG_CFAPATTERN, 4, pattern);
    const uint8_t version[4] = {1, 4, 0, 0};
    TIFFSetField(t, TIFFTAG_DNGVERSION, version);
    TIFFSetField(t, TIFFTAG_UNIQUECAMERAMODEL, "Test Camera");
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    TIFFSetField(t, TIFFTAG_COLORMATRIX1, 9, identity);
    TIFFSetField(t, TIFFTAG_CALIBRATIONILLUMINANT1, 21);
    std::vector<uint16_t> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        // Values wrap at 65536, so in row 0 column 66 gives 65802 - 65536 = 266.
        for (int x = 0; x < w; ++x)
            row[size_t(x)] = uint16_t((x * 997 + y * 499) & 0xFFFF);
        TIFFWriteScanline(t, row.data(), uint32_t(y), 0);
    }
    // Closing writes the tag directory, without which the file could not be read.
    TIFFClose(t);
    return path;
}

// Writes img as a three-channel floating point file in the given format. A failed save is recorded
// and the path still returned, so the decode checks go on to run.
QString writeFloat(const QString& path, const QImage& img, FREE_IMAGE_FORMAT fif)
{
    FIBITMAP* f = FreeImage_AllocateT(FIT_RGBF, img.width(), img.height(), 96, 0, 0, 0);
    for (int y = 0; y < img.height(); ++y) {
        // Rows are filled from the bottom up, as FreeImage stores them, so that the picture stays
        // upright.
        auto* line = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(f, img.height() - 1 - y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            // The divisors give each channel its own range: red reaches 255 / 64, about 3.98,
            // green 1.0 and blue about 0.5. Values above 1 are what an 8-bit picture could not
            // hold.
            line[x] = FIRGBF{qRed(c) / 64.0f, qGreen(c) / 255.0f, qBlue(c) / 512.0f};
        }
    }
    const bool ok = FreeImage_Save(fif, f, QFile::encodeName(path).constData(), 0);
    FreeImage_Unload(f);
    if (!ok)
        ADD_FAILURE() << "FreeImage could not write " << path.toStdString();
    return path;
}

// One row of the table: a file to write and the decoder that must read it.
struct Case {
    // Serves as file name and as label in failure messages. Its extension also tells ImageMagick
    // what to write, unless a prefix names the format, and tells DevIL what to read.
    const char* name;
    int format;                            // the FreeImage format the content shows; -1: DevIL's road
    std::function<QString(QString)> make;  // writes the file under the path it is given
};

class SandboxFormats : public ::testing::Test {
protected:
    void SetUp() override
    {
        QImageReader::setAllocationLimit(1024);
        // A decode cut off by the clock would return a null image and fail the comparison.
        sandbox::setWallClockLimitMs(20000);
    }
    void TearDown() override
    {
        sandbox::shutdownPool();
        sandbox::setWallClockLimitMs(5000);
    }
    QString dir = testenv::freshDir(QStringLiteral("sandboxformats"));
    QString file(const char* name) const { return dir + u'/' + QLatin1String(name); }
    // The odd width makes row padding matter: 37 pixels take 111 bytes at 24 bits, padded to 112
    // in a bitmap aligned to four bytes.
    const QImage small = photo(37, 23, false);
    const QImage smallAlpha = photo(37, 23, true);
};

TEST_F(SandboxFormats, EveryFormatDecodesAsInProcess)
{
    const QImage big = photo(640, 360, false), bigAlpha = photo(640, 360, true);
    const QString png = fixtures::writeQt(file("src.png"), small, "png");
    const QString pngAlpha = fixtures::writeQt(file("srcalpha.png"), smallAlpha, "png");
    const QString bigPng = fixtures::writeQt(file("big.png"), bigAlpha, "png");
    // The inner lambda copies from and options because it runs later, in the loop, when the
    // arguments of this call are gone.
    auto magick = [&](const QString& from, const QStringList& options) {
        return [from, options](const QString& to) {
            return run(QStringLiteral("convert"), QStringList{from} + options + QStringList{to}, to);
        };
    };
    auto qt = [](const QImage& img, const char* format, int quality = -1) {
        return [img, format, quality](const QString& to) { return fixtures::writeQt(to, img, format, quality); };
    };
    // fif is copied for the same reason, while the picture belongs to the fixture and outlives the
    // table.
    auto fi = [&](int fif) { return [&, fif](const QString& to) { return fixtures::writeFreeImage(to, small, fif); }; };
    auto cwebp = [&](const QStringList& options) {
        return [&, options](const QString& to) {
            return run(QStringLiteral("cwebp"), options + QStringList{bigPng, QStringLiteral("-o"), to}, to);
        };
    };
    // The second column is what the probe must answer, not the format used for writing: the PGM
    // and PPM files are all expected as FIF_PBM.
    const std::vector<Case> cases = {
        {"a.bmp", FIF_BMP, qt(small, "bmp")},
        {"a.jpg", FIF_JPEG, qt(small, "jpeg", 90)},
        {"a.png", FIF_PNG, qt(smallAlpha, "png")},
        {"a16.png", FIF_PNG, qt(smallAlpha.convertToFormat(QImage::Format_RGBA64), "png")},
        {"a.gif", FIF_GIF, fi(FIF_GIF)},
        {"a.psd", FIF_PSD, fi(FIF_PSD)},
        {"a.tga", FIF_TARGA, fi(FIF_TARGA)},
        {"a.xpm", FIF_XPM, fi(FIF_XPM)},
        {"a.jng", FIF_JNG, fi(FIF_JNG)},
        {"a.pbm", FIF_PBM, fi(FIF_PBM)},
        {"raw.pbm", FIF_PBM, fi(FIF_PBMRAW)},
        {"a.pgm", FIF_PBM, fi(FIF_PGM)},
        {"raw.pgm", FIF_PBM, fi(FIF_PGMRAW)},
        {"a.ppm", FIF_PBM, fi(FIF_PPM)},
        {"raw.ppm", FIF_PBM, fi(FIF_PPMRAW)},
        {"a.hdr", FIF_HDR, [&](const QString& to) { return writeFloat(to, small, FIF_HDR); }},
        {"a.exr", FIF_EXR, [&](const QString& to) { return writeFloat(to, small, FIF_EXR); }},
        {"a.pfm", FIF_PFM, [&](const QString& to) { return writeFloat(to, small, FIF_PFM); }},
        {"a.ico", FIF_ICO, magick(pngAlpha, {})},
        {"a.j2k", FIF_J2K, magick(png, {})},
        {"a.jp2", FIF_JP2, magick(png, {})},
        {"a.mng", FIF_MNG, magick(png, {})},
        {"a.ras", FIF_RAS, magick(png, {})},
        {"a.xbm", FIF_XBM, magick(png, {})},
        {"a.dds", FIF_DDS, magick(pngAlpha, {})},
        {"a.sgi", FIF_SGI, magick(png, {QStringLiteral("-depth"), QStringLiteral("8")})},
        {"a.pict", FIF_PICT, magick(png, {})},
        {"a.pcx", FIF_PCX, [&](const QString& to) { return fixtures::writePcx(to, small); }},
        {"a.koa", FIF_KOALA, [](const QString& to) { return fixtures::writeBytes(to, koala()); }},
        {"a.iff", FIF_IFF, [](const QString& to) { return fixtures::writeBytes(to, ilbm()); }},
        {"a.dng", FIF_RAW, [](const QString& to) { return writeDng(to, 96, 64); }},
        // WebP photos wide enough for libwebp's threads, lossy and lossless, with and without alpha.
        {"qt-lossy.webp", FIF_WEBP, qt(bigAlpha, "webp", 80)},
        {"qt-lossless.webp", FIF_WEBP, qt(bigAlpha, "webp", 100)},
        {"qt-opaque.webp", FIF_WEBP, qt(big, "webp", 75)},
        {"cwebp-lossy.webp", FIF_WEBP, cwebp({QStringLiteral("-q"), QStringLiteral("75")})},
        {"cwebp-lossless.webp", FIF_WEBP, cwebp({QStringLiteral("-lossless")})},
        // A two-page TIFF whose pages carry DateTime and Software tags.
        {"dated.tif", FIF_TIFF,
         [&](const QString& to) {
             // The pages differ in size, 37 x 23 and 20 x 30, so taking the wrong page would show.
             const QString a = fixtures::writeQt(file("p1.tif"), small, "tiff");
             const QString b = fixtures::writeQt(file("p2.tif"), photo(20, 30, false), "tiff");
             run(QStringLiteral("tiffcp"), {a, b, to}, to);
             // tiffset changes one page at a time, counted from 0, and edits the file in place;
             // hence the same path is both its argument and the output to check.
             for (const char* page : {"0", "1"})
                 run(QStringLiteral("tiffset"),
                     {QStringLiteral("-d"), QLatin1String(page), QStringLiteral("-s"), QStringLiteral("306"),
                      QStringLiteral("2024:02:29 23:59:59"), to},
                     to);
             return to;
         }},
        // DevIL's road: the type comes from the extension.
        {"d.pix", -1, [](const QString& to) { return fixtures::writePix(to, 9, 7, qRgb(200, 50, 10)); }},
        {"d.sgi", -1, magick(png, {QStringLiteral("-depth"), QStringLiteral("8")})},
        {"d.rgb", -1,
         [&](const QString& to) {
             // ImageMagick takes ".rgb" for raw samples: the SGI writer is named.
             run(QStringLiteral("convert"),
                 {png, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("-compress"),
                  QStringLiteral("RLE"), QStringLiteral("sgi:") + to},
                 to);
             // The "sgi:" prefix is meant for ImageMagick only; the decoders get the plain path.
             return to;
         }},
        {"d.ppm", -1, [&](const QString& to) { return fixtures::writePpm(to, small); }},
        {"d.pgm", -1, fi(FIF_PGMRAW)},
        {"d.pbm", -1, fi(FIF_PBMRAW)},
        {"d.hdr", -1, [&](const QString& to) { return writeFloat(to, small, FIF_HDR); }},
        {"d.mng", -1, magick(png, {})},
    };
    // Each file is written just before it is decoded, so a failing writer is reported under its
    // own case name. The checks are EXPECTs: one bad format does not hide the rest.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.make(file(c.name));
        // Zero is a real format, FIF_BMP, so only negative values lead to DevIL.
        if (c.format >= 0) {
            EXPECT_EQ(sandbox::probeFreeImageFormat(path), c.format);
            EXPECT_TRUE(sameImage(sandbox::decodeWithFreeImage(path, c.format, true), freeImageHere(path)));
        } else {
            // The text after the last dot, "sgi" for "d.sgi"; both sides get the same extension.
            const QString ext = path.section(u'.', -1);
            EXPECT_TRUE(sameImage(sandbox::decodeWithDevil(path, ext), devilHere(path, ext)));
        }
    }
}

}
