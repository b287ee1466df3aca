// EXIF Orientation, one rule on every road: a JPEG tagged with each of the eight orientations comes out
// as the same upright picture in the preview, picture loading and thumbnails, TIFF pages, decoded and
// embedded PDF pages, single-page files, the builders' pictures and the crop of the task replay. The
// upright reference is Qt's own reading of the tag (QImageReader with its auto-transform).
#include "core/TempFolder.h"
#include "foundation/imaging/LoadPic.h"
#include "platform/imagebox/box/ImageBox.h"
#include "sources/builders/modScreensaver.h"
#include "tests/support/PeerTools.h"
#include "tests/support/TestEnv.h"
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <gtest/gtest.h>

namespace {
QImage quadrants(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, QColor(220, 20, 20));
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(20, 200, 20));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(20, 20, 220));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(240, 240, 20));
    return img;
}

QByteArray run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << qPrintable(program) << ' ' << p.readAllStandardError().constData();
    return p.readAllStandardOutput();
}

// The colours of the four quadrants of the picture's rectangle `r` (the whole picture by default).
QList<QRgb> colours(const QImage& img, QRect r = {})
{
    if (r.isNull())
        r = img.rect();
    const QImage c = img.convertToFormat(QImage::Format_RGB32);
    auto at = [&](double fx, double fy) { return c.pixel(r.x() + int(r.width() * fx), r.y() + int(r.height() * fy)); };
    return {at(0.25, 0.25), at(0.75, 0.25), at(0.25, 0.75), at(0.75, 0.75)};
}

bool same(const QList<QRgb>& a, const QList<QRgb>& b)
{
    for (int i = 0; i < 4; ++i)
        if (std::abs(qRed(a[i]) - qRed(b[i])) + std::abs(qGreen(a[i]) - qGreen(b[i]))
                + std::abs(qBlue(a[i]) - qBlue(b[i]))
            > 90)
            return false;
    return true;
}

QImage pdfPage(const QString& pdf, const QString& stem)
{
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-singlefile"), pdf, stem});
    return QImage(stem + QStringLiteral(".png"));
}

QImage raw(const QString& path)
{
    QImageReader r(path);
    r.setAutoTransform(false);
    return r.read();
}
}  // namespace

class Orientation : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        dir = testenv::freshDir(QStringLiteral("orient%1").arg(GetParam()));
        jpeg = dir + QStringLiteral("/photo.jpg");
        ASSERT_TRUE(quadrants(120, 80).save(jpeg, "JPEG", 95));
        run(QStringLiteral("exiftool"),
            {QStringLiteral("-n"), QStringLiteral("-overwrite_original"), QStringLiteral("-EXIF:Make=Cam"),
             QStringLiteral("-Orientation=%1").arg(GetParam()), jpeg});
        QImageReader reader(jpeg);
        reader.setAutoTransform(true);
        upright = reader.read();
        ASSERT_FALSE(upright.isNull());
        want = colours(upright);
    }
    QString dir, jpeg;
    QImage upright;
    QList<QRgb> want;
};

