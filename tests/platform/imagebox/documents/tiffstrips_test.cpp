// TIFF strips coded ahead (in parts, on the work pool) and written raw are the bytes libtiff's own coder
// writes in one pass; tiffinfo reads the pages and their pixels come back.
#include "platform/imagebox/documents/ColorFormat.h"
#include "platform/imagebox/documents/TiffDocument.h"
#include "tests/platform/imagebox/documents/documents_fixture.h"
#include "tests/support/TestEnv.h"
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <tiffio.h>

namespace {
// A page large enough to be coded in several parts: noise over gradients, or a bilevel page of text-like
// runs.
PageRaster page(PageRaster::Kind kind, int w, int h)
{
    PageRaster r;
    r.allocate(kind, w, h, kind == PageRaster::Bilevel ? 1 : 8);
    // The fixed seed gives the same noise on each run.
    QRandomGenerator rng(7);
    for (int y = 0; y < h; ++y) {
        uchar* row = r.row(y);
        // x counts bytes, so in a bilevel row one step covers eight pixels. In a grey row the
        // gradient outgrows a byte: at x 2999, y 3999 it is 6998 / 16 = 437 before noise, which
        // the cast wraps to 181.
        for (int x = 0; x < r.bytesPerRow; ++x)
            row[x] = kind == PageRaster::Bilevel ? ((y / 9 + x / 5) % 3 == 0 ? uchar(rng.bounded(256)) : 0)
                                                 : uchar((x + y) / 16 + (rng.bounded(4) == 0 ? rng.bounded(40) : 0));
    }
    return r;
}

// The page written the way libtiff codes it itself: the same tags, TIFFWriteEncodedStrip strip by strip.
void writeOnePass(const QString& path, const PageRaster& r, const TiffPageOptions& o, uint32_t rowsPerStrip)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    // A failed assertion leaves just this helper; the calling test runs on and still compares the
    // files.
    ASSERT_TRUE(tif);
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(r.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(r.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(r.bits));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(r.samples()));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // Compression 1 is PackBits and any other value Group 4, so a case with a third coder needs a
    // branch here.
    TIFFSetField(tif, TIFFTAG_COMPRESSION, o.compression == 1 ? COMPRESSION_PACKBITS : COMPRESSION_CCITTFAX4);
    // A 0 bit is white on the bilevel page, a 0 byte is black on the grey one.
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                 r.kind == PageRaster::Bilevel ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(o.dpiX));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(o.dpiY));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    // The loop also reaches a short last strip: at 64 rows per strip, a height of 4000 would give
    // 63 strips, the last of 4000 - 62 * 64 = 32 rows.
    for (uint32_t s = 0; s * rowsPerStrip < uint32_t(r.height); ++s) {
        const int rows = std::min<int>(int(rowsPerStrip), r.height - int(s * rowsPerStrip));
        ASSERT_GE(TIFFWriteEncodedStrip(tif, s, const_cast<uchar*>(r.row(int(s * rowsPerStrip))),
                                        tmsize_t(rows) * r.bytesPerRow),
                  0);
    }
    ASSERT_TRUE(TIFFWriteDirectory(tif));
    TIFFClose(tif);
}
}  // namespace

TEST(TiffStrips, CodedInPartsAreTheBytesOfOnePass)
{
    const QString dir = testenv::freshDir(QStringLiteral("tiffstrips"));
    struct Case {
        const char* name;
        PageRaster::Kind kind;
        int w, h, compression;
    } cases[] = {{"packbits-grey", PageRaster::Gray, 3000, 4000, 1},
                 {"g4-bilevel", PageRaster::Bilevel, 4000, 6000, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageRaster r = page(c.kind, c.w, c.h);
        const TiffPageOptions o{c.compression, 300, 300, QString()};
        // The strip height is settled here and handed to writeOnePass below; with another height
        // the two files would be cut differently and could not match.
        const EncodedTiffPage coded = tiffpage::encodePage(r, o);
        // With a single block the comparison below would say nothing about joining parts.
        EXPECT_GT(coded.blocks.size(), 1u) << "coded in parts";
        const QString ours = dir + u'/' + QLatin1String(c.name) + QStringLiteral("-ours.tif");
        const QString theirs = dir + u'/' + QLatin1String(c.name) + QStringLiteral("-libtiff.tif");
        TiffDocument doc;
        doc.addEncoded(coded);
        doc.save(ours);
        writeOnePass(theirs, r, o, coded.rowsPerStrip);
        // Compared as one truth value, so a mismatch does not print both files.
        EXPECT_TRUE(fx::readAll(ours) == fx::readAll(theirs));
        const auto info = fx::run(QStringLiteral("tiffinfo"), {ours});
        EXPECT_EQ(info.exitCode, 0) << info.out.left(2000).constData();
        // Two files can agree and both be wrong, so the pixels are decoded and held against the
        // raster as well.
        EXPECT_EQ(fx::tiffPage(ours, 0), colorformat::toImage(r));
    }
}
