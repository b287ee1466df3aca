// Thumbnails of JPEG photos (LoadPic mode 2): the embedded EXIF preview when it fits, the scaled decode
// otherwise, both upright by the EXIF Orientation; big progressive decodes share one budget.
#include "foundation/imaging/EmbeddedThumbnail.h"
#include "foundation/imaging/LoadPic.h"
#include "foundation/imaging/cGDIP.h"
#include "tests/support/TestEnv.h"
#include <QImageWriter>
#include <QProcess>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {
bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 60 && std::abs(qGreen(a) - qGreen(b)) < 60
           && std::abs(qBlue(a) - qBlue(b)) < 60;
}

// Left half red, right half blue: which way up a thumbnail is shows in its colours.
QString twoColourJpeg(const QString& path, QSize size, bool progressive = false)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::blue);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x)
            img.setPixel(x, y, qRgb(255, 0, 0));
    QImageWriter w(path, "jpeg");
    w.setQuality(90);
    w.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(w.write(img));
    return path;
}

int exiftool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("exiftool"),
            QStringList{QStringLiteral("-q"), QStringLiteral("-overwrite_original")} + args);
    p.waitForFinished(60000);
    return p.exitCode();
}

// Embeds a solid green preview of the given size.
void embed(const QString& path, QSize preview)
{
    QImage thumb(preview, QImage::Format_RGB32);
    thumb.fill(Qt::green);
    const QString t = path + QStringLiteral(".t.jpg");
    ASSERT_TRUE(thumb.save(t, "JPEG", 90));
    ASSERT_EQ(exiftool({QStringLiteral("-ThumbnailImage<=") + t, path}), 0);
}

QRgb centre(const QImage& img) { return img.pixel(img.width() / 2, img.height() / 2); }
}  // namespace

TEST(Thumbnails, EmbeddedPreviewOnlyWhenItFitsTheImage)
{
    const QString dir = testenv::freshDir(QStringLiteral("thumbs"));
    struct Case {
        const char* name;
        QSize preview;
        bool used;
    };
    // The box is 55 x 40: a 4:3 picture is drawn at 53 x 40.
    const Case cases[] = {{"fits", {160, 120}, true},
                          {"stale proportions", {160, 90}, false},
                          {"letterboxed", {160, 124}, false},
                          {"within 1%", {160, 121}, true},
                          {"smaller than drawn", {48, 36}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            twoColourJpeg(dir + QStringLiteral("/%1.jpg").arg(QLatin1String(c.name)).replace(' ', '_'), {800, 600});
        embed(path, c.preview);
        int32_t w = 0, h = 0;
        const QImage t = LoadPic(path, 2, 55, 40, 0xFFFFFF, w, h);
        ASSERT_EQ(t.size(), QSize(55, 40));
        EXPECT_EQ(QSize(w, h), QSize(800, 600));
        EXPECT_EQ(near(centre(t), qRgb(0, 255, 0)), c.used);
        if (!c.used) {
            EXPECT_TRUE(near(t.pixel(10, 20), qRgb(255, 0, 0)));
            EXPECT_TRUE(near(t.pixel(44, 20), qRgb(0, 0, 255)));
        }
    }
    // No preview at all: the scaled decode.
    const QString plain = twoColourJpeg(dir + QStringLiteral("/plain.jpg"), {800, 600});
    const QImage t = LoadPic(plain, 2, 55, 40, 0xFFFFFF);
    EXPECT_TRUE(near(t.pixel(10, 20), qRgb(255, 0, 0)));
}

TEST(Thumbnails, OrientationTurnsBothRoadsUpright)
{
    const QString dir = testenv::freshDir(QStringLiteral("orient"));
    for (const bool withPreview : {false, true}) {
        SCOPED_TRACE(withPreview);
        const QString path = twoColourJpeg(dir + QStringLiteral("/o%1.jpg").arg(withPreview), {800, 600});
        if (withPreview) {
            // A preview of the same two halves, so its way up shows too.
            QImage thumb(160, 120, QImage::Format_RGB32);
            thumb.fill(Qt::blue);
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 80; ++x)
                    thumb.setPixel(x, y, qRgb(255, 0, 0));
            thumb.setPixel(0, 0, qRgb(0, 255, 0));
            const QString tp = path + QStringLiteral(".t.jpg");
            ASSERT_TRUE(thumb.save(tp, "JPEG", 95));
            ASSERT_EQ(exiftool({QStringLiteral("-ThumbnailImage<=") + tp, path}), 0);
        }
        // 6: the stored picture is turned 90 degrees clockwise to be upright, so its left half goes on top.
        ASSERT_EQ(exiftool({QStringLiteral("-n"), QStringLiteral("-Orientation=6"), path}), 0);
        const QImage t = LoadPic(path, 2, 55, 40, 0xFFFFFF);
        ASSERT_EQ(t.size(), QSize(55, 40));
        EXPECT_TRUE(near(t.pixel(27, 8), qRgb(255, 0, 0))) << std::hex << t.pixel(27, 8);
        EXPECT_TRUE(near(t.pixel(27, 32), qRgb(0, 0, 255))) << std::hex << t.pixel(27, 32);
        // Drawn 30 x 40 in the middle: white on either side.
        EXPECT_TRUE(near(t.pixel(3, 20), qRgb(255, 255, 255)));
    }
}

TEST(Thumbnails, BigProgressiveDecodesShareOneBudget)
{
    const QString dir = testenv::freshDir(QStringLiteral("progressive"));
    const QString path = twoColourJpeg(dir + QStringLiteral("/big.jpg"), {3000, 2000}, true);
    ASSERT_TRUE(thumbnails::isProgressiveJpeg(path));
    EXPECT_FALSE(thumbnails::isProgressiveJpeg(twoColourJpeg(dir + QStringLiteral("/base.jpg"), {300, 200})));
    const qint64 one = thumbnails::progressiveDecodeBytes({3000, 2000}, 3);
    thumbnails::DecodeBudget::setLimit(one * 2);
    thumbnails::DecodeBudget::resetHighWater();
    cGDIP& gdip = currentGdip();
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            int32_t w = 0, h = 0;
            const QImage t = gdip.LoadPictureGDIPlus(path, 2, 55, 40, 0xFFFFFF, true, w, h);
            EXPECT_EQ(t.size(), QSize(55, 40));
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_GE(thumbnails::DecodeBudget::highWater(), one);
    EXPECT_LE(thumbnails::DecodeBudget::highWater(), one * 2);
    thumbnails::DecodeBudget::setLimit(qint64(512) << 20);
}
