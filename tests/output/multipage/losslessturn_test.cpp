// JPEG rows into a PDF with a task basket of turns: where the basket is only mirrors, quarter turns and
// crops on the block grid (or the page's EXIF Orientation asks for a turn) and the turn is perfect for
// the page's size, every page's stream is what jpegtran makes of the file (its Orientation set to 1 where
// it was part of the turn); everything else falls back to decoding and renders as the decode road does.
// One worker and four write the same file.
#include "output/multipage/modMultiPage.h"
#include "output/pagerun/TaskReplay.h"
#include "output/singlepage/modSaveSinglePage.h"
#include "platform/imagebox/control/ImageCore.h"
#include "tasks/processor/TaskProcessor.h"
#include "tests/output/multipage/multipage_fixture.h"
#include "tests/support/CameraSamples.h"
#include "tests/support/PeerTools.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TaskRecord task(int id, const char* key, QStringList params)
{
    TaskParams p;
    for (int i = 0; i < params.size(); ++i)
        p[size_t(i)] = params[i];
    return makeTaskRecord(id, QLatin1String(key), p);
}
TaskRecord rotate(const char* degrees) { return task(2, "rotate", {"True", degrees, "16777215"}); }
TaskRecord flip(const char* direction) { return task(1, "flip", {direction}); }
TaskRecord cropKeyIn(int l, int t, int r, int b, const char* shape = "0")
{
    return task(8, "crop",
                {"True", shape, QString::number(l), QString::number(t), QString::number(r), QString::number(b), "255"});
}
TaskRecord cropMouse(int l, int t, int r, int b)
{
    return task(8, "crop", {"False", QString::number(l), QString::number(t), QString::number(r), QString::number(b)});
}
// Drawn on a preview box of boxW x boxH twips that showed the picture scaled to fit.
TaskRecord cropZoomed(int x1, int y1, int x2, int y2, int boxW, int boxH)
{
    return task(8, "crop",
                {"False", QString::number(x1), QString::number(y1), QString::number(x2), QString::number(y2),
                 QString::number(boxW), QString::number(boxH)});
}
TaskRecord negative() { return task(11, "invert", {}); }

// Quadrants of four colours with gradients and a little noise: a wrong turn shows at once, and the
// coefficients are not trivial.
QImage picture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    const QRgb quarter[4] = {qRgb(220, 40, 40), qRgb(40, 200, 60), qRgb(40, 60, 220), qRgb(230, 220, 40)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb q = quarter[(y * 2 / h) * 2 + x * 2 / w];
            const int n = int(rng.bounded(12)) + (x + y) % 24;
            img.setPixel(
                x, y, qRgb(qBound(0, qRed(q) - n, 255), qBound(0, qGreen(q) - n, 255), qBound(0, qBlue(q) - n, 255)));
        }
    img.setDotsPerMeterX(11811);  // 300 dpi
    img.setDotsPerMeterY(11811);
    return img;
}

struct Source {
    const char* name;
    int w, h;
    const char* sampling;  // ImageMagick's -sampling-factor
    bool progressive;
    int orientation;
    const char* colorspace = nullptr;  // ImageMagick's -colorspace: "Gray" (one component), "CMYK" (Adobe YCCK)
};

// Written by ImageMagick with the sampling asked for, then an EXIF block with an embedded thumbnail.
QString makeSource(const QString& dir, const Source& s)
{
    const QString png = dir + QStringLiteral("/%1.png").arg(QLatin1String(s.name));
    const QString jpg = dir + QStringLiteral("/%1.jpg").arg(QLatin1String(s.name));
    EXPECT_TRUE(picture(s.w, s.h).save(png));
    QStringList args{png,   "-sampling-factor", s.sampling,     "-quality", "90", "-density",
                     "300", "-units",           "PixelsPerInch"};
    if (s.progressive)
        args << QStringLiteral("-interlace") << QStringLiteral("Plane");
    if (s.colorspace)
        args << QStringLiteral("-colorspace") << QLatin1String(s.colorspace);
    EXPECT_EQ(peer::run(QStringLiteral("convert"), args << jpg).exitCode, 0);
    const QString thumb = dir + QStringLiteral("/%1-thumb.jpg").arg(QLatin1String(s.name));
    EXPECT_TRUE(picture(s.w, s.h).scaled(64, 48).save(thumb, "JPEG", 80));
    EXPECT_TRUE(
        peer::exiftoolWrite(jpg, {"-n", "-Make=Korvane", "-Model=Test One",
                                  QStringLiteral("-Orientation=%1").arg(s.orientation), "-ThumbnailImage<=" + thumb}));
    return jpg;
}

