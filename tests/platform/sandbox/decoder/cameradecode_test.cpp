// The decoders of phone and camera photos called directly (in this process, without the sandbox around
// them): what they make of files libheif's own encoder and a camera-like DNG writer made from one picture.
#include "platform/sandbox/decoder/CameraMetadata.h"
#include "platform/sandbox/decoder/CameraPicture.h"
#include "platform/sandbox/decoder/HeifDecode.h"
#include "platform/sandbox/decoder/RawDecode.h"
#include "tests/platform/sandbox/exif_value.h"
#include "tests/support/CameraSamples.h"
#include "tests/support/TestEnv.h"
#include <cstring>
#include <gtest/gtest.h>

namespace {

// 1 GiB in bytes, handed to each decode and to fromSamples as their limit.
constexpr int64_t kLimit = int64_t(1024) * 1024 * 1024;

// The static is built on the first call, which sets up the three libraries' wrappers once and only
// then writes the files. Tests that decode fetch the samples first, so no decoder runs before its
// initialise call. Callers check ok before using the paths.
const camerasamples::Set& samples()
{
    static const camerasamples::Set s = [] {
        heifdecode::initialise(0);
        rawdecode::initialise(2);
        camerametadata::initialise();
        return camerasamples::writeSet(testenv::freshDir(QStringLiteral("cameradecode")));
    }();
    return s;
}

// A view, not a copy: the pointer holds only while the byte array lives unchanged.
const unsigned char* u(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

// Source rows are read as packed, width * 4 bytes apart, while the target row comes from scanLine.
// Format_RGB32 lies in memory as blue, green, red and a filler byte on a little-endian machine, so
// the rows can be copied without swapping channels.
QImage imageOf(const camerapicture::Picture& p)
{
    QImage img(int(p.width), int(p.height), QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(img.scanLine(y), p.bgra.data() + y * p.width * 4, size_t(p.width) * 4);
    return img;
}

using Decode = bool (*)(const unsigned char*, size_t, camerapicture::Size, int64_t, camerapicture::Picture&);

struct Case {
    const char* name;
    QString camerasamples::Set::*file;
    Decode decode;
    int orientation;   // how the file turns the stored picture
    double tolerance;  // mean difference to the source picture
};

// Orientation 6 is a quarter turn clockwise for display, so the 640 x 480 source comes out as 480
// x 640. Raw files get a wider tolerance than HEIF ones.
const Case kCases[] = {
    {"heic", &camerasamples::Set::heic, heifdecode::decode, 1, 3.0},
    {"avif", &camerasamples::Set::avif, heifdecode::decode, 1, 3.0},
    {"turned heic", &camerasamples::Set::turnedHeic, heifdecode::decode, 6, 3.0},
    {"dng", &camerasamples::Set::dng, rawdecode::decode, 1, 4.0},
    {"turned dng", &camerasamples::Set::turnedDng, rawdecode::decode, 6, 4.0},
    {"bare dng", &camerasamples::Set::bareDng, rawdecode::decode, 1, 4.0},
};

// An empty box asks for the whole picture, so the returned size and the full size must agree and
// no embedded thumbnail may stand in.
TEST(CameraDecode, WholePictureIsUprightAndCloseToItsSource)
{
    const auto& s = samples();
    ASSERT_TRUE(s.ok);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = testenv::readFile(s.*c.file);
        camerapicture::Picture p;
        ASSERT_TRUE(c.decode(u(file), size_t(file.size()), {}, kLimit, p));
        const QImage expected = camerasamples::upright(s.picture, c.orientation);
        EXPECT_EQ(p.width, expected.width());
        EXPECT_EQ(p.height, expected.height());
        EXPECT_EQ(p.full.width, p.width);
        EXPECT_EQ(p.full.height, p.height);
        EXPECT_FALSE(p.embedded);
        const double d = camerasamples::meanDifference(expected, imageOf(p));
        // Without this lower bound a negative result would pass the check below.
        EXPECT_GE(d, 0);
        EXPECT_LE(d, c.tolerance);
    }
}

TEST(CameraDecode, BoxTakesTheFilesOwnThumbnailWhereItFits)
{
    const auto& s = samples();
    ASSERT_TRUE(s.ok);
    struct Box {
        const char* name;
        QString camerasamples::Set::*file;
        Decode decode;
        int orientation;
        camerapicture::Size box;
        bool embedded;
        camerapicture::Size got;  // the pixels handed back
    };
    // The picture keeps its 4:3 shape inside the box. For the bare DNG a box of 80 x 80 draws 80 x
    // 60, and twice that is 160 x 120, so the half-size 320 x 240 is averaged in blocks of 2 x 2.
    // A box of 400 x 400 draws 400 x 300, more than the 320 x 240 preview offers, so the raw data
    // is developed and no averaging follows.
    const Box boxes[] = {
        // heif-enc -t 160: a 160 x 120 thumbnail stands in for a 128-pixel box, not for a 300-pixel one
        {"heic small box", &camerasamples::Set::heic, heifdecode::decode, 1, {128, 128}, true, {160, 120}},
        {"heic big box", &camerasamples::Set::heic, heifdecode::decode, 1, {300, 300}, false, {640, 480}},
        {"avif small box", &camerasamples::Set::avif, heifdecode::decode, 1, {100, 75}, true, {160, 120}},
        // the file's rotation applies to its thumbnail too
        {"turned heic", &camerasamples::Set::turnedHeic, heifdecode::decode, 6, {128, 128}, true, {120, 160}},
        // the 320 x 240 JPEG preview, turned upright by the file's orientation
        {"dng", &camerasamples::Set::dng, rawdecode::decode, 1, {160, 160}, true, {320, 240}},
        {"turned dng", &camerasamples::Set::turnedDng, rawdecode::decode, 6, {160, 160}, true, {240, 320}},
        // no preview: half-size development, then whole blocks averaged down to twice the drawn size
        {"bare dng", &camerasamples::Set::bareDng, rawdecode::decode, 1, {80, 80}, false, {160, 120}},
        {"dng preview too small", &camerasamples::Set::dng, rawdecode::decode, 1, {400, 400}, false, {320, 240}},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.name);
        const QByteArray file = testenv::readFile(s.*b.file);
        camerapicture::Picture p;
        ASSERT_TRUE(b.decode(u(file), size_t(file.size()), b.box, kLimit, p));
        EXPECT_EQ(p.embedded, b.embedded);
        EXPECT_EQ(p.width, b.got.width);
        EXPECT_EQ(p.height, b.got.height);
        // The full size describes the upright original even when a thumbnail is returned: the
        // turned HEIC hands back 120 x 160 pixels but reports 480 x 640.
        const QImage expected = camerasamples::upright(s.picture, b.orientation);
        EXPECT_EQ(p.full.width, expected.width());
        EXPECT_EQ(p.full.height, expected.height());
        // Sizes may differ here, as with 160 x 120 against 640 x 480, and the bound is looser than
        // the tolerances for whole pictures.
        EXPECT_LE(camerasamples::meanDifference(imageOf(p), expected), 6.0);
    }
}

// The size read without decoding must already include the file's rotation, or a caller's layout
// would disagree with the picture decoded later.
TEST(CameraDecode, SizeWithoutDecoding)
{
    const auto& s = samples();
    ASSERT_TRUE(s.ok);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = testenv::readFile(s.*c.file);
        camerapicture::Size full;
        // The table holds only decode functions, so comparing the pointer tells which family's
        // size function belongs to the case.
        const bool heif = c.decode == heifdecode::decode;
        ASSERT_TRUE(heif ? heifdecode::size(u(file), size_t(file.size()), full)
                         : rawdecode::size(u(file), size_t(file.size()), full));
        const QImage expected = camerasamples::upright(s.picture, c.orientation);
        EXPECT_EQ(full.width, expected.width());
        EXPECT_EQ(full.height, expected.height());
    }
}

