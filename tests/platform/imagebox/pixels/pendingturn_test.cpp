// Mirrors, quarter turns and crops on a JPEG not decoded yet wait with it; once decoded, the picture is
// exactly what the members make of decoded pixels (format, resolution and every pixel), and meanwhile
// its size, resolution and view follow as if the steps had been done.
#include "platform/imagebox/control/ImageCore.h"
#include "tests/support/TestEnv.h"
#include <QImageReader>
#include <QRandomGenerator>
#include <functional>
#include <gtest/gtest.h>

namespace {
// The fixed seed gives the same picture on every run. Red follows x (up to 190), green follows y
// (up to 189) and blue is noise, so a turned, mirrored or shifted result cannot match by chance.
QString writeJpeg(const QString& dir, const QString& name, bool grey)
{
    QImage img(96, 64, QImage::Format_RGB32);
    QRandomGenerator rng(3);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x * 2, y * 3, int(rng.bounded(256))));
    if (grey)
        img = img.convertToFormat(QImage::Format_Grayscale8);
    // The two resolutions differ on purpose: a quarter turn that forgot to swap them would go
    // unnoticed with equal values.
    img.setDotsPerMeterX(5906);  // 150 dpi across, 300 down
    img.setDotsPerMeterY(11811);
    const QString path = dir + QLatin1Char('/') + name;
    EXPECT_TRUE(img.save(path, "JPEG", 90));
    return path;
}

using Steps = std::function<void(ImageCore&)>;
}  // namespace

// Every case runs the same steps on two boxes. One is made to decode the file first, the other
// still has the undecoded JPEG when the steps arrive, and both must end with the same picture.
TEST(PendingTurn, WaitingStepsDecodeToWhatTheMembersMake)
{
    const QString dir = testenv::freshDir(QStringLiteral("pendingturn"));
    const struct {
        const char* name;
        Steps steps;
        QSize size;
    } cases[] = {
        {"mirror left-right", [](ImageCore& b) { b.ImgFlip(0); }, {96, 64}},
        {"quarter turn", [](ImageCore& b) { b.ImgRotate(90); }, {64, 96}},
        {"turn by 0 only widens", [](ImageCore& b) { b.ImgRotate(360); }, {96, 64}},
        {"turn, crop, mirror, turn back",
         [](ImageCore& b) {
             // The size goes from 96 x 64 to 64 x 96 by the turn, to 47 x 85 by the crop (50 - 3
             // by 90 - 5), stays so in the mirror and ends as 85 x 47. The crop counts in the
             // turned picture, so the order of the waiting steps matters.
             b.ImgRotate(-90);
             b.ImgCropRect(3, 5, 50, 90);
             b.ImgFlip(1);
             b.ImgRotate(270);
         },
         {85, 47}},
        {"crop to a marked rectangle that reaches past the edge",
         [](ImageCore& b) {
             // The mark is cut at the picture's edge: 96 - 40 = 56 wide and 64 - 30 = 34 high. The
             // half turn keeps that size.
             b.ImgSelectRectangle(40, 30, 200, 200);
             b.ImgCropToSelection();
             b.ImgRotate(180);
         },
         {56, 34}},
        {"crop past the picture decodes at once",
         [](ImageCore& b) {
             // This crop runs from -4 to 60 both ways, 64 x 64, and its border needs pixels in the
             // back colour that the JPEG does not have. The mirror that was waiting must be
             // applied before it.
             b.ImgFlip(0);
             b.ImgBackColor = 0x00FF00;
             b.ImgCropRect(-4, -4, 60, 60);
         },
         {64, 64}},
        {"then a pixel task",
         [](ImageCore& b) {
             // The negative needs pixel values, so it has to see the picture with the waiting turn
             // already done.
             b.ImgRotate(90);
             b.ImgNegative();
         },
         {64, 96}},
    };
    for (bool grey : {false, true}) {
        const QString jpeg = writeJpeg(dir, grey ? QStringLiteral("grey.jpg") : QStringLiteral("colour.jpg"), grey);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (grey ? " (grey)" : ""));
            ImageCore eager, lazy;
            eager.ImgLoadFile(jpeg);
            (void)eager.pixels();  // decoded first: every member works on pixels
            c.steps(eager);
            lazy.ImgLoadFile(jpeg);
            c.steps(lazy);
            // Size, resolution and source are asked before lazy.pixels(), because that call
            // decodes the file and would hide a wrong answer given while the steps still wait.
            EXPECT_EQ(lazy.imageSize(), c.size);
            EXPECT_EQ(QSize(lazy.ImgWidth(), lazy.ImgHeight()), eager.pixels().size());
            EXPECT_NEAR(lazy.dpiX(), eager.dpiX(), 0.05);
            EXPECT_NEAR(lazy.dpiY(), eager.dpiY(), 0.05);
            // Even the turn by 360, which moves no pixel, means that the file no longer stands for
            // the picture as it is.
            EXPECT_TRUE(lazy.untouchedJpegSource().isEmpty());
            const QImage& a = lazy.pixels();
            const QImage& b = eager.pixels();
            EXPECT_EQ(a.format(), b.format());
            // QImage's comparison ignores the resolution, so it is checked on its own.
            EXPECT_EQ(a.dotsPerMeterX(), b.dotsPerMeterX());
            EXPECT_EQ(a.dotsPerMeterY(), b.dotsPerMeterY());
            EXPECT_TRUE(a == b) << "pixels differ";
            // Decoding uses up the waiting steps. Any left over would be applied a second time.
            EXPECT_TRUE(lazy.pendingTurnSteps().empty());
        }
    }
}

// The key stands for the file together with its waiting steps, while the source stays the plain
// path. Both are empty once the pixels may have been changed directly.
TEST(PendingTurn, TheKeyTellsStepsAndFilesApart)
{
    const QString dir = testenv::freshDir(QStringLiteral("pendingkey"));
    const QString jpeg = writeJpeg(dir, QStringLiteral("a.jpg"), false);
    ImageCore box;
    box.ImgLoadFile(jpeg);
    const QString untouched = box.jpegBytesKey();
    EXPECT_FALSE(untouched.isEmpty());
    box.ImgFlip(0);
    const QString mirrored = box.jpegBytesKey();
    EXPECT_NE(mirrored, untouched);
    EXPECT_EQ(box.jpegBytesSource(), jpeg);
    box.ImgFlip(0);
    EXPECT_NE(box.jpegBytesKey(), untouched);  // mirrored twice is still not the file's bytes
    (void)box.mutablePixels();
    // Handing out writable pixels is enough to drop the key, even though nothing was written to
    // them.
    EXPECT_TRUE(box.jpegBytesKey().isEmpty());
    EXPECT_TRUE(box.jpegBytesSource().isEmpty());
}