// A PDF's /ID is drawn anew on every save.
QByteArray comparable(const QString& path)
{
    static const QRegularExpression id(QStringLiteral("/ID \\[ ?<[0-9a-fA-F]+> <[0-9a-fA-F]+> ?\\]"));
    QString text = QString::fromLatin1(mpfx::bytes(path));
    text.replace(id, QStringLiteral("/ID []"));
    return text.toLatin1();
}

// The rows through the multipage writer with the basket replayed; true on success.
bool writePdf(const QStringList& rows, const std::vector<TaskRecord>& tasks, const QString& out, int workers)
{
    ImageCore work, scratch;
    const TaskReplay replay = pagerun::bindTaskReplay(&tasks, &scratch);
    mpfx::Recorder progress;
    SaveSettingsRecord o;
    o.ProcessEditingList = 1;
    PipelineSettingsRecord pipe;
    pipe.Workers = int16_t(workers);
    return fncSaveToMultiPageFile(1, rows, replay, work, out, progress, o, pipe);
}

// The road every such page took before: decoded before the first task, replayed on the pixels, written
// from them.
void writeDecoded(const QString& jpeg, const std::vector<TaskRecord>& tasks, const QString& out)
{
    ImageCore box, scratch;
    box.ImgLoadFile(jpeg);
    (void)box.pixels();
    (void)subProcessPagesOffThread(tasks, box, scratch);
    (void)box.mutablePixels();
    box.ImgPdfAddPage(1);
    box.ImgPdfSaveDocument(out);
}

// Mean absolute difference per channel of two pictures of the same size; 255 when the sizes differ (the
// shared measure would scale one to the other) or the pictures are null.
double meanDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 255;
    return camerasamples::meanDifference(a, b);
}

enum class Road { Lossless, Decoded, OwnBytes };

struct Case {
    const char* name;
    int source;  // index into kSources
    std::vector<TaskRecord> tasks;
    Road road;
    QStringList jpegtran;  // the peer's arguments for the lossless road ("-perfect" and "-copy all" added)
    // How far the page may render from the decode road's (mean per channel): poppler converts CMYK to RGB
    // otherwise than Qt; a wrong turn of the quadrants is off by about 100.
    double tolerance = 3.0;
};

const Source kSources[] = {
    {"base420", 320, 240, "2x2", false, 1},      {"prog420", 320, 240, "2x2", true, 1},
    {"base422", 320, 240, "2x1", false, 1},      {"odd420", 328, 248, "2x2", false, 1},
    {"orient2", 320, 240, "2x2", false, 2},      {"orient3", 320, 240, "2x2", false, 3},
    {"orient4", 320, 240, "2x2", false, 4},      {"orient5", 320, 240, "2x2", false, 5},
    {"orient6", 320, 240, "2x2", false, 6},      {"orient7", 320, 240, "2x2", false, 7},
    {"orient8", 320, 240, "2x2", false, 8},      {"odd420orient3", 328, 248, "2x2", false, 3},
    {"grey", 320, 240, "1x1", false, 1, "Gray"}, {"cmyk", 320, 240, "1x1", false, 1, "CMYK"},
};

}  // namespace

class LosslessTurn : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = testenv::freshDir(QStringLiteral("lossless"));
        for (const Source& s : kSources)
            sources << makeSource(dir, s);
    }
    QString dir;
    QStringList sources;
    ScriptedInteraction answers;
};

