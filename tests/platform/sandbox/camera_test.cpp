// Phone and camera photos through the decoder process, as the program reads them: HEIC and AVIF from
// libheif's own encoder, DNG files laid out as cameras write them, and hostile versions of both.
#include "platform/sandbox/DecoderSandbox.h"
#include "tests/support/CameraSamples.h"
#include "tests/platform/sandbox/decoder_processes.h"
#include "tests/platform/sandbox/exif_value.h"
#include "tests/support/PeerTools.h"
#include "tests/support/TestEnv.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const camerasamples::Set& samples()
{
    static const camerasamples::Set s = camerasamples::writeSet(testenv::freshDir(QStringLiteral("camera-sandbox")));
    return s;
}

class CameraSandbox : public ::testing::Test {
protected:
    void SetUp() override
    {
        QImageReader::setAllocationLimit(1024);
        sandbox::setWallClockLimitMs(5000);
        ASSERT_TRUE(samples().ok);
    }
    void TearDown() override { sandbox::shutdownPool(); }
    QString dir = testenv::freshDir(QStringLiteral("camera-hostile"));
    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = dir + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return path;
    }
};

struct Sample {
    const char* name;
    QString camerasamples::Set::*file;
    int orientation;  // how the file turns the stored picture
};

const Sample kSamples[] = {
    {"heic", &camerasamples::Set::heic, 1},
    {"avif", &camerasamples::Set::avif, 1},
    {"turned heic", &camerasamples::Set::turnedHeic, 6},
    {"dng", &camerasamples::Set::dng, 1},
    {"turned dng", &camerasamples::Set::turnedDng, 6},
    {"bare dng", &camerasamples::Set::bareDng, 1},
};

TEST_F(CameraSandbox, PicturesComeBackUprightAndCloseToTheirSource)
{
    const auto& s = samples();
    for (const Sample& c : kSamples) {
        SCOPED_TRACE(c.name);
        const QString path = s.*c.file;
        const QImage expected = camerasamples::upright(s.picture, c.orientation);
        const sandbox::CameraPicture whole = sandbox::decodeCameraPicture(path);
        ASSERT_FALSE(whole.image.isNull());
        EXPECT_EQ(whole.image.size(), expected.size());
        EXPECT_EQ(whole.fullSize, expected.size());
        EXPECT_FALSE(whole.embedded);
        EXPECT_LE(camerasamples::meanDifference(expected, whole.image), 4.0);
        EXPECT_EQ(sandbox::cameraPictureSize(path), expected.size());

        // A thumbnail box: the file's own thumbnail or preview (but for the bare DNG), upright.
        const sandbox::CameraPicture thumb = sandbox::decodeCameraPicture(path, QSize(128, 128));
        ASSERT_FALSE(thumb.image.isNull());
        EXPECT_EQ(thumb.embedded, c.file != &camerasamples::Set::bareDng);
        EXPECT_EQ(thumb.fullSize, expected.size());
        EXPECT_LE(camerasamples::meanDifference(thumb.image, expected), 6.0);
    }
}

// HEIC and AVIF written by other programs through libheif: libvips (which keeps the JPEG's EXIF) and
// ImageMagick; neither stores a thumbnail, so a box gets a reduced decode.
TEST_F(CameraSandbox, FilesOfOtherProgramsRead)
{
    const auto& s = samples();
    struct Tool {
        const char* program;
        QStringList args;
        QString output;
    };
    const Tool tools[] = {
        {"vips",
         {QStringLiteral("copy"), s.jpeg, dir + QStringLiteral("/vips.heic")},
         dir + QStringLiteral("/vips.heic")},
        {"vips",
         {QStringLiteral("copy"), s.jpeg, dir + QStringLiteral("/vips.avif[compression=av1]")},
         dir + QStringLiteral("/vips.avif")},
        {"convert", {s.jpeg, dir + QStringLiteral("/magick.avif")}, dir + QStringLiteral("/magick.avif")},
    };
    for (const Tool& t : tools) {
        SCOPED_TRACE(t.output.toStdString());
        const peer::Result r = peer::run(QString::fromLatin1(t.program), t.args, 120000);
        ASSERT_TRUE(r.exitCode == 0) << r.out.toStdString();
        const sandbox::CameraPicture whole = sandbox::decodeCameraPicture(t.output);
        ASSERT_EQ(whole.image.size(), s.picture.size());
        EXPECT_LE(camerasamples::meanDifference(s.picture, whole.image), 4.0);
        const sandbox::CameraPicture thumb = sandbox::decodeCameraPicture(t.output, QSize(100, 100));
        EXPECT_FALSE(thumb.embedded);
        EXPECT_EQ(thumb.image.size(), QSize(213, 160));  // blocks of 3 x 3: no less than twice 100 x 75
        EXPECT_EQ(thumb.fullSize, s.picture.size());
    }
}

