/*
 * Sets an image and the ImgMerge or ImgText fields on an ImageCore, makes one merge or draw call
 * and reads the outcome from pixels(). The helper inked reduces that outcome to the rectangle
 * around all pixels that differ from the background, which is then compared with the expected
 * place and size. Fields keep their values from one call to the next, so later steps of a test
 * build on the settings of earlier ones.
 */
#include "platform/imagebox/control/ImageCore.h"
#include "core/OleColor.h"
#include "tests/support/TestEnv.h"
#include "core/VbError.h"
#include <QDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
QImage filled(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Grows a rectangle by one pixel at a time; it stays null when the whole image has the background
// colour.
QRect inked(const QImage& img, QColor background)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) != background)
                r |= QRect(x, y, 1, 1);
    return r;
}
}

TEST(ImgMerge, PlacementsTransparencyAndKeyColour)
{
    ImageCore box;
    box.setImage(filled(100, 80, Qt::white));
    QImage piece = filled(10, 6, Qt::black);
    piece.setPixelColor(0, 0, Qt::red);
    box.ImgMergePlacement = 1;
    box.ImgMergeX = 30;
    box.ImgMergeY = 50;
    box.ImgMergeTransparent = true;
    box.ImgMergeTransparentColor = ole::rgb(255, 0, 0);
    box.ImgMergeBitmap(piece);
    // The piece's red corner is left out, yet the rectangle is still 10 x 6 because black pixels
    // remain in its first row and first column.
    EXPECT_EQ(inked(box.pixels(), Qt::white), QRect(30, 50, 10, 6));
    EXPECT_EQ(box.pixels().pixelColor(30, 50), QColor(Qt::white));  // key colour left out
    EXPECT_EQ(box.pixels().pixelColor(31, 50), QColor(Qt::black));

    box.setImage(filled(100, 80, Qt::white));
    box.ImgMergeTransparent = false;
    box.ImgMergeTransparency = 50;
    box.ImgMergePlacement = 0;
    box.ImgMergeBitmap(piece);
    // Placement 0 centres: (100 - 10) / 2 = 45 and (80 - 6) / 2 = 37. The X and Y left from the
    // first merge have no effect.
    EXPECT_EQ(inked(box.pixels(), Qt::white), QRect(45, 37, 10, 6));
    // Half of black over white is about 128.
    EXPECT_NEAR(box.pixels().pixelColor(50, 40).red(), 128, 2);

    // 25 x 13 is no multiple of the 10 x 6 tile, so the last column and row of tiles must be cut
    // off, not left out.
    box.setImage(filled(25, 13, Qt::white));
    box.ImgMergeTransparency = 0;
    box.ImgMergePlacement = 2;
    box.ImgMergeBitmap(filled(10, 6, Qt::black));
    EXPECT_TRUE(inked(box.pixels(), Qt::black).isNull());  // tiles cover everything
}

TEST(ImgMerge, FileMustBeARegularPicture)
{
    const QString dir = testenv::freshDir(QStringLiteral("merge"));
    const QString pic = dir + QStringLiteral("/logo.png");
    filled(4, 4, Qt::blue).save(pic);
    // Opening a pipe for reading waits for a writer, and none ever comes here.
    const QString fifo = dir + QStringLiteral("/pipe.png");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString text = dir + QStringLiteral("/note.png");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();

    ImageCore box;
    box.setImage(filled(20, 20, Qt::white));
    box.ImgMergePlacement = 1;
    box.ImgMergeFile(pic);
    EXPECT_EQ(box.pixels().pixelColor(1, 1), QColor(Qt::blue));
    // Gives the number of the error raised, or 0 when the merge went through.
    auto err = [&](const QString& p) {
        try {
            box.ImgMergeFile(p);
        } catch (const VbError& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(err(fifo), vb::errFileNotFound);  // never opened, so never blocks
    EXPECT_EQ(err(dir), vb::errFileNotFound);
    EXPECT_EQ(err(text), vb::errInvalidPicture);
}

TEST(ImgText, MeasuredAt96DpiWhateverTheImageResolution)
{
    ImageCore a, b;
    QImage lo = filled(400, 200, Qt::white);
    QImage hi = lo;
    // 11811 dots per metre * 0.0254 = 300 dots per inch.
    hi.setDotsPerMeterX(11811);  // 300 dpi
    hi.setDotsPerMeterY(11811);
    a.setImage(lo);
    b.setImage(hi);
    for (ImageCore* box : {&a, &b}) {
        box->ImgFont.Name = QStringLiteral("DejaVu Sans");
        box->ImgFont.Size = 24;
        // Without a background block, inked sees the letters alone.
        box->ImgTextTransparent = true;
        box->ImgTextColor = 0;
        box->ImgDrawText(10, 10, QStringLiteral("Hello"));
    }
    EXPECT_EQ(a.ImgTextWidth(QStringLiteral("Hello")), b.ImgTextWidth(QStringLiteral("Hello")));
    EXPECT_EQ(a.ImgTextHeight(QStringLiteral("Hello")), 38);  // 24 pt = 32 px of DejaVu Sans
    EXPECT_EQ(inked(a.pixels(), Qt::white), inked(b.pixels(), Qt::white));
    EXPECT_EQ(a.ImgTextHeight(QStringLiteral("a\nb")) > a.ImgTextHeight(QStringLiteral("a")), true);
}

TEST(ImgText, AlignmentBackgroundAndAngle)
{
    ImageCore box;
    box.setImage(filled(300, 300, Qt::white));
    box.ImgFont.Size = 20;
    // The filled background makes inked measure the whole text block instead of the strokes of the
    // letters.
    box.ImgTextTransparent = false;
    box.ImgTextBackColor = ole::rgb(0, 0, 255);
    box.ImgTextAlignment = 2;  // ends at the anchor
    const QString t = QStringLiteral("Wide text");
    const int tw = box.ImgTextWidth(t), th = box.ImgTextHeight(t);
    box.ImgDrawText(250, 20, t);
    EXPECT_EQ(inked(box.pixels(), Qt::white), QRect(250 - tw, 20, tw, th));

    box.setImage(filled(300, 300, Qt::white));
    box.ImgTextAlignment = 0;
    box.ImgTextAngle = -90;  // reads downwards, block left of the anchor
    box.ImgDrawText(100, 10, t);
    const QRect r = inked(box.pixels(), Qt::white);
    // Turned by a quarter, the block is th wide and tw high. It covers x from 100 - th to 99, as
    // QRect::right() is the last column inside. The tolerances allow for the edges of rotated
    // drawing.
    EXPECT_NEAR(r.left(), 100 - th, 1);
    EXPECT_NEAR(r.right(), 99, 1);
    EXPECT_NEAR(r.top(), 10, 1);
    EXPECT_NEAR(r.height(), tw, 2);
}
