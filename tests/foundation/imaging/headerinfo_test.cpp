/*
 * Builds TIFF, PNG, JPEG, GIF and BMP headers byte by byte, writes each to a file and compares
 * what clsImageHeaderInfo reads from it. The small builders at the top nest: integers make up
 * chunks and segments, and these make up whole files that can be cut short or altered at a known
 * offset. Expected values are given for failed reads too, so the fields left behind by a failure
 * are part of what is fixed here. Files written by Qt and ImageMagick then check the reader
 * against real encoders.
 */
#include "tests/support/TestEnv.h"
#include "core/VbError.h"
#include "foundation/imaging/clsImageHeaderInfo.h"
#include "tests/platform/imagebox/view/imagefiles_fixture.h"
#include "tests/support/PeerTools.h"
#include <QImageWriter>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// The bytes are taken out by shifting, so the result does not depend on the byte order of the
// machine.
QByteArray le16(int v) { return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF); }
QByteArray le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }
QByteArray be16(int v) { return QByteArray(1, char((v >> 8) & 0xFF)) + char(v & 0xFF); }
QByteArray be32(uint32_t v) { return be16(int(v >> 16)) + be16(int(v & 0xFFFF)); }

// A TIFF header with one directory at offset 8 and a rational after it; sizes as LONG, or SHORT when told
// (a big-endian SHORT sits in the first two bytes of the value field).
QByteArray tiff(QList<std::pair<int, uint32_t>> entries, uint32_t num = 0, uint32_t den = 0, bool big = false,
                bool shorts = false)
{
    const auto u16 = [big](int v) { return big ? be16(v) : le16(v); };
    const auto u32 = [big](uint32_t v) { return big ? be32(v) : le32(v); };
    // Header 8, entry count 2, 12 bytes per entry and a 4-byte link to the next directory. With
    // four entries the rational starts at 8 + 2 + 48 + 4 = 62.
    const uint32_t rationalAt = 8 + 2 + 12 * uint32_t(entries.size()) + 4;
    // The length is given because the literal contains a zero byte, at which a plain C string
    // would end.
    QByteArray b = (big ? QByteArray("MM\0*", 4) : QByteArray("II*\0", 4)) + u32(8) + u16(int(entries.size()));
    for (auto [tag, value] : entries) {
        // Tag 282, the horizontal resolution, stores the offset of the rational, so it keeps the
        // 4-byte form and the value in its row is ignored.
        const bool asShort = shorts && tag != 282;
        b += u16(tag) + u16(asShort ? 3 : 4) + u32(1);
        b += asShort ? u16(int(value)) + QByteArray(2, '\0') : u32(tag == 282 ? rationalAt : value);
    }
    // A zero link ends the chain of directories.
    return b + u32(0) + u32(num) + u32(den);
}

QByteArray chunk(const char* type, const QByteArray& data)
{
    // The length counts the data alone, without type or checksum. The checksum is written as zero,
    // and the reads that succeed show that it is not verified.
    return be32(uint32_t(data.size())) + type + data + le32(0);
}

QByteArray png(int w, int h, int depth, int colourType, const QByteArray& extra = {}, bool withData = true)
{
    // Thirteen bytes, as PNG prescribes: two sizes, depth, colour type and three zero bytes.
    QByteArray ihdr = be32(uint32_t(w)) + be32(uint32_t(h)) + char(depth) + char(colourType) + QByteArray(3, '\0');
    QByteArray b = QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + extra;
    if (withData)
        b += chunk("IDAT", "xx") + chunk("IEND", {});
    return b;
}

QByteArray jpeg(int marker, int w, int h, int components, const QByteArray& app0 = {})
{
    // JPEG stores the height before the width; a file cut short therefore loses the width first.
    QByteArray sof = QByteArray(1, 8) + be16(h) + be16(w) + char(components) + QByteArray(components * 3, '\1');
    // A segment length includes its own two bytes, hence the + 2.
    return QByteArray("\xFF\xD8", 2) + app0 + QByteArray(1, char(0xFF)) + char(marker) + be16(int(sof.size()) + 2) + sof
           + QByteArray("\xFF\xDA", 2) + be16(8) + QByteArray(6, '\0') + "\x12\x34\x56";
}

