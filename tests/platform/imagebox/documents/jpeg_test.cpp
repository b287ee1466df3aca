// Untouched JPEG pages in PDFs: embedded as their own bytes, CMYK and EXIF orientation shown right.
#include "platform/imagebox/documents/ImgDocuments.h"
#include "platform/imagebox/documents/JpegInfo.h"
#include "platform/imagebox/documents/JpegLosslessTurn.h"
#include "tests/support/TestEnv.h"
#include "core/VbError.h"
#include "tests/platform/imagebox/documents/documents_fixture.h"
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Four quadrants of distinct colours, so any rotation or mirror shows.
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

QList<QRgb> quadrantColours(const QImage& img)
{
    const int w = img.width(), h = img.height();
    return {img.pixel(w / 4, h / 4), img.pixel(3 * w / 4, h / 4), img.pixel(w / 4, 3 * h / 4),
            img.pixel(3 * w / 4, 3 * h / 4)};
}

QString pendingPdf(const QString& dir, const QString& jpeg)
{
    JpegInfo info;
    EXPECT_TRUE(jpeginfo::read(jpeg, info));
    ImgDocuments box;
    box.setPendingJpeg(jpeg, QSize(info.width, info.height), 72, 72);
    box.ImgPdfAddPage(1);
    const QString pdf = dir + QStringLiteral("/j.pdf");
    box.ImgPdfSaveDocument(pdf);
    EXPECT_TRUE(fx::qpdfCheck(pdf));
    return pdf;
}

TEST(JpegPages, StreamIsTheSourceFileByteForByte)
{
    const QString dir = testenv::freshDir(QStringLiteral("bytes"));
    const QString jpeg = dir + QStringLiteral("/a.jpg");
    ASSERT_TRUE(quadrants(120, 80).save(jpeg, "JPEG", 85));
    const QString pdf = pendingPdf(dir, jpeg);
    ASSERT_EQ(fx::run(QStringLiteral("pdfimages"), {QStringLiteral("-j"), pdf, dir + QStringLiteral("/x")}).exitCode,
              0);
    EXPECT_EQ(fx::readAll(dir + QStringLiteral("/x-000.jpg")), fx::readAll(jpeg));

    // Inserted into an existing PDF the same way.
    ImgDocuments box;
    box.setPendingJpeg(jpeg, QSize(120, 80), 72, 72);
    box.ImgPdfAppendToFile(pdf, QString(), 1);
    ASSERT_EQ(fx::pdfPages(pdf), 2);
    fx::run(QStringLiteral("pdfimages"), {QStringLiteral("-j"), QStringLiteral("-f"), QStringLiteral("1"),
                                          QStringLiteral("-l"), QStringLiteral("1"), pdf, dir + QStringLiteral("/y")});
    EXPECT_EQ(fx::readAll(dir + QStringLiteral("/y-000.jpg")), fx::readAll(jpeg));
}

TEST(JpegPages, ChangedPixelsOrAColourFormatAreEncodedLosslessly)
{
    const QString dir = testenv::freshDir(QStringLiteral("changed"));
    const QString jpeg = dir + QStringLiteral("/a.jpg");
    ASSERT_TRUE(quadrants(120, 80).save(jpeg, "JPEG", 85));
    ImgDocuments box;
    box.setPendingJpeg(jpeg, QSize(120, 80), 72, 72);
    box.mutablePixels().setPixel(0, 0, qRgb(1, 2, 3));
    box.ImgPdfAddPage(1);
    box.setPendingJpeg(jpeg, QSize(120, 80), 72, 72);
    box.ImgColorFormat = 2;
    box.ImgPdfAddPage(2);
    box.ImgPdfSaveDocument(dir + QStringLiteral("/c.pdf"));
    const auto list = fx::run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), dir + QStringLiteral("/c.pdf")});
    EXPECT_FALSE(list.out.contains("jpeg")) << list.out.constData();
    EXPECT_TRUE(list.out.contains("image")) << list.out.constData();
}