// The two families take different routes. HEIF hands out the stored TIFF block, which goes through
// cleanExif before it is read; rawMetadata returns a block that is checked as it comes. The bare
// DNG is left out because it carries no EXIF.
TEST(CameraDecode, ExifOfHeifAndRaw)
{
    const auto& s = samples();
    ASSERT_TRUE(s.ok);
    for (const QString& path : {s.heic, s.turnedHeic, s.avif}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray file = testenv::readFile(path);
        std::string tiff, xmp;
        ASSERT_TRUE(heifdecode::metadata(u(file), size_t(file.size()), tiff, xmp));
        const std::string exif =
            camerametadata::cleanExif(reinterpret_cast<const unsigned char*>(tiff.data()), tiff.size());
        EXPECT_EQ(sandboxfx::exifValue(exif, "Exif.Image.Make"), camerasamples::kMake);
        EXPECT_EQ(sandboxfx::exifValue(exif, "Exif.Image.Model"), camerasamples::kModel);
        EXPECT_EQ(sandboxfx::exifValue(exif, "Exif.Photo.DateTimeOriginal"), camerasamples::kDateTimeOriginal);
    }
    for (const QString& path : {s.dng, s.turnedDng}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray file = testenv::readFile(path);
        std::string exif, xmp;
        ASSERT_TRUE(camerametadata::rawMetadata(u(file), size_t(file.size()), exif, xmp));
        EXPECT_EQ(sandboxfx::exifValue(exif, "Exif.Image.Make"), camerasamples::kMake);
        EXPECT_EQ(sandboxfx::exifValue(exif, "Exif.Image.Artist"), camerasamples::kArtist);
        EXPECT_EQ(sandboxfx::exifValue(exif, "Exif.Photo.DateTimeOriginal"), camerasamples::kDateTimeOriginal);
        // what lays out the file's own data stays behind
        EXPECT_EQ(sandboxfx::exifValue(exif, "Exif.Image.StripOffsets"), "");
        EXPECT_EQ(sandboxfx::exifValue(exif, "Exif.Image.SubIFDs"), "");
    }
}