QByteArray jfif(int unit, int density)
{
    const QByteArray d = QByteArray("JFIF\0\1\2", 7) + char(unit) + be16(density) + be16(density) + QByteArray(2, '\0');
    return QByteArray("\xFF\xE0", 2) + be16(int(d.size()) + 2) + d;
}

// Compared in full even when result is false, because a failed read may keep the fields it had
// already filled.
struct Expect {
    bool result;
    int w, h, bpp, dpi;
    bool gray;
};

class HeaderTest : public ::testing::Test {
protected:
    QString dir = testenv::freshDir(QStringLiteral("header"));
    int n = 0;
    void check(const QByteArray& bytes, const Expect& e, const char* ext = "bin")
    {
        // The counter gives every call a new file name, and a new reader keeps values of an
        // earlier file out of the result.
        const QString path = fixtures::writeBytes(QStringLiteral("%1/f%2.%3").arg(dir).arg(++n).arg(ext), bytes);
        clsImageHeaderInfo h;
        EXPECT_EQ(h.ReadJPEG_TIFF_PNG_Header(path), e.result);
        EXPECT_EQ(h.Width(), e.w);
        EXPECT_EQ(h.Height(), e.h);
        EXPECT_EQ(h.BitsPerPixel(), e.bpp);
        EXPECT_EQ(h.dpi(), e.dpi);
        EXPECT_EQ(h.IsGray(), e.gray);
    }
};

TEST_F(HeaderTest, Tiff)
{
    SCOPED_TRACE("tiff");
    check(tiff({{256, 100}, {257, 50}}), {true, 100, 50, 24, 0, false});
    check(tiff({{256, 100}, {257, 50}, {282, 0}, {296, 2}}, 72, 1), {true, 100, 50, 24, 72, false});
    // Unit 3 is the centimetre: 118 x 2.54 = 299.72, cut to 299. The JPEG reader rounds the same
    // density to 300.
    check(tiff({{256, 100}, {257, 50}, {282, 0}, {296, 3}}, 118, 1), {true, 100, 50, 24, 299, false});
    // The sizes were stored before the division failed, so they remain while the depth is still 0.
    check(tiff({{256, 100}, {257, 50}, {282, 0}}, 72, 0), {false, 100, 50, 0, 0, false});  // zero denominator
    // 40000 is above 32767, the top of a signed 16-bit value.
    check(tiff({{256, 40000}, {257, 50}}), {false, 0, 0, 0, 0, false});                    // overflow
    // Big-endian ("MM") files are read too, sizes as SHORT or LONG.
    check(tiff({{256, 100}, {257, 50}, {282, 0}, {296, 2}}, 72, 1, true), {true, 100, 50, 24, 72, false});
    check(tiff({{256, 1200}, {257, 900}, {296, 2}}, 0, 0, true, true), {true, 1200, 900, 24, 0, false});
    check(tiff({{256, 40000}, {257, 50}}, 0, 0, true), {false, 0, 0, 0, 0, false});
    QByteArray notTiff = tiff({{256, 100}, {257, 50}}, 0, 0, true);
    // In big-endian order byte 3 is the low half of the magic number 42, so the signature no
    // longer matches.
    notTiff[3] = 43;
    check(notTiff, {false, 0, 0, 0, 0, false});
    // Fourteen bytes are the header, the entry count and the tag and type of the first entry; its
    // value is gone.
    check(tiff({{256, 100}, {257, 50}}).left(14), {true, 0, 0, 24, 0, false});  // entries cut off read as 0
    // The directory offset points far past the end. The read still succeeds, with sizes of 0.
    check(QByteArray("II*\0", 4) + le32(0xFFFFFFF0u), {true, 0, 0, 24, 0, false});
}