TEST(JpegPages, SourceChangedBeforeSaveFailsAndWritesNothing)
{
    const QString dir = testenv::freshDir(QStringLiteral("gone"));
    const QString jpeg = dir + QStringLiteral("/a.jpg");
    ASSERT_TRUE(quadrants(60, 40).save(jpeg, "JPEG"));
    ImgDocuments box;
    box.setPendingJpeg(jpeg, QSize(60, 40), 72, 72);
    box.ImgPdfAddPage(1);
    ASSERT_TRUE(quadrants(90, 40).save(jpeg, "JPEG"));
    EXPECT_THROW(box.ImgPdfSaveDocument(dir + QStringLiteral("/j.pdf")), VbError);
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/j.pdf")));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(JpegPages, AdobeCmykKeepsItsColours)
{
    const QString dir = testenv::freshDir(QStringLiteral("cmyk"));
    const QString rgb = dir + QStringLiteral("/rgb.png"), cmyk = dir + QStringLiteral("/cmyk.jpg");
    quadrants(120, 80).save(rgb);
    ASSERT_EQ(
        fx::run(QStringLiteral("convert"), {rgb, QStringLiteral("-colorspace"), QStringLiteral("CMYK"), cmyk}).exitCode,
        0);
    JpegInfo info;
    ASSERT_TRUE(jpeginfo::read(cmyk, info));
    ASSERT_EQ(info.components, 4);
    ASSERT_TRUE(info.adobe);
    const QImage page = fx::pdfPage(pendingPdf(dir, cmyk), 1);
    const QImage decoded = QImage(cmyk).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(page.size(), decoded.size());
    // Readers convert CMYK with their own ink model, so shades differ a little; stored inverted data read
    // without its Decode array would turn every colour into its complement.
    const auto want = quadrantColours(decoded), got = quadrantColours(page);
    auto dist = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    };
    for (int i = 0; i < 4; ++i) {
        const QRgb inverted = qRgb(255 - qRed(want[i]), 255 - qGreen(want[i]), 255 - qBlue(want[i]));
        EXPECT_LT(dist(got[i], want[i]), 160) << i << ' ' << std::hex << got[i] << ' ' << want[i];
        EXPECT_LT(dist(got[i], want[i]) * 3, dist(got[i], inverted)) << i;
    }
}