TEST_F(CameraSandbox, ExifComesFromTheDecoder)
{
    const auto& s = samples();
    for (const QString& path : {s.heic, s.avif, s.turnedHeic, s.dng}) {
        SCOPED_TRACE(path.toStdString());
        const sandbox::CameraMetadata md = sandbox::readCameraMetadata(path);
        ASSERT_TRUE(md.read);
        EXPECT_EQ(sandboxfx::exifValue(md.exif, "Exif.Image.Make"), camerasamples::kMake);
        EXPECT_EQ(sandboxfx::exifValue(md.exif, "Exif.Photo.DateTimeOriginal"), camerasamples::kDateTimeOriginal);
    }
    // A DNG without EXIF reads, with nothing to show.
    const sandbox::CameraMetadata bare = sandbox::readCameraMetadata(s.bareDng);
    EXPECT_TRUE(bare.read);
    EXPECT_EQ(sandboxfx::exifValue(bare.exif, "Exif.Photo.DateTimeOriginal"), "");
}

// Hostile files: each "cannot read", within the decoder's time limit, and the decoders go on serving.
TEST_F(CameraSandbox, HostileFilesCannotBeRead)
{
    const auto& s = samples();
    sandbox::setWallClockLimitMs(3000);
    const QByteArray heic = testenv::readFile(s.heic), dng = testenv::readFile(s.bareDng);
    const QStringList files{
        write(QStringLiteral("truncated.heic"), heic.left(heic.size() / 2)),
        write(QStringLiteral("header.heic"), heic.left(40)),
        write(QStringLiteral("huge.heic"), camerasamples::withDeclaredSize(heic, 60000, 60000)),
        write(QStringLiteral("huger.heic"), camerasamples::withDeclaredSize(heic, 0xFFFFFFFFu, 0xFFFFFFFFu)),
        write(QStringLiteral("cut.dng"), dng.left(dng.size() * 2 / 3)),
        write(QStringLiteral("cut.nef"), dng.left(dng.size() / 3)),
        write(QStringLiteral("jpeg.heic"), testenv::readFile(s.jpeg)),
        write(QStringLiteral("jpeg.cr2"), testenv::readFile(s.jpeg)),
        write(QStringLiteral("empty.avif"), QByteArray()),
        write(QStringLiteral("noise.raf"), QByteArray(100000, '\x5a')),
    };
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        QElapsedTimer t;
        t.start();
        EXPECT_TRUE(sandbox::decodeCameraPicture(path).image.isNull());
        EXPECT_TRUE(sandbox::decodeCameraPicture(path, QSize(128, 128)).image.isNull());
        EXPECT_LT(t.elapsed(), 2 * 3000 + 1000);
    }
    // The huge ones do not even announce a size.
    EXPECT_FALSE(sandbox::cameraPictureSize(files.at(2)).isValid());
    EXPECT_FALSE(sandbox::cameraPictureSize(files.at(3)).isValid());
    EXPECT_FALSE(sandbox::decodeCameraPicture(s.heic).image.isNull());
}

// EXIF that exiv2 refuses makes it describe an error, which once looked for its message catalogue behind
// the filter and so ended the decoder: now the answer is "cannot read" from a decoder that goes on.
TEST_F(CameraSandbox, RefusedExifLeavesTheDecoderRunning)
{
    const QString regressions = testenv::sourceDir() + QStringLiteral("/tests/fuzz/regressions/");
    const QList<QPair<QString, QString>> files{
        {QStringLiteral("raw/exiv2-message-catalogue"), QStringLiteral("x.dng")},
        {QStringLiteral("heif/exiv2-message-catalogue"), QStringLiteral("x.avif")}};
    for (const auto& [input, name] : files) {
        SCOPED_TRACE(input.toStdString());
        sandbox::shutdownPool();
        ASSERT_TRUE(sandbox::cameraPictureSize(samples().dng).isValid());  // one decoder, idle
        const QList<int> before = sandboxfx::decoderChildren();
        ASSERT_EQ(before.size(), 1);
        // The fuzz input without its two bytes of choices.
        const QByteArray bytes = testenv::readFile(regressions + input).mid(2);
        ASSERT_FALSE(bytes.isEmpty());
        const QString path = write(name, bytes);
        const sandbox::CameraMetadata md = sandbox::readCameraMetadata(path);
        EXPECT_TRUE(md.exif.isEmpty());
        EXPECT_EQ(sandboxfx::decoderChildren(), before);
    }
}

// Several threads at once, as the listing's prefetch and the page pipeline call it.
TEST_F(CameraSandbox, ThreadsDecodeAtOnce)
{
    const auto& s = samples();
    std::vector<std::thread> threads;
    std::vector<int> good(8, 0);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            // The thumbnail of the HEIC, the preview of the DNG, both turned upright.
            const QString path = i % 2 ? s.turnedHeic : s.turnedDng;
            const QSize expected = i % 2 ? QSize(120, 160) : QSize(240, 320);
            for (int k = 0; k < 3; ++k)
                good[size_t(i)] += sandbox::decodeCameraPicture(path, QSize(100, 100)).image.size() == expected;
        });
    for (auto& t : threads)
        t.join();
    for (int g : good)
        EXPECT_EQ(g, 3);
}

}