TEST_F(HeaderTest, Png)
{
    // Colour types 2 and 6 both report 24 bits at depth 8, so alpha is not counted. Type 3 reports
    // 8, depth 16 reports 16, and only type 0 sets the gray flag.
    check(png(64, 48, 8, 2), {true, 64, 48, 24, 0, false});
    check(png(64, 48, 8, 6), {true, 64, 48, 24, 0, false});
    check(png(64, 48, 8, 3), {true, 64, 48, 8, 0, false});
    check(png(64, 48, 16, 2), {true, 64, 48, 16, 0, false});
    check(png(64, 48, 8, 0), {true, 64, 48, 8, 0, true});
    // 2835 pixels per metre x 0.0254 = 72.009, reported as 72.
    check(png(64, 48, 8, 2, chunk("pHYs", be32(2835) + be32(2835) + char(1))), {true, 64, 48, 24, 72, false});
    // Truncated before IDAT: the reader stops at the end of the file instead of looping.
    check(png(64, 48, 8, 2, chunk("tEXt", "comment"), false), {false, 64, 48, 24, 0, false});
    // Signature 8, chunk length 4, type 4 and width 4 make 20 bytes, so the cut falls right before
    // the height.
    check(png(64, 48, 8, 2).left(20), {false, 64, 0, 0, 0, false});  // bytes past the end read as 0
    check(png(40000, 48, 8, 2), {false, 0, 0, 0, 0, false});
    check(png(64, 48, 8, 2), {true, 64, 48, 24, 0, false}, "jpg");  // the signature decides
    QByteArray huge = png(64, 48, 8, 2);
    // Offset 8 is the length field of the first chunk, which now claims almost 4 GB.
    huge.replace(8, 4, be32(0xFFFFFFF0u));
    check(huge, {false, 0, 0, 0, 0, false});
}

TEST_F(HeaderTest, Jpeg)
{
    // Without a JFIF segment the resolution is reported as 1, not 0 as for TIFF and PNG.
    check(jpeg(0xC0, 640, 480, 3), {true, 640, 480, 24, 1, false});
    check(jpeg(0xC0, 640, 480, 3, jfif(1, 300)), {true, 640, 480, 24, 300, false});
    check(jpeg(0xC0, 640, 480, 3, jfif(2, 118)), {true, 640, 480, 24, 300, false});
    // One component sets the gray flag, but the depth stays at 24.
    check(jpeg(0xC0, 640, 480, 1), {true, 640, 480, 24, 1, true});
    // Every start-of-frame marker gives the size; 0xC4 (tables), 0xC8 and 0xCC are not frames.
    for (int marker = 0xC0; marker <= 0xCF; ++marker) {
        SCOPED_TRACE(marker);
        const bool frame = marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        // For the three markers that are not frames the read still succeeds, with zero sizes and
        // no gray flag.
        check(jpeg(marker, 640, 480, 1), {true, frame ? 640 : 0, frame ? 480 : 0, 24, 1, frame});
    }
    check(jpeg(0xC0, 40000, 480, 3), {true, 0, 480, 24, 1, false});  // the failing field alone is skipped
    // Nine bytes end right after the height: start marker 2, frame marker 2, length 2, precision
    // 1, height 2.
    check(jpeg(0xC0, 640, 480, 3).left(9), {true, 0, 480, 24, 1, false});
    // Segment lengths of 0 and 1 are smaller than the length field itself; the read must still
    // come to an end.
    check(QByteArray("\xFF\xD8\xFF\xC0\x00\x00\xFF\xC0\x00\x01", 10), {true, 0, 0, 24, 1, false});
}

TEST_F(HeaderTest, FilesWrittenByQt)
{
    QImage img = fixtures::quadrants(33, 21);
    img.setDotsPerMeterX(3937);  // 100 dpi
    img.setDotsPerMeterY(3937);
    // One reader serves all three files, so each read has to replace the values of the one before.
    clsImageHeaderInfo h;
    ASSERT_TRUE(h.ReadJPEG_TIFF_PNG_Header(fixtures::writeQt(dir + "/q.jpg", img, "jpeg")));
    EXPECT_EQ(h.Width(), 33);
    EXPECT_EQ(h.Height(), 21);
    EXPECT_EQ(h.dpi(), 100);
    QImageWriter progressive(dir + "/p.jpg", "jpeg");
    // A progressive file uses another start-of-frame marker than the baseline one above.
    progressive.setProgressiveScanWrite(true);
    ASSERT_TRUE(progressive.write(img));
    ASSERT_TRUE(h.ReadJPEG_TIFF_PNG_Header(dir + "/p.jpg"));
    EXPECT_EQ(h.Width(), 33);
    EXPECT_EQ(h.Height(), 21);
    ASSERT_TRUE(h.ReadJPEG_TIFF_PNG_Header(fixtures::writeQt(dir + "/q.png", img, "png")));
    EXPECT_EQ(h.Width(), 33);
    EXPECT_EQ(h.dpi(), 100);
    EXPECT_EQ(h.BitsPerPixel(), 24);
}

