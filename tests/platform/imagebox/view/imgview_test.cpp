/*
 * Exercises the image control through its public interface without showing a widget: loading,
 * saving, snapshots, view geometry, the overlay and pixel access. Each test gets a fresh folder
 * name and a four-colour picture from the fixture, writes its own input files there and loads them
 * into a view. A derived view logs the load and save hooks, which shows both that they ran and
 * with what arguments. Failures are observed as error numbers returned by errorOf, and results are
 * checked through the control, Qt or the tiffinfo tool.
 */
#include "platform/imagebox/view/ImgView.h"
#include "tests/support/TestEnv.h"
#include "tests/support/ErrorOf.h"
#include "tests/platform/imagebox/view/imagefiles_fixture.h"
#include <FreeImage.h>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include "tests/support/PeerTools.h"
#include <gtest/gtest.h>

namespace {

// A control without a widget that records the load and save hooks.
struct View : ImgView {
    // Hook calls in the order they arrive; an empty list after a failed load proves that no hook
    // ran.
    QStringList events;
    void afterLoad(const QString& path, int page) override
    {
        events << QStringLiteral("load %1 %2").arg(path).arg(page);
    }
    void afterSave(const QString& path) override { events << QStringLiteral("save ") + path; }
};

// Runs a separate TIFF reader, so tags are checked independently of the control's own loader.
QString tiffinfo(const QString& path) { return QString::fromLocal8Bit(peer::tiffinfo(path).stdOut); }

class ImgViewTest : public ::testing::Test {
protected:
    // Must be declared before anything that builds a path from it, because members are initialised
    // in declaration order.
    QString dir = testenv::freshDir(QStringLiteral("view"));
    QImage q = fixtures::quadrants(64, 48);
    QString file(const QString& name) const { return dir + u'/' + name; }
};

TEST_F(ImgViewTest, LoadsEveryFormatOfTheControl)
{
    // The page is counted from 1, as ImgPageIndex takes it; the load hook reports it counted from
    // 0.
    struct Case {
        QString path;
        QSize size;
        int page;
    };
    // The PNG named .jpg must load by its contents, not by its extension. The TIFF's pages differ
    // in size, so getting 64 x 48 proves that page 2 was chosen and not page 1.
    const QList<Case> cases = {
        {fixtures::writeQt(file("a.png"), q, "png"), {64, 48}, 1},
        {fixtures::writeQt(file("a.bmp"), q, "bmp"), {64, 48}, 1},
        {fixtures::writeQt(file("a.jpg"), q, "jpeg", 95), {64, 48}, 1},
        {fixtures::writeQt(file("png-inside.jpg"), q, "png"), {64, 48}, 1},
        {fixtures::writeFreeImage(file("a.gif"), q, FIF_GIF), {64, 48}, 1},
        {fixtures::writeFreeImage(file("a.psd"), q, FIF_PSD), {64, 48}, 1},
        {fixtures::writePcx(file("a.pcx"), q), {64, 48}, 1},
        {fixtures::writeTiffPages(file("a.tif"), {{10, 10}, {64, 48}, {7, 3}}, {qRgb(0, 0, 0)}), {64, 48}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        View v;
        v.ImgPageIndex = c.page;
        v.ImgLoadFile(c.path);
        ASSERT_TRUE(v.ImgHasImage());
        EXPECT_EQ(QSize(v.ImgWidth(), v.ImgHeight()), c.size);
        // Comparing the whole list also catches a hook that runs twice.
        EXPECT_EQ(v.events, QStringList{QStringLiteral("load %1 %2").arg(c.path).arg(c.page - 1)});
        // The TIFF pages are filled with one colour and have no quadrants to compare.
        if (!c.path.endsWith(u".tif")) {
            // Quadrant colours survive every format (JPEG within its loss).
            EXPECT_LE(fixtures::quadrantDiff(v.pixels(), q), 8);
        }
    }
}

// A loaded JPEG keeps pointing at its file until someone asks for writable pixels. Size, depth and
// colour queries must not break that link, since the file's bytes still describe the image.
TEST_F(ImgViewTest, JpegStaysPendingUntilItsPixelsAreChanged)
{
    const QString path = fixtures::writeQt(file("p.jpg"), q, "jpeg", 90);
    View v;
    v.ImgLoadFile(path);
    EXPECT_EQ(v.untouchedJpegSource(), path);
    EXPECT_EQ(v.ImgWidth(), 64);
    EXPECT_EQ(v.ImgColorDepth(), 24);
    // The low byte is red in the control's colour value. The bound of 200 leaves room for JPEG
    // loss.
    EXPECT_GT(v.ImgPixelColor(0, 0) & 0xFF, 200u);  // red, decoded on demand
    EXPECT_EQ(v.untouchedJpegSource(), path);       // reading pixels keeps the file's bytes valid
    // Asking for writable pixels ends the link to the file, as its bytes may no longer match the
    // image.
    v.mutablePixels().fill(Qt::black);
    EXPECT_TRUE(v.untouchedJpegSource().isEmpty());
}

TEST_F(ImgViewTest, TiffPagesAndPageCountLeaveTheCurrentImageAlone)
{
    const QString tif = fixtures::writeTiffPages(file("three.tif"), {{30, 20}, {40, 10}, {5, 50}},
                                                 {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)});
    View v;
    const QList<QSize> sizes = {{30, 20}, {40, 10}, {5, 50}};
    // The page colours again, now as 0x00BBGGRR: qRgb(255, 0, 0) is 0x0000FF here and qRgb(0, 0,
    // 255) is 0xFF0000.
    const QList<uint32_t> colours = {0x0000FF, 0x00FF00, 0xFF0000};
    for (int p = 1; p <= 3; ++p) {
        v.ImgPageIndex = p;
        v.ImgLoadFile(tif);
        EXPECT_EQ(QSize(v.ImgWidth(), v.ImgHeight()), sizes[p - 1]);
        EXPECT_EQ(v.ImgPixelColor(1, 1), colours[p - 1]);
        // The fixture writes 150 dots per inch into each page; the tolerance allows for unit
        // conversion.
        EXPECT_NEAR(v.dpiX(), 150, 0.5);
    }
    EXPECT_EQ(v.ImgFilePageCount(tif), 3);
    EXPECT_EQ(v.ImgFilePageCount(fixtures::writeQt(file("one.png"), q, "png")), 1);
    // Still the third page from the loop: counting the pages of this file and of another one
    // replaced neither the image nor its path.
    EXPECT_EQ(QSize(v.ImgWidth(), v.ImgHeight()), QSize(5, 50));
    EXPECT_EQ(v.loadedFile, tif);
}

TEST_F(ImgViewTest, UnreadableFilesRaiseUnexpectedFailure)
{
    const QString tif = fixtures::writeTiffPages(file("t.tif"), {{4, 4}}, {qRgb(1, 2, 3)});
    // Covers broken contents under known extensions, a valid PNG under an unknown extension, a
    // missing file and a folder. All of them must raise the same error.
    const QList<QString> bad = {
        fixtures::writeBytes(file("text.bmp"), "just some text, not a bitmap"),
        fixtures::writeBytes(file("text.jpg"), "\xFF\xD8 broken"),
        fixtures::writeBytes(file("text.tif"), "II*\0garbage"),
        fixtures::writeQt(file("image.xyz"), q, "png"),
        file("missing.png"),
        dir,
    };
    for (const QString& path : bad) {
        SCOPED_TRACE(path.toStdString());
        // A new view for each path, so an image or event left by an earlier path can't hide a
        // failure.
        View v;
        EXPECT_EQ(errorOf([&] { v.ImgLoadFile(path); }), vb::errUnexpected);
        EXPECT_FALSE(v.ImgHasImage());
        EXPECT_TRUE(v.events.isEmpty());
    }
    View v;
    // The file is readable but has a single page, so the page number alone causes this error.
    v.ImgPageIndex = 2;
    EXPECT_EQ(errorOf([&] { v.ImgLoadFile(tif); }), vb::errUnexpected);
    EXPECT_EQ(errorOf([&] { v.ImgFilePageCount(bad[0]); }), vb::errUnexpected);
}

TEST_F(ImgViewTest, ImagesBeyondTheAllocationBoundAreRefused)
{
    const QString png = fixtures::writeQt(file("big.png"), fixtures::quadrants(1200, 1000), "png");
    const QString jpg = fixtures::writeQt(file("big.jpg"), fixtures::quadrants(1200, 1000), "jpeg");
    const QString tif = fixtures::writeTiffPages(file("big.tif"), {{1200, 1000}}, {qRgb(1, 2, 3)});
    // The limit is static in QImageReader and holds for the whole process, so the old value is
    // saved and put back for later tests.
    const int old = QImageReader::allocationLimit();
    // A decoded image needs 4,800,000 bytes, about 4.6 megabytes. The files were written before
    // the limit was lowered.
    QImageReader::setAllocationLimit(2);  // megabytes: less than 1200 x 1000 x 4 bytes
    for (const QString& path : {png, jpg, tif}) {
        View v;
        // A non-fatal check, so a failure still reaches the line that restores the limit.
        EXPECT_EQ(errorOf([&] { v.ImgLoadFile(path); }), vb::errUnexpected) << path.toStdString();
    }
    QImageReader::setAllocationLimit(old);
    // The same TIFF loads once the limit is back, so the refusal above came from the limit and not
    // from the file.
    View v;
    v.ImgLoadFile(tif);
    EXPECT_EQ(v.ImgWidth(), 1200);
}

TEST_F(ImgViewTest, SnapshotRestoresImageAndMetadataExactly)
{
    View v;
    v.ImgLoadFile(fixtures::writeQt(file("s.png"), q, "png"));
    // The explicit length of 8 keeps the zero byte and what follows it; without it the array would
    // end after three characters.
    v.metadata.exif = QByteArray("II*\0exif", 8);
    v.metadata.iptc = "iptc";
    // A deep copy, so painting over the view's pixels can't change the reference as well.
    const QImage before = v.pixels().copy();
    const QVariant snap = v.ImgExportVariant(2);

    // Pixels, metadata and the image itself are all changed, so whatever matches after the import
    // must have come from the snapshot.
    v.mutablePixels().fill(Qt::black);
    v.metadata.clear();
    v.ImgBitmapHandle(fixtures::quadrants(3, 3));
    v.ImgImportVariant(2, snap);
    EXPECT_EQ(v.pixels(), before);
    EXPECT_EQ(v.metadata.exif, QByteArray("II*\0exif", 8));
    EXPECT_EQ(v.metadata.iptc, "iptc");
    EXPECT_EQ(v.loadedFile, file("s.png"));

    // Of the two format numbers tried here, 2 is accepted and 1 is refused. A variant that holds
    // no snapshot is a type mismatch and leaves the current image as it was.
    EXPECT_EQ(errorOf([&] { v.ImgExportVariant(1); }), vb::errInvalidProcedureCall);
    EXPECT_EQ(errorOf([&] { v.ImgImportVariant(2, QVariant(42)); }), vb::errTypeMismatch);
    EXPECT_EQ(v.pixels(), before);

    // A view without an image can be exported too, and importing that snapshot empties the
    // receiver.
    View empty;
    v.ImgImportVariant(2, empty.ImgExportVariant(2));
    EXPECT_FALSE(v.ImgHasImage());
}

// The snapshot must carry the link to the JPEG file as well as the image, so undoing a change
// makes the file's bytes valid again.
TEST_F(ImgViewTest, SnapshotOfAPendingJpegKeepsItUntouched)
{
    const QString path = fixtures::writeQt(file("snap.jpg"), q, "jpeg");
    View v;
    v.ImgLoadFile(path);
    const QVariant snap = v.ImgExportVariant(2);
    v.mutablePixels().fill(Qt::black);
    v.ImgImportVariant(2, snap);
    EXPECT_EQ(v.untouchedJpegSource(), path);
}

TEST_F(ImgViewTest, ViewGeometry)
{
    struct Case {
        QSize image, box;
        bool fit;
        double zoom;
        QSize view;
    };
    // Fitting uses the smaller of the two ratios and never more than 1: 1000 x 500 in 400 x 300
    // gives min(0.4, 0.6) = 0.4, so 400 x 200. For 3 x 3000 in 100 x 100 the width would be 0.1,
    // and it is held at 1. Without the fit the box has no influence and the zoom is a percentage:
    // 25 turns 1000 x 500 into 250 x 125.
    const QList<Case> cases = {
        {{1000, 500}, {400, 300}, true, 100, {400, 200}},   {{500, 1000}, {400, 300}, true, 100, {150, 300}},
        {{300, 200}, {400, 300}, true, 100, {300, 200}},  // a smaller image is not enlarged
        {{1000, 500}, {400, 300}, false, 100, {1000, 500}}, {{1000, 500}, {400, 300}, false, 25, {250, 125}},
        {{1000, 333}, {100, 100}, true, 100, {100, 33}},    {{3, 3000}, {100, 100}, true, 100, {1, 100}},
    };
    for (const Case& c : cases) {
        View v;
        // The pixels stay uninitialised, which is fine because only the size is used.
        v.ImgBitmapHandle(QImage(c.image, QImage::Format_RGB32));
        v.setViewBoxSize(c.box);
        if (c.fit)
            v.ImgFitToView(true);
        else
            v.ImgZoom(c.zoom);
        EXPECT_EQ(QSize(v.ImgViewWidth(), v.ImgViewHeight()), c.view) << c.image.width() << "x" << c.image.height();
    }
    // A box sized to its fitted view keeps the view: the main window sizes the box that way.
    for (int w = 101; w < 400; w += 7) {
        // Rounding makes this delicate. 101 x 57 in 100 x 50 fits at about 88.6 x 50; if the width
        // were cut to 88, fitting again by 88/101 would give a height of 49.7, and truncating that
        // would lose a row. The loops try many ratios so that such a drift shows up.
        for (int h = 57; h < 400; h += 11) {
            View v;
            v.ImgBitmapHandle(QImage(w, h, QImage::Format_RGB32));
            v.ImgFitToView(true);
            v.setViewBoxSize({100, 50});
            const QSize once = v.viewSize();
            v.setViewBoxSize(once);
            ASSERT_EQ(v.viewSize(), once) << w << "x" << h;
        }
    }
}

TEST_F(ImgViewTest, ZoomFollowsTheFit)
{
    View v;
    v.ImgBitmapHandle(QImage(800, 400, QImage::Format_RGB32));
    v.setViewBoxSize({200, 200});
    v.ImgFitToView(true);
    // While fitting, the zoom reads as the fitted scale: min(200/800, 200/400) is 0.25, so 25
    // percent.
    EXPECT_DOUBLE_EQ(v.ImgZoom(), 25);
    v.ImgFitToView(false);
    v.ImgZoom(100);
    EXPECT_FALSE(v.ImgFitToView());
    EXPECT_EQ(v.ImgViewWidth(), 800);
    // A zoom of zero would leave no view at all and is refused.
    EXPECT_EQ(errorOf([&] { v.ImgZoom(0); }), vb::errInvalidPropertyValue);
}

// Drawing the same outline a second time removes it, as with inverted drawing. The overlay is kept
// apart from the pixels, so neither the bitmap nor a saved file shows it.
TEST_F(ImgViewTest, OverlayTogglesAndNeverEntersTheImage)
{
    View v;
    v.ImgBitmapHandle(q);
    v.ImgDrawStyle = 1;
    v.ImgDrawRectangle(10, 10, 20, 20);
    v.ImgDrawStyle = 0;
    v.ImgDrawRectangle(1, 1, 4, 4);
    ASSERT_EQ(v.overlay().size(), 2u);
    EXPECT_EQ(v.overlay()[0].style, 1);
    // Removes the first rectangle although the style is now 0 and that one was drawn with style 1:
    // the corners decide the match, in either order, not the style.
    v.ImgDrawRectangle(20, 20, 10, 10);  // the same outline drawn from the other corner
    ASSERT_EQ(v.overlay().size(), 1u);
    EXPECT_EQ(v.overlay()[0].left, 1);
    EXPECT_EQ(v.ImgBitmapHandle(), q);
    const QString out = file("overlay.png");
    v.ImgSaveFile(out);
    EXPECT_TRUE(fixtures::samePixels(QImage(out), q));
    v.ImgDrawRectangle(1, 1, 4, 4);
    EXPECT_TRUE(v.overlay().empty());
    // Puts a rectangle back so that ImgClear has something to remove.
    v.ImgDrawRectangle(1, 1, 4, 4);
    v.ImgClear();
    EXPECT_TRUE(v.overlay().empty());
    EXPECT_FALSE(v.ImgHasImage());
}

TEST_F(ImgViewTest, PixelColorIsClampedAndNeverThrows)
{
    View v;
    // Without an image the answer is 0 rather than an error.
    EXPECT_EQ(v.ImgPixelColor(3, 3), 0u);
    v.ImgBitmapHandle(q);
    // Coordinates are moved to the nearest pixel: on the 64 x 48 image (-5,-5) reads (0,0) and
    // (100000,-1) reads (63,0).
    EXPECT_EQ(v.ImgPixelColor(-5, -5), 0x0000FFu);          // red, as 0x00BBGGRR
    EXPECT_EQ(v.ImgPixelColor(100000, -1), 0x00FF00u);      // green, top right
    EXPECT_EQ(v.ImgPixelColor(100000, 100000), 0xFF0000u);  // blue
    EXPECT_EQ(v.ImgPixelColor(0, 47), 0xFFFFFFu);
    // Unlike a stray coordinate, a null image is an error.
    EXPECT_EQ(errorOf([&] { v.ImgBitmapHandle(QImage()); }), vb::errInvalidPicture);
}

TEST_F(ImgViewTest, SavesEachFormatAndReadsItBack)
{
    // The extension alone selects the format. The picture has four flat colours, so even the GIF
    // palette must return them exactly; JPEG alone gets a tolerance.
    for (const QString ext : {"bmp", "png", "jpg", "gif", "psd", "tif"}) {
        SCOPED_TRACE(ext.toStdString());
        View v;
        v.ImgBitmapHandle(q);
        v.ImgJpegQuality = 95;
        const QString out = file("saved." + ext);
        v.ImgSaveFile(out);
        EXPECT_EQ(v.events.last(), "save " + out);
        // Read back through a second view, so nothing cached in the saving view can satisfy the
        // checks.
        View back;
        back.ImgLoadFile(out);
        if (ext == u"jpg")
            EXPECT_LE(fixtures::quadrantDiff(back.pixels(), q), 8);
        else
            EXPECT_EQ(fixtures::maxChannelDiff(back.pixels(), q), 0);
    }
    View v;
    v.ImgBitmapHandle(q);
    EXPECT_EQ(errorOf([&] { v.ImgSaveFile(file("x.xyz")); }), vb::errUnexpected);
    EXPECT_EQ(errorOf([&] { v.ImgSaveFile(file("x.pdf")); }), vb::errUnexpected);
    EXPECT_EQ(errorOf([&] { v.ImgSaveFile(file("no/such/folder/x.png")); }), vb::errUnexpected);
    // A refused save must not leave an empty file behind.
    EXPECT_FALSE(QFile::exists(file("x.xyz")));
    View none;
    EXPECT_EQ(errorOf([&] { none.ImgSaveFile(file("none.png")); }), vb::errUnexpected);
}

TEST_F(ImgViewTest, JpegQualityChangesTheFile)
{
    View v;
    v.ImgBitmapHandle(fixtures::quadrants(300, 300));
    // Both files come from the same image and view, so the difference in size can come only from
    // the quality.
    v.ImgJpegQuality = 100;
    v.ImgSaveFile(file("q100.jpg"));
    v.ImgJpegQuality = 10;
    v.ImgSaveFile(file("q10.jpg"));
    EXPECT_GT(QFile(file("q100.jpg")).size(), QFile(file("q10.jpg")).size());
}

TEST_F(ImgViewTest, SinglePageTiffHonoursColourFormatAndCompression)
{
    struct Case {
        int format, compression;
        const char *bits, *photometric, *scheme;
    };
    // Each row gives a colour format, a compression and the texts tiffinfo must print. The bilevel
    // rows look for "min-is-" alone, which accepts both min-is-white and min-is-black.
    const QList<Case> cases = {
        {0, 0, "Bits/Sample: 8", "RGB color", "None"},
        {1, 1, "Bits/Sample: 8", "palette color", "PackBits"},
        {2, 0, "Bits/Sample: 8", "min-is-black", "None"},
        {3, 0, "Bits/Sample: 4", "palette color", "None"},
        {4, 1, "Bits/Sample: 4", "min-is-black", "PackBits"},
        {5, 2, "Bits/Sample: 1", "min-is-", "CCITT Group 4"},
        {6, 1, "Bits/Sample: 1", "min-is-", "PackBits"},
        {0, 2, "Bits/Sample: 1", "min-is-", "CCITT Group 4"},  // Group 4 makes the page bilevel first
    };
    for (const Case& c : cases) {
        // Packs both settings into one number for the failure message: 41 means format 4 with
        // compression 1.
        SCOPED_TRACE(c.format * 10 + c.compression);
        View v;
        v.ImgBitmapHandle(q);
        v.ImgColorFormat = c.format;
        v.ImgTiffCompression = c.compression;
        const QString out = file(QStringLiteral("c%1%2.tif").arg(c.format).arg(c.compression));
        v.ImgSaveFile(out);
        const QString info = tiffinfo(out);
        EXPECT_TRUE(info.contains(c.bits)) << info.toStdString();
        EXPECT_TRUE(info.contains(c.photometric)) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("Compression Scheme: ") + c.scheme)) << info.toStdString();
        View back;
        back.ImgLoadFile(out);
        EXPECT_EQ(QSize(back.ImgWidth(), back.ImgHeight()), q.size());
        if (c.format == 6) {
            EXPECT_EQ(back.ImgColorDepth(), 1);
        }
        // Exact red is expected only from full colour; the other formats may shift it, and Group 4
        // reduces the page to black and white.
        if (c.format == 0 && c.compression != 2) {
            EXPECT_EQ(back.ImgPixelColor(0, 0), 0x0000FFu);
        }
    }
}

TEST_F(ImgViewTest, SavingOverAFileReplacesItWholeOrNotAtAll)
{
    // Starts with contents that are no PNG, so a save that kept or appended to the old bytes would
    // not read back correctly.
    const QString out = fixtures::writeBytes(file("keep.png"), "old contents");
    View v;
    v.ImgBitmapHandle(q);
    v.ImgSaveFile(out);
    EXPECT_TRUE(fixtures::samePixels(QImage(out), q));
    // Hidden files are listed as well, so a temporary file left beside the target with "keep.png"
    // in its name would raise the count above 1.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).filter("keep.png").size(), 1);
}

}  // namespace