TEST(JpegPages, OnlyACompleteJpegPassesThrough)
{
    const QString dir = testenv::freshDir(QStringLiteral("complete"));
    const QString good = dir + QStringLiteral("/good.jpg");
    ASSERT_TRUE(quadrants(160, 120).save(good, "JPEG", 90));
    QImageWriter progressive(dir + QStringLiteral("/prog.jpg"), "jpeg");
    progressive.setProgressiveScanWrite(true);
    ASSERT_TRUE(progressive.write(quadrants(160, 120)));
    const QByteArray bytes = fx::readAll(good);
    const qsizetype sos = bytes.indexOf("\xFF\xDA");
    ASSERT_GT(sos, 0);
    QByteArray badLength = bytes;
    badLength[sos + 2] = char(0x7F);  // the scan header's length runs past the end of the file
    const struct {
        const char* name;
        QByteArray data;
        bool passes;
    } cases[] = {
        {"good.jpg", bytes, true},
        {"prog.jpg", fx::readAll(dir + QStringLiteral("/prog.jpg")), true},
        {"trailing.jpg", bytes + QByteArray(100, '\0'), true},  // bytes after the end-of-image marker
        {"cut.jpg", bytes.left(bytes.size() * 6 / 10), false},
        {"noeoi.jpg", bytes.left(bytes.size() - 2), false},
        {"headeronly.jpg", bytes.left(sos), false},
        {"badlength.jpg", badLength, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString jpeg = dir + u'/' + QString::fromLatin1(c.name);
        fx::writeAll(jpeg, c.data);
        EXPECT_EQ(jpeginfo::isComplete(jpeg), c.passes);
        if (QString::fromLatin1(c.name) == u"headeronly.jpg" || QString::fromLatin1(c.name) == u"badlength.jpg")
            continue;  // no pixels to decode
        const QString pdf = pendingPdf(dir, jpeg);
        const auto list = fx::run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        EXPECT_EQ(list.out.contains("jpeg"), c.passes) << list.out.constData();
        // A decoded page shows what the preview shows: the upper part of the picture at least.
        EXPECT_TRUE(fx::near(fx::pdfPage(pdf, 1).pixel(40, 30), qRgb(220, 20, 20), 40));
    }
}

// The markers inside and between scans, walked at memory speed: stuffed bytes, restart markers and fill
// bytes stay in the scan; a table between two scans and the end-of-image marker end it.
TEST(JpegPages, CompletenessFollowsEveryMarkerInAndAfterAScan)
{
    const QByteArray soi("\xFF\xD8", 2), eoi("\xFF\xD9", 2);
    const QByteArray app("\xFF\xE0\x00\x04\x01\x02", 6);
    const QByteArray sos("\xFF\xDA\x00\x04\x01\x00", 6);
    const QByteArray dht("\xFF\xC4\x00\x03\x00", 5);
    const QByteArray data(5000, '\x11');
    const QByteArray stuffed("\x12\xFF\x00\x13", 4), restart("\xFF\xD3", 2), fill("\xFF\xFF", 2);
    const struct {
        const char* name;
        QByteArray bytes;
        bool complete;
    } cases[] = {
        {"one scan", soi + app + sos + data + eoi, true},
        {"stuffed, restart and fill bytes", soi + sos + data + stuffed + restart + data + fill + eoi, true},
        {"two scans with a table between", soi + sos + data + dht + sos + data + eoi, true},
        {"no scan before the end", soi + app + eoi, false},
        {"cut in the scan", soi + sos + data, false},
        {"cut after 0xFF", soi + sos + data + QByteArray("\xFF", 1), false},
        {"a marker not allowed between segments", soi + sos + data + QByteArray("\xFF\xD8", 2) + eoi, false},
        {"not a JPEG", app + sos + data + eoi, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jpeginfo::isComplete(reinterpret_cast<const uchar*>(c.bytes.constData()), c.bytes.size()), c.complete)
            << c.name;
}

class Orientation : public ::testing::TestWithParam<int> {};

TEST_P(Orientation, PageShowsTheJpegUpright)
{
    const QString dir = testenv::freshDir(QStringLiteral("orient"));
    const QString jpeg = dir + QStringLiteral("/r.jpg");
    ASSERT_TRUE(quadrants(120, 80).save(jpeg, "JPEG", 95));
    ASSERT_EQ(fx::run(QStringLiteral("exiftool"), {QStringLiteral("-n"), QStringLiteral("-overwrite_original"),
                                                   QStringLiteral("-Orientation=%1").arg(GetParam()), jpeg})
                  .exitCode,
              0);
    QImageReader reader(jpeg);
    reader.setAutoTransform(true);
    const QImage upright = reader.read().convertToFormat(QImage::Format_RGB32);
    const QImage page = fx::pdfPage(pendingPdf(dir, jpeg), 1);
    ASSERT_EQ(page.size(), upright.size());
    const auto want = quadrantColours(upright), got = quadrantColours(page);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(fx::near(got[i], want[i], 40)) << "quadrant " << i;
}

INSTANTIATE_TEST_SUITE_P(AllEight, Orientation, ::testing::Range(1, 9));

TEST(JpegInfoReader, OrientationOutsideOneToEightCountsAsOne)
{
    const QString dir = testenv::freshDir(QStringLiteral("bad-orient"));
    const QString jpeg = dir + QStringLiteral("/r.jpg");
    ASSERT_TRUE(quadrants(40, 20).save(jpeg, "JPEG"));
    fx::run(QStringLiteral("exiftool"),
            {QStringLiteral("-n"), QStringLiteral("-overwrite_original"), QStringLiteral("-Orientation=9"), jpeg});
    JpegInfo info;
    ASSERT_TRUE(jpeginfo::read(jpeg, info));
    EXPECT_EQ(info.orientation, 1);
    EXPECT_EQ(info.width, 40);
    EXPECT_FALSE(jpeginfo::read(dir, info));
}

// A few hundred bytes whose frame header declares 15008 x 15008 pixels (beyond the program's limit):
// the lossless turn refuses it by its header, before TurboJPEG holds gigabytes of coefficients for it.
TEST(JpegTurn, APictureBeyondTheLimitIsRefusedBeforeItIsHeld)
{
    const QString dir = testenv::freshDir(QStringLiteral("turn-giant"));
    const QString path = dir + QStringLiteral("/g.jpg");
    ASSERT_TRUE(quadrants(64, 48).save(path, "JPEG"));
    const QByteArray small = fx::readAll(path);
    ASSERT_FALSE(small.isEmpty());
    QByteArray giant = small;
    const qsizetype sof = giant.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    for (int k : {5, 7}) {  // height, then width, big-endian
        giant[sof + k] = char(15008 >> 8);
        giant[sof + k + 1] = char(15008 & 0xFF);
    }
    jpegturn::Plan plan;
    plan.op = jpegturn::Op::Rot90;
    plan.transformed = QSize(15008, 15008);
    plan.region = QRect(0, 0, 15008, 15008);
    // The same bytes at their true size turn.
    jpegturn::Plan smallPlan = plan;
    smallPlan.transformed = QSize(48, 64);
    smallPlan.region = QRect(0, 0, 48, 64);
    EXPECT_FALSE(jpegturn::transformed(small.constData(), small.size(), smallPlan).isEmpty());

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        const bool refused = jpegturn::transformed(giant.constData(), giant.size(), plan).isEmpty();
        getrusage(RUSAGE_SELF, &after);
        _exit(!refused ? 1 : after.ru_maxrss - before.ru_maxrss > 64 * 1024 ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: turned, 2: held more than 64 MB";

    JpegInfo info;
    info.width = info.height = 15008;
    info.mcuWidth = info.mcuHeight = 16;
    info.orientation = 6;
    EXPECT_FALSE(jpegturn::planFor(info, {}).has_value());
    info.width = 64;
    info.height = 48;
    EXPECT_TRUE(jpegturn::planFor(info, {}).has_value());
}

}  // namespace