TEST_F(LosslessTurn, PureTurnsGoInAsJpegtranWritesThemAndTheRestIsDecoded)
{
    // A Rotate task turns counter-clockwise: its 90 is jpegtran's -rotate 270.
    const std::vector<Case> cases = {
        {"rotate 90", 0, {rotate("90")}, Road::Lossless, {"-rotate", "270"}},
        {"rotate 180", 0, {rotate("180")}, Road::Lossless, {"-rotate", "180"}},
        {"rotate 270", 0, {rotate("270")}, Road::Lossless, {"-rotate", "90"}},
        {"rotate -90 without resampling",
         0,
         {task(2, "rotate", {"False", "-90", "0"})},
         Road::Lossless,
         {"-rotate", "90"}},
        {"flip horizontal", 0, {flip("0")}, Road::Lossless, {"-flip", "horizontal"}},
        {"flip vertical", 0, {flip("1")}, Road::Lossless, {"-flip", "vertical"}},
        {"rotate 90 then flip: one transverse", 0, {rotate("90"), flip("0")}, Road::Lossless, {"-transverse"}},
        {"flip twice: no turn", 0, {flip("1"), flip("1")}, Road::Lossless, {}},
        {"key-in crop on the block grid", 0, {cropKeyIn(16, 32, 176, 160)}, Road::Lossless, {"-crop", "160x128+16+32"}},
        {"mouse crop on a preview at half size: on the grid at full size",
         0,
         {cropZoomed(8, 16, 88, 80, 160 * 15, 120 * 15)},
         Road::Lossless,
         {"-crop", "160x128+16+32"}},
        {"rotate 90 then a mouse crop on the grid",
         0,
         {rotate("90"), cropMouse(32, 16, 208, 304)},
         Road::Lossless,
         {"-rotate", "270", "-crop", "176x288+32+16"}},
        {"crop then rotate 90",
         0,
         {cropKeyIn(16, 32, 176, 160), rotate("90")},
         Road::Lossless,
         {"-rotate", "270", "-crop", "128x160+32+144"}},
        {"progressive, rotate 90", 1, {rotate("90")}, Road::Lossless, {"-rotate", "270"}},
        {"4:2:2, rotate 90 then a crop on its 8 x 16 grid",
         2,
         {rotate("90"), cropKeyIn(16, 16, 96, 96)},
         Road::Lossless,
         {"-rotate", "270", "-crop", "80x80+16+16"}},
        {"grey, rotate 90 then a crop on the 8 x 8 grid",
         12,
         {rotate("90"), cropKeyIn(8, 24, 120, 200)},
         Road::Lossless,
         {"-rotate", "270", "-crop", "112x176+8+24"}},
        {"CMYK, rotate 180", 13, {rotate("180")}, Road::Lossless, {"-rotate", "180"}, 30.0},
        {"Orientation 2, no tasks", 4, {}, Road::Lossless, {"-flip", "horizontal"}},
        {"Orientation 3, no tasks", 5, {}, Road::Lossless, {"-rotate", "180"}},
        {"Orientation 4, no tasks", 6, {}, Road::Lossless, {"-flip", "vertical"}},
        {"Orientation 5, no tasks", 7, {}, Road::Lossless, {"-transpose"}},
        {"Orientation 6, no tasks", 8, {}, Road::Lossless, {"-rotate", "90"}},
        {"Orientation 7, no tasks", 9, {}, Road::Lossless, {"-transverse"}},
        {"Orientation 8, no tasks", 10, {}, Road::Lossless, {"-rotate", "270"}},
        {"Orientation 6 then rotate 90: upright as stored", 8, {rotate("90")}, Road::Lossless, {}},
        {"Orientation 6 then flip horizontal", 8, {flip("0")}, Road::Lossless, {"-transpose"}},
        // Fall-backs.
        {"size off the block grid, flip horizontal", 3, {flip("0")}, Road::Decoded, {}},
        {"size off the block grid, rotate 90", 3, {rotate("90")}, Road::Decoded, {}},
        {"rotate 45", 0, {rotate("45")}, Road::Decoded, {}},
        {"rotate 90 then negative", 0, {rotate("90"), negative()}, Road::Decoded, {}},
        {"crop off the block grid", 0, {cropKeyIn(5, 8, 165, 136)}, Road::Decoded, {}},
        {"crop reaching past the picture", 0, {cropMouse(160, 0, 400, 240)}, Road::Decoded, {}},
        {"ellipse crop", 0, {cropKeyIn(16, 32, 176, 160, "1")}, Road::Decoded, {}},
        {"4:2:2, rotate 90 then a crop off its 16 x 16 grid",
         2,
         {rotate("90"), cropKeyIn(8, 16, 96, 96)},
         Road::Decoded,
         {}},
        {"Orientation 3 off the block grid: its own bytes, turned by the page", 11, {}, Road::OwnBytes, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString jpeg = sources[c.source];
        const QString copy = dir + QStringLiteral("/copy.jpg");
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(jpeg, copy));
        const QStringList rows{jpeg, copy};
        const QString one = dir + QStringLiteral("/one.pdf"), many = dir + QStringLiteral("/many.pdf");
        ASSERT_TRUE(writePdf(rows, c.tasks, one, 1));
        ASSERT_TRUE(writePdf(rows, c.tasks, many, 4));
        EXPECT_TRUE(peer::qpdfCheck(many));
        EXPECT_EQ(peer::pdfPages(many), 2);
        EXPECT_TRUE(comparable(one) == comparable(many)) << "one worker and four differ";

        const QList<QByteArray> streams = peer::pdfJpegs(many);
        ASSERT_EQ(streams.size(), 2);
        const int orientation = kSources[c.source].orientation;
        for (const QByteArray& s : streams) {
            if (c.road == Road::Lossless) {
                const QByteArray want = peer::jpegtran(jpeg, QStringList{"-perfect"} + c.jpegtran);
                ASSERT_FALSE(want.isEmpty());
                if (orientation == 1) {
                    EXPECT_TRUE(s == want) << "not jpegtran's stream";
                } else {
                    EXPECT_TRUE(peer::sameApartFromOneShort(s, want)) << "not jpegtran's stream";
                    EXPECT_EQ(peer::exifOrientation(s), 1);
                    EXPECT_EQ(peer::exifOrientation(want), orientation);
                }
            } else if (c.road == Road::OwnBytes) {
                EXPECT_TRUE(s == mpfx::bytes(jpeg));
            } else {
                EXPECT_TRUE(s.isEmpty()) << "a decoded page must not be a JPEG";
            }
        }

        // The page shows what the decode road shows: the same pixels for a fall-back, within the JPEG
        // decoders' rounding for a turned stream.
        const QString decoded = dir + QStringLiteral("/decoded.pdf");
        writeDecoded(jpeg, c.tasks, decoded);
        EXPECT_EQ(peer::pdfPageSize(many, 1), peer::pdfPageSize(decoded, 1));
        const QImage ours = peer::pdfPage(many, 1, 300), theirs = peer::pdfPage(decoded, 1, 300);
        ASSERT_FALSE(ours.isNull());
        if (c.road == Road::Decoded)
            EXPECT_TRUE(ours == theirs) << "a fall-back differs from the decode road";
        else
            EXPECT_LT(meanDifference(ours, theirs), c.tolerance) << "turned otherwise than the decode road";
    }
}

