// LoadPic's three modes on phone and camera photos (HEIC, AVIF, DNG), which it takes to the decoder
// process by their extension: sizes, the picture drawn into its box, and files that do not read.
#include "foundation/imaging/LoadPic.h"
#include "tests/support/CameraSamples.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include <QFile>
#include <QImageReader>
#include <gtest/gtest.h>

namespace {

// The samples are written on the first call and shared by both tests, as encoding them for each
// test would repeat the work. Callers check ok before using a path.
const camerasamples::Set& samples()
{
    static const camerasamples::Set s = [] {
        // The limit is in megabytes and holds for the whole process, so it is raised before the
        // sample set is made.
        QImageReader::setAllocationLimit(1024);
        return camerasamples::writeSet(testenv::freshDir(QStringLiteral("camera-loadpic")));
    }();
    return s;
}

TEST(CameraLoadPic, ModesGiveTheUprightPictureAndItsOwnSize)
{
    ASSERT_TRUE(samples().ok);
    ScriptedInteraction ui;
    struct Case {
        const char* name;
        // A pointer to member names the file without its path; the path is looked up in samples()
        // inside the loop.
        QString camerasamples::Set::*file;
        int orientation;
        int mode;
        QSize box;
        QSize want;
    };
    // Orientation 6 is a quarter turn, so 640 x 480 becomes 480 x 640. Fitted into 100 x 100 that
    // is 480 x 100 / 640 = 75 wide. Mode 1 returns the fitted size and never enlarges, whereas
    // mode 2 returns the full box.
    const Case cases[] = {
        {"heic whole", &camerasamples::Set::heic, 1, 0, {-1, -1}, {640, 480}},
        {"avif whole", &camerasamples::Set::avif, 1, 0, {-1, -1}, {640, 480}},
        {"turned dng whole", &camerasamples::Set::turnedDng, 6, 0, {-1, -1}, {480, 640}},
        {"turned heic fitted", &camerasamples::Set::turnedHeic, 6, 1, {100, 100}, {75, 100}},
        {"dng fitted, never enlarged", &camerasamples::Set::dng, 1, 1, {2000, 2000}, {640, 480}},
        {"bare dng fitted", &camerasamples::Set::bareDng, 1, 1, {64, 64}, {64, 48}},
        {"turned dng thumbnail", &camerasamples::Set::turnedDng, 6, 2, {55, 40}, {55, 40}},
        {"heic thumbnail", &camerasamples::Set::heic, 1, 2, {55, 40}, {55, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t w = 0, h = 0;
        // The background of a thumbnail: OLE red (0x00BBGGRR).
        const QImage pic = LoadPic(samples().*c.file, c.mode, c.box.width(), c.box.height(), 0x0000FF, w, h);
        ASSERT_FALSE(pic.isNull());
        EXPECT_EQ(pic.size(), c.want);
        const QImage up = camerasamples::upright(samples().picture, c.orientation);
        // The out sizes describe the whole upright picture, even when the returned image is a
        // small thumbnail.
        EXPECT_EQ(QSize(w, h), up.size());
        QRect drawn = pic.rect();
        if (c.mode == 2) {
            // Works out where the picture lies in the box. An upright 480 x 640 scales to 30 x 40
            // and starts at x = (55 - 30) / 2 = 12; 640 x 480 scales to 53 x 40 and starts at 1.
            const QSize d = up.size().scaled(c.box, Qt::KeepAspectRatio);
            drawn = QRect(QPoint((c.box.width() - d.width()) / 2, (c.box.height() - d.height()) / 2), d);
            if (drawn.left() > 0) {
                EXPECT_EQ(pic.pixel(0, pic.height() / 2), qRgb(255, 0, 0));  // the background beside it
            }
        }
        // The outermost pixel ring is left out because scaling can blend it with the background.
        // The tolerance of 12 leaves room for lossy coding and different scalers.
        EXPECT_LT(
            camerasamples::meanDifference(pic.copy(drawn.adjusted(1, 1, -1, -1)),
                                          up.scaled(drawn.size()).copy(1, 1, drawn.width() - 2, drawn.height() - 2)),
            12);
    }
    // No message may have been shown along the way.
    EXPECT_TRUE(ui.messages.empty());
}

TEST(CameraLoadPic, FilesThatDoNotReadGiveNothingAndAskNothing)
{
    ASSERT_TRUE(samples().ok);
    ScriptedInteraction ui;
    const QString dir = testenv::freshDir(QStringLiteral("camera-junk"));
    // An intact JPEG is stored under a raw extension later on, to show that good contents do not
    // rescue a file with the wrong extension.
    QFile jpeg(samples().jpeg);
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    const QByteArray jpegBytes = jpeg.readAll();
    for (const char* name : {"junk.heic", "junk.hif", "junk.avif", "junk.dng", "junk.cr3", "junk.pef", "jpeg.arw"}) {
        SCOPED_TRACE(name);
        const QString path = dir + u'/' + QLatin1String(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(name).startsWith("jpeg") ? jpegBytes : QByteArray(3000, '\x11'));
        // Closing writes out the buffered bytes, so LoadPic sees the complete file.
        f.close();
        for (int mode = 0; mode < 3; ++mode) {
            int32_t w = 0, h = 0;
            EXPECT_TRUE(LoadPic(path, mode, 55, 40, 0xFFFFFF, w, h).isNull()) << mode;
        }
    }
    // The out sizes can be omitted, and a missing file gives a null image in the same quiet way.
    EXPECT_TRUE(LoadPic(dir + QStringLiteral("/missing.heic"), 0, -1, -1, 0xFFFFFF).isNull());
    EXPECT_TRUE(ui.messages.empty());
}

}