// TIFFs of both byte orders as ImageMagick writes them (multipage, sizes as SHORT).
TEST_F(HeaderTest, TiffsWrittenByImageMagick)
{
    for (const char* endian : {"LSB", "MSB"}) {
        SCOPED_TRACE(endian);
        const QString path = QStringLiteral("%1/im-%2.tif").arg(dir, endian);
        // Two colours make two pages of equal size. The tool must exit with 0, or its output is
        // printed and the test stops.
        const auto r = peer::run(QStringLiteral("convert"),
                                 {QStringLiteral("-size"), QStringLiteral("300x200"), QStringLiteral("xc:red"),
                                  QStringLiteral("xc:blue"), QStringLiteral("-density"), QStringLiteral("150"),
                                  QStringLiteral("-units"), QStringLiteral("PixelsPerInch"), QStringLiteral("-endian"),
                                  QString::fromLatin1(endian), path});
        ASSERT_EQ(r.exitCode, 0) << r.out.constData();
        clsImageHeaderInfo h;
        ASSERT_TRUE(h.ReadJPEG_TIFF_PNG_Header(path));
        EXPECT_EQ(h.Width(), 300);
        EXPECT_EQ(h.Height(), 200);
        EXPECT_EQ(h.dpi(), 150);
    }
}

TEST_F(HeaderTest, MissingAndEmptyFiles)
{
    clsImageHeaderInfo h;
    // This reader reports a missing, empty or unsuitable file by returning false, while
    // ReadGIF_BMP_Header raises an error for a missing one.
    EXPECT_FALSE(h.ReadJPEG_TIFF_PNG_Header(dir + "/missing.jpg"));
    EXPECT_FALSE(h.ReadJPEG_TIFF_PNG_Header(fixtures::writeBytes(dir + "/empty.jpg", {})));
    EXPECT_FALSE(h.ReadJPEG_TIFF_PNG_Header(dir));
    EXPECT_FALSE(h.ReadJPEG_TIFF_PNG_Header(fixtures::writeBytes(dir + "/text.png", "hello")));
    // The file is closed again: it can be removed and rewritten at once.
    EXPECT_TRUE(QFile::remove(dir + "/empty.jpg"));
}

TEST_F(HeaderTest, GifAndBmp)
{
    clsImageHeaderInfo h;
    // The low three bits of the GIF flag byte hold the depth less one: 0xF7 gives 7, hence 8 bits.
    h.ReadGIF_BMP_Header(
        fixtures::writeBytes(dir + "/a.gif", QByteArray("GIF89a") + le16(640) + le16(480) + char(0xF7)));
    EXPECT_EQ(h.Width(), 640);
    EXPECT_EQ(h.Height(), 480);
    EXPECT_EQ(h.BitsPerPixel(), 8);

    // Two letters and 16 filler bytes put the width at offset 18, followed by height, planes and
    // depth.
    QByteArray bmp = "BM" + QByteArray(16, '\0') + le32(100) + le32(50) + le16(1) + le16(24);
    h.ReadGIF_BMP_Header(fixtures::writeBytes(dir + "/a.bmp", bmp));
    EXPECT_EQ(h.Width(), 100);
    EXPECT_EQ(h.Height(), 50);
    EXPECT_EQ(h.BitsPerPixel(), 24);

    // A negative height marks a BMP stored from the top row down. It raises an overflow, by which
    // time the width is already set.
    QByteArray topDown = "BM" + QByteArray(16, '\0') + le32(100) + le32(uint32_t(-50)) + le16(1) + le16(24);
    try {
        h.ReadGIF_BMP_Header(fixtures::writeBytes(dir + "/td.bmp", topDown));
        ADD_FAILURE() << "no overflow";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), vb::errOverflow);
        EXPECT_EQ(h.Width(), 100);
    }
    h.ReadGIF_BMP_Header(fixtures::writeBytes(dir + "/a.txt", "text"));
    // The width of 100 from the previous file is cleared when the format is not recognised.
    EXPECT_EQ(h.Width(), 0);
    try {
        h.ReadGIF_BMP_Header(dir + "/missing.gif");
        ADD_FAILURE() << "no error";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), vb::errFileNotFound);
    }
}

}  // namespace