TEST_P(Orientation, EveryRoadShowsAndWritesThePictureUpright)
{
    // Preview: the control's load, its size known before any pixel is decoded.
    ImageBox box;
    box.ImgLoadFile(jpeg);
    EXPECT_EQ(QSize(box.ImgWidth(), box.ImgHeight()), upright.size());
    EXPECT_TRUE(same(colours(box.pixels()), want)) << "preview";

    // Picture loading at full size, and a thumbnail (fitted on a square) with the picture's own size.
    EXPECT_TRUE(same(colours(LoadPic(jpeg, 0, -1, -1, 0xFFFFFF)), want)) << "LoadPic";
    int32_t w = 0, h = 0;
    const QImage thumb = LoadPic(jpeg, 2, 60, 60, 0xFFFFFF, w, h);
    EXPECT_EQ(QSize(w, h), upright.size());
    const QSize drawn = upright.size().scaled(60, 60, Qt::KeepAspectRatio);
    EXPECT_TRUE(same(colours(thumb, QRect(QPoint((60 - drawn.width()) / 2, (60 - drawn.height()) / 2), drawn)), want))
        << "thumbnail";

    // A TIFF page.
    ImageBox pages;
    pages.ImgLoadFile(jpeg);
    pages.ImgTiffAddPage(1);
    pages.ImgTiffSaveDocument(dir + QStringLiteral("/doc.tif"));
    EXPECT_TRUE(same(colours(raw(dir + QStringLiteral("/doc.tif"))), want)) << "TIFF page";

    // A PDF page: the untouched JPEG goes in turned upright by jpegtran's rules (its Orientation then says
    // 1) where that turn is perfect for its size, else it keeps its bytes and is turned by the page; a
    // changed one is decoded.
    ImageBox pdf;
    pdf.ImgLoadFile(jpeg);
    pdf.ImgPdfAddPage(1);
    pdf.ImgLoadFile(jpeg);
    pdf.mutablePixels().setPixel(0, 0, qRgb(255, 255, 255));
    pdf.ImgPdfAddPage(2);
    const QString doc = dir + QStringLiteral("/doc.pdf");
    pdf.ImgPdfSaveDocument(doc);
    const QList<QByteArray> embedded = peer::pdfJpegs(doc);
    ASSERT_EQ(embedded.size(), 2);
    static const QStringList turn[9] = {{},
                                        {},
                                        {"-flip", "horizontal"},
                                        {"-rotate", "180"},
                                        {"-flip", "vertical"},
                                        {"-transpose"},
                                        {"-rotate", "90"},
                                        {"-transverse"},
                                        {"-rotate", "270"}};
    const QByteArray turned = GetParam() == 1
                                  ? QByteArray()
                                  : peer::jpegtran(jpeg, QStringList{QStringLiteral("-perfect")} + turn[GetParam()]);
    if (turned.isEmpty()) {
        QFile source(jpeg);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        EXPECT_EQ(embedded[0], source.readAll());
    } else {
        EXPECT_TRUE(peer::sameApartFromOneShort(embedded[0], turned));
        EXPECT_EQ(peer::exifOrientation(embedded[0]), 1);
    }
    run(QStringLiteral("pdfseparate"), {doc, dir + QStringLiteral("/page%d.pdf")});
    for (int n : {1, 2}) {
        const QImage page = pdfPage(dir + QStringLiteral("/page%1.pdf").arg(n), dir + QStringLiteral("/page%1").arg(n));
        EXPECT_EQ(page.width() > page.height(), upright.width() > upright.height()) << "PDF page " << n;
        EXPECT_TRUE(same(colours(page), want)) << "PDF page " << n;
    }

    // Single-page files; a JPEG written from turned pixels says Orientation 1 and keeps the rest.
    for (const char* ext : {"png", "tif", "jpg"}) {
        const QString out = dir + QStringLiteral("/single.") + QLatin1String(ext);
        box.ImgSaveFile(out);
        EXPECT_TRUE(same(colours(raw(out)), want)) << ext;
    }
    const QString tags = QString::fromUtf8(
        run(QStringLiteral("exiftool"), {QStringLiteral("-n"), QStringLiteral("-s3"), QStringLiteral("-Orientation"),
                                         QStringLiteral("-Make"), dir + QStringLiteral("/single.jpg")}));
    EXPECT_EQ(tags.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("1"), QStringLiteral("Cam")}));
    // A snapshot restored into another control (the preview's original for the task replay) keeps that.
    ImageBox restored;
    restored.ImgImportVariant(2, box.ImgExportVariant(2));
    restored.ImgSaveFile(dir + QStringLiteral("/restored.jpg"));
    EXPECT_EQ(run(QStringLiteral("exiftool"), {QStringLiteral("-n"), QStringLiteral("-s3"),
                                               QStringLiteral("-Orientation"), dir + QStringLiteral("/restored.jpg")})
                  .trimmed(),
              QByteArray("1"));
    EXPECT_TRUE(same(colours(raw(dir + QStringLiteral("/restored.jpg"))), want)) << "snapshot";
    // The source itself keeps its orientation: only its metadata is written back.
    box.ImgSaveMetadataToFile(jpeg);
    EXPECT_EQ(run(QStringLiteral("exiftool"),
                  {QStringLiteral("-n"), QStringLiteral("-s3"), QStringLiteral("-Orientation"), jpeg})
                  .trimmed(),
              QByteArray::number(GetParam()));

    // The builders' picture.
    const QString built = SaveTempJPEG(jpeg, 1, 95, 0);
    ASSERT_FALSE(built.isEmpty());
    EXPECT_TRUE(same(colours(raw(built)), want)) << "builder";
    QFile::remove(built);

    // A crop drawn on the preview's top-left quarter keeps the colour shown there.
    ImageBox crop;
    crop.ImgLoadFile(jpeg);
    crop.ImgCropRect(0, 0, crop.ImgWidth() / 2, crop.ImgHeight() / 2);
    EXPECT_TRUE(same(colours(crop.pixels()), QList<QRgb>(4, want[0]))) << "crop";
}

INSTANTIATE_TEST_SUITE_P(AllEight, Orientation, ::testing::Range(1, 9));