TEST(CameraDecode, HostileFilesAreRefused)
{
    const auto& s = samples();
    ASSERT_TRUE(s.ok);
    // The bare DNG has no preview, so a cut copy cannot be answered with an intact embedded
    // picture.
    const QByteArray heic = testenv::readFile(s.heic), dng = testenv::readFile(s.bareDng);
    struct Hostile {
        const char* name;
        QByteArray bytes;
        Decode decode;
    };
    // The declared sizes test the arithmetic as well as the limit. 60000 x 60000 at 4 bytes a
    // pixel is 14.4 billion bytes, far above kLimit; 2^31 x 2^31 x 4 is 2^64, which wraps to 0 in
    // 64 bits and would look small to an unchecked product.
    const Hostile files[] = {
        {"truncated heic", heic.left(heic.size() / 2), heifdecode::decode},
        {"heic header only", heic.left(64), heifdecode::decode},
        {"heic of 60000 x 60000", camerasamples::withDeclaredSize(heic, 60000, 60000), heifdecode::decode},
        {"heic of 2^31 x 2^31", camerasamples::withDeclaredSize(heic, 0x80000000u, 0x80000000u), heifdecode::decode},
        {"cut dng", dng.left(dng.size() * 2 / 3), rawdecode::decode},
        {"dng header only", dng.left(600), rawdecode::decode},
        {"jpeg as raw", testenv::readFile(s.jpeg), rawdecode::decode},
        {"dng as heif", dng, heifdecode::decode},
    };
    for (const Hostile& h : files) {
        SCOPED_TRACE(h.name);
        // An empty array would be refused for the wrong reason, for instance when a sample could
        // not be read.
        ASSERT_FALSE(h.bytes.isEmpty());
        // Both ways in are tried, as a box may take the thumbnail route and no box asks for the
        // whole picture.
        for (const camerapicture::Size box : {camerapicture::Size{}, camerapicture::Size{128, 128}}) {
            camerapicture::Picture p;
            EXPECT_FALSE(h.decode(u(h.bytes), size_t(h.bytes.size()), box, kLimit, p));
        }
    }
}

TEST(CameraPicture, OrientationTurnsAsExifSays)
{
    // A 3 x 2 picture with distinct pixels, turned each way and compared with Qt's transforms.
    QImage stored(3, 2, QImage::Format_RGB32);
    // Each pixel gets its own colour, such as (160, 120, 13) at x 2, y 1, so a misplaced one
    // shows. The unequal sides also reveal a turn that forgets to swap width and height.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            stored.setPixel(x, y, qRgb(x * 80, y * 120, 10 + x + y));
    for (int o = 1; o <= 8; ++o) {
        SCOPED_TRACE(o);
        // Three samples a pixel make 9 bytes a row, but QImage pads rows to a multiple of 4, so
        // the stride passed on is 12.
        const QImage rgb = stored.convertToFormat(QImage::Format_RGB888);
        camerapicture::Picture p;
        ASSERT_TRUE(camerapicture::fromSamples(rgb.constBits(), 3, 2, rgb.bytesPerLine(), 3, kLimit, p));
        // Turns p in place, which is why each orientation starts from a fresh picture. Turning
        // only moves pixels, so the comparison is exact.
        camerapicture::orient(p, o);
        EXPECT_EQ(imageOf(p), camerasamples::upright(stored, o));
    }
}

}