// Single-page PDFs and a page inserted into an existing PDF take the same road.
TEST_F(LosslessTurn, SinglePagesAndInsertionsTurnTheSameWay)
{
    const std::vector<TaskRecord> tasks{rotate("270")};
    ImageCore work, scratch;
    const TaskReplay replay = pagerun::bindTaskReplay(&tasks, &scratch);
    const QByteArray want = peer::jpegtran(sources[0], {"-perfect", "-rotate", "90"});
    ASSERT_FALSE(want.isEmpty());

    const QString target = dir + QStringLiteral("/into.pdf");
    ASSERT_TRUE(writePdf({sources[0], sources[1]}, {}, target, 1));
    mpfx::Recorder progress;
    SaveSettingsRecord o;
    o.ProcessEditingList = 1;
    o.AppendMode = 1;  // at the end
    ASSERT_TRUE(fncAppendToMultiPageFile({sources[0]}, replay, work, progress, target, o, PipelineSettingsRecord{}));
    EXPECT_TRUE(peer::qpdfCheck(target));
    const QList<QByteArray> inserted = peer::pdfJpegs(target);
    ASSERT_EQ(inserted.size(), 3);
    EXPECT_TRUE(inserted[2] == want);

    const QString out = dir + QStringLiteral("/single");
    QDir().mkpath(out);
    SaveSingleSettingsRecord s;
    s.FileType = 1;
    s.ProcessEditingList = 1;
    s.OptionDestinationFolder = 1;
    s.DestinationFolderPath = out + QLatin1Char('/');
    s.Prefix = s.Suffix = QStringLiteral("[No Prefix]");
    s.Separator1 = s.Separator2 = QStringLiteral("_");
    s.GenericIdentityToken = QStringLiteral("[Starting 1]");
    BasketEntry row;
    row.title = QStringLiteral("base420");
    row.loadPath = row.source = sources[0];
    QStringList files;
    ASSERT_TRUE(fncSaveSinglePage({row}, replay, work, progress, nullptr, s, PipelineSettingsRecord{}, &files));
    ASSERT_EQ(files.size(), 1);
    const QList<QByteArray> single = peer::pdfJpegs(files.front());
    ASSERT_EQ(single.size(), 1);
    EXPECT_TRUE(single[0] == want);
}
