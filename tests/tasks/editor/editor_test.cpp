// The editor's Preview against the replay and the document writer, the snapshot rule, Confirm after a
// failed Preview, clicked positions that are never converted twice, and the numeric boxes.
#include "core/ErrorTrap.h"
#include "core/LongOperation.h"
#include "output/basketfiles/modSaveOpenImageList.h"
#include "output/multipage/modMultiPage.h"
#include "output/pagerun/PageRun.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "tasks/editor/NumericBoxes.h"
#include "tasks/editor/TaskEditorSession.h"
#include "tasks/model/TaskListBinding.h"
#include "tasks/model/TaskListRows.h"
#include "tasks/processor/TaskProcessor.h"
#include "tasks/record/TaskValues.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include <QDir>
#include <QFile>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>
#include <tiffio.h>

namespace {
// A picture with structure in both directions, so flips, crops and placements show.
QImage fixturePicture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    // Red grows with x, green with y, and blue cycles along the diagonal. In a 160 x 120 picture
    // the pixel (80, 60) is red 127, green 127 and blue 212, as 140 * 7 = 980 leaves 212 after
    // division by 256.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 255) / w, (y * 255) / h, ((x + y) * 7) % 256));
    QPainter p(&img);
    // Neither shape is centred, so a flip or a turn moves them. At 160 x 120 the block is 40 x 24
    // pixels at (20, 20), and the ellipse has its centre at (106, 80) with radii 20 and 15.
    p.fillRect(w / 8, h / 6, w / 4, h / 5, QColor(200, 30, 40));
    p.setBrush(QColor(20, 180, 60));
    p.drawEllipse(QPoint(w * 2 / 3, h * 2 / 3), w / 8, h / 8);
    return img;
}

QImage tiffFirstPage(const QString& path)
{
    // TIFFOpen leaves the file at its first directory, so no page has to be selected. A file that
    // cannot be opened or decoded gives a null image.
    TIFF* t = TIFFOpen(path.toLocal8Bit().constData(), "r");
    if (!t)
        return {};
    uint32_t w = 0, h = 0;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    std::vector<uint32_t> raster(size_t(w) * h);
    QImage img;
    // The orientation argument puts the top row first in the raster; plain TIFFReadRGBAImage
    // starts with the bottom row, and the picture would come out upside down.
    if (TIFFReadRGBAImageOriented(t, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
        img = QImage(int(w), int(h), QImage::Format_RGB32);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                // libtiff packs red in the low byte and QRgb has blue there, so the channels are
                // taken apart and not copied as one word.
                const uint32_t p = raster[size_t(y) * w + x];
                img.setPixel(int(x), int(y), qRgb(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p)));
            }
    }
    TIFFClose(t);
    return img;
}

// QImage's == also compares the format, so both sides of a comparison are brought to RGB32 first.
QImage rgb(const QImage& i) { return i.convertToFormat(QImage::Format_RGB32); }

// Each test gets a new basket, box and session, with a 160 x 120 page loaded unscaled into a 400 x
// 300 box. The original and the snapshot live in the globals vntOriginalImage and
// vntImageSnapshot, which outlive the fixture, so SetUp loads again for each test.
class Editor : public ::testing::Test {
protected:
    void SetUp() override
    {
        reports = 0;
        // Counts the errors that reach the global handler, so a test can tell a reported failure
        // from a silent one.
        setGlobalErrorHandlerHook([this](const QString&, int32_t, int32_t, const QString&) { ++reports; });
        dir = testenv::freshDir(QStringLiteral("editor"));
        source = dir + QStringLiteral("/page.png");
        fixturePicture(160, 120).save(source);
        logo = dir + QStringLiteral("/logo.png");
        QImage l(30, 20, QImage::Format_RGB32);
        l.fill(QColor(250, 250, 0));
        // The temporary painter ends with this statement, so the logo is finished before it is
        // saved.
        QPainter(&l).fillRect(5, 5, 10, 10, QColor(0, 0, 255));
        l.save(logo);
        lngEditMode = 1;
        load(400, 300, false);
    }
    // The hook holds `this`, so it is cleared before the fixture is destroyed.
    void TearDown() override { setGlobalErrorHandlerHook({}); }

    // The page as the preview shows it: loaded, as loaded kept, the basket replayed into the snapshot.
    void load(int boxW, int boxH, bool fit)
    {
        // Box size and fit are set before the file is loaded, and the original is kept before the
        // snapshot is rebuilt. The Preview loop below follows the same order with its own box.
        box.resize(boxW, boxH);
        box.ImgFitToView(fit);
        box.ImgLoadFile(source);
        vntOriginalImage = box.ImgExportVariant(2);
        session.subRebuildSnapshot();
    }
    QImage shown() const { return rgb(box.pixels()); }

    // The one page written by the multipage TIFF writer with the basket replayed on it.
    QImage writtenPage()
    {
        // The replay is bound to the address of this copy, so it has to stay alive until the
        // writer returns.
        const std::vector<TaskRecord> records = basket.rows();
        ImageBox work, workScratch;
        NullProgress progress;
        SaveSettingsRecord o;
        o.ProcessEditingList = 1;
        const QString out = dir + QStringLiteral("/out.tif");
        // Without this, a failed write would leave the previous case's page to be read back and
        // compared.
        QFile::remove(out);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // After a failed write the caller gets a null image and stops there.
        EXPECT_TRUE(fncSaveToMultiPageFile(0, {source}, pagerun::bindTaskReplay(&records, &workScratch), work, out,
                                           progress, o, PipelineSettingsRecord{}));
        return tiffFirstPage(out);
    }

    int reports = 0;
    QString dir, source, logo;
    ImageBox box, scratch;
    TaskBasket basket;
    // Built from the three members above it, so it must stay declared after them.
    TaskEditorSession session{basket, box, scratch};
    ScriptedInteraction responder;
};

// One row of the Preview table. `set` changes a default TaskPanelValues, so a row names just the
// options that matter to it, and `name` marks the row in a failure message.
struct PreviewCase {
    const char* name;
    int32_t task;
    std::function<void(TaskPanelValues&)> set;
    // True shows the 160 x 120 picture in an 80 x 60 box at half size, so positions on the view
    // differ from positions in the picture.
    bool scaledView = false;
};

std::vector<PreviewCase> previewCases(const QString& logo)
{
    return {
        {"flip vertical", 1, [](TaskPanelValues& v) { v.flipOption = 1; }},
        {"rotate 30 resampled", 2,
         [](TaskPanelValues& v) {
             v.degrees = QStringLiteral("30");
             v.rotateResample = true;
             v.backColor = 0x3366CC;
         }},
        {"resize", 3,
         [](TaskPanelValues& v) {
             v.resizeWidth = QStringLiteral("90");
             v.resizeHeight = QStringLiteral("50");
         }},
        {"resize retaining the ratio", 3,
         [](TaskPanelValues& v) {
             v.resizeWidth = QStringLiteral("90");
             v.resizeHeight = QStringLiteral("90");
             v.resizeRatio = true;
         }},
        {"scale", 3,
         [](TaskPanelValues& v) {
             v.resizeOption = 1;
             v.scale = QStringLiteral("50");
         }},
        {"blur", 4, [](TaskPanelValues& v) { v.blur = 3; }},
        {"contrast", 5, [](TaskPanelValues& v) { v.contrast = 40; }},
        {"brightness red only", 6,
         [](TaskPanelValues& v) {
             v.brightness = 30;
             v.brightnessChannels = {true, false, false};
         }},
        {"sharpen", 7, [](TaskPanelValues& v) { v.sharpen = 5; }},
        {"crop key-in rectangle", 8,
         [](TaskPanelValues& v) {
             v.cropLeft = QStringLiteral("10");
             v.cropTop = QStringLiteral("12");
             v.cropRight = QStringLiteral("100");
             v.cropBottom = QStringLiteral("80");
         }},
        {"crop key-in ellipse", 8,
         [](TaskPanelValues& v) {
             v.cropShape = 1;
             v.backColor = 0x00FF00;
             v.cropLeft = QStringLiteral("5");
             v.cropTop = QStringLiteral("5");
             v.cropRight = QStringLiteral("120");
             v.cropBottom = QStringLiteral("90");
         }},
        {"crop by mouse, drawn backwards", 8,
         [](TaskPanelValues& v) {
             v.cropSelect = 0;
             // The second corner lies left of and above the first, so the crop works only if the
             // corners are put in order.
             v.selection = {90, 70, 20, 15};
         }},
        {"crop by mouse on a scaled view", 8,
         [](TaskPanelValues& v) {
             v.cropSelect = 0;
             // At half size these view positions lie over (20, 16) and (120, 80) in the picture. A
             // crop that used them unconverted would cut out a different part.
             v.DragPoints = {10, 8, 60, 40};
         },
         true},
        {"watermark clicked on a scaled view", 9,
         [logo](TaskPanelValues& v) {
             v.mergeStyle = 0;
             v.watermarkFile = logo;
             v.watermarkX = 20;
             v.watermarkY = 10;
         },
         true},
        {"watermark tiled, transparent", 9,
         [logo](TaskPanelValues& v) {
             v.mergeStyle = 2;
             v.watermarkFile = logo;
             v.watermarkTransparent = true;
             v.watermarkTransparentColor = 0xFF0000;
             v.watermarkTransparency = 30;
         }},
        {"text bottom-right", 10,
         [](TaskPanelValues& v) {
             v.text = QStringLiteral("Sample");
             v.fontName = QStringLiteral("DejaVu Sans");
             v.fontSize = QStringLiteral("14");
             v.textPosition = 8;
             v.textAlignment = 2;
             v.textColor = 0x0000FF;
             v.textTransparent = true;
             v.bold = true;
         }},
        {"text vertical centre", 10,
         [](TaskPanelValues& v) {
             v.text = QStringLiteral("Up");
             v.fontName = QStringLiteral("DejaVu Sans");
             v.fontSize = QStringLiteral("12");
             v.textPosition = 4;
             v.textOrientation = 1;
         }},
        {"text at a click on a scaled view", 10,
         [](TaskPanelValues& v) {
             v.text = QStringLiteral("Here");
             v.fontName = QStringLiteral("DejaVu Sans");
             v.fontSize = QStringLiteral("10");
             v.textPosition = 9;
             v.textX = 30;
             v.textY = 25;
             v.textAngle = QStringLiteral("20");
             v.textTransparent = true;
         },
         true},
        {"negative", 11, [](TaskPanelValues&) {}},
        {"canvas", 12,
         [](TaskPanelValues& v) {
             v.canvas = {QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("20")};
             v.backColor = 0x112233;
         }},
        {"frame picture with canvas", 13,
         [](TaskPanelValues& v) {
             v.presetIndex = 2;
             v.frameResizeCanvas = true;
         }},
        {"frame picture 4 with corners", 13, [](TaskPanelValues& v) { v.presetIndex = 4; }},
        {"frame colour", 13,
         [](TaskPanelValues& v) {
             v.frameStyle = 1;
             v.frameSize = QStringLiteral("12");
             v.backColor = 0x0080FF;
         }},
        {"mask transparent", 14,
         [](TaskPanelValues& v) {
             v.presetIndex = 3;
             v.maskTransparent = true;
             v.maskLevel = 20;
         }},
        {"shadow", 15, [](TaskPanelValues& v) { v.presetIndex = 11; }},
    };
}
}

TEST_F(Editor, PreviewThenConfirmEqualsTheWrittenPage)
{
    // The rows run in one test, so a failed ASSERT also skips the rows after it, while a failed
    // EXPECT lets them run.
    for (const PreviewCase& c : previewCases(logo)) {
        SCOPED_TRACE(c.name);
        // The basket is shared by the rows. Emptied here, it holds exactly one task after Confirm,
        // and the written page shows that task alone.
        basket.clear();
        // A box with the control's defaults, as the writer's work box starts.
        ImageBox preview;
        TaskEditorSession editor(basket, preview, scratch);
        // 80 x 60 with fitting shows the picture at half size; 400 x 300 without fitting shows it
        // at full size.
        preview.resize(c.scaledView ? 80 : 400, c.scaledView ? 60 : 300);
        preview.ImgFitToView(c.scaledView);
        preview.ImgLoadFile(source);
        vntOriginalImage = preview.ImgExportVariant(2);
        editor.subRebuildSnapshot();
        // Makes sure the row tests the view it was written for; an unscaled view would let a
        // missing conversion pass.
        ASSERT_EQ(fncViewIsScaled(preview), c.scaledView);
        const QImage before = rgb(preview.pixels());
        TaskPanelValues v;
        c.set(v);
        const PreviewResult r = editor.subPreview(c.task, v);
        ASSERT_FALSE(r.failed);
        // Confirm gets the Preview's own result, so what is recorded comes from that Preview and
        // not from a second reading of the panel.
        ASSERT_TRUE(editor.subConfirm(c.task, QString::fromLatin1(taskTypeById(c.task)->key), r));
        ASSERT_EQ(basket.count(), 1);
        // Taken after Confirm, so the comparison with the written page also covers what Confirm
        // does to the box.
        const QImage previewed = rgb(preview.pixels());
        // A task that did nothing in both the Preview and the writer would pass the comparison
        // below, so a visible change is required first.
        EXPECT_NE(previewed, before) << "the task changed nothing";
        const QImage page = writtenPage();
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(page.size(), previewed.size());
        EXPECT_TRUE(page == previewed) << "the written page differs from the Preview";
        // The count is not reset between rows, so one reported error fails this check for the
        // later rows too.
        EXPECT_EQ(reports, 0);
    }
}

TEST_F(Editor, ParametersFollowTheRecordLayout)
{
    TaskPanelValues v;
    // Four different numbers, so two sides exchanged in the record cannot go unnoticed.
    v.canvas = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    v.backColor = 255;
    TaskParams p = fncPreviewParams(12, v, box);
    EXPECT_EQ(p[0], QStringLiteral("255"));
    EXPECT_EQ(p[1], QStringLiteral("2"));  // left is box 1
    EXPECT_EQ(p[2], QStringLiteral("1"));  // top is box 0
    TaskPanelValues resize;
    resize.resizeWidth = QStringLiteral("90");
    resize.resizeHeight = QStringLiteral("50");
    resize.resizeRatio = true;
    p = fncPreviewParams(3, resize, box);
    EXPECT_EQ(p[0], QStringLiteral("True"));
    EXPECT_EQ(p[3], QStringLiteral("1"));  // "Retain Ratio" is replayed as well
    TaskPanelValues shadow;
    shadow.presetIndex = 11;
    p = fncPreviewParams(15, shadow, box);
    EXPECT_EQ(p[0], QStringLiteral("3"));
    // Back to the defaults, so nothing of the canvas settings reaches the scale case.
    v = {};
    v.resizeOption = 1;
    v.scale = QStringLiteral("50");
    p = fncPreviewParams(3, v, box);
    EXPECT_EQ(p[0], QStringLiteral("False"));
    EXPECT_EQ(p[1], QStringLiteral("50"));
    // Scaling needs one number: the percentage is in slot 1 and slot 2 stays empty.
    EXPECT_TRUE(p[2].isEmpty());
}

TEST_F(Editor, SnapshotIsAlwaysTheImageWithEveryConfirmedTask)
{
    // Previews and confirms one task as a user would. ASSERT inside a lambda leaves the lambda
    // alone, so after a failed Confirm the test goes on, marked as failed.
    auto confirm = [&](int32_t task, const std::function<void(TaskPanelValues&)>& set) {
        TaskPanelValues v;
        set(v);
        const PreviewResult r = session.subPreview(task, v);
        ASSERT_TRUE(session.subConfirm(task, QString::fromLatin1(taskTypeById(task)->key), r));
    };
    confirm(1, [](TaskPanelValues& v) { v.flipOption = 0; });
    confirm(12, [](TaskPanelValues& v) {
        v.canvas = {QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("4")};
    });
    confirm(11, [](TaskPanelValues&) {});
    const QImage allThree = shown();
    // The snapshot and the visible page are checked separately, since the steps below make them
    // differ.
    EXPECT_EQ(rgb(vntImageSnapshot.value<ImageSnapshot>().image), allThree);

    // A list click shows the image up to row 1 but leaves the snapshot: the next Preview builds on all three.
    session.subShowUpTo(1);
    EXPECT_NE(shown(), allThree);
    TaskPanelValues neg;
    // Inverting a second time undoes row 3, so the expected picture is the flip with the canvas. A
    // Preview built on the visible row 1 would lack the canvas.
    session.subPreview(11, neg);
    ImageBox check, checkScratch;
    check.setImage(allThree);
    check.ImgNegative();
    EXPECT_EQ(shown(), rgb(check.pixels()));
    session.subRestoreSnapshot();

    // Remove row 2 (the canvas): the snapshot is the loaded image with rows 1 and 3.
    ASSERT_TRUE(session.subRemove(2));
    // The expected picture is made without the session: the file is loaded afresh and the
    // remaining rows go through the task processor.
    ImageBox replay, replayScratch;
    replay.ImgLoadFile(source);
    const std::vector<TaskRecord> rows = basket.rows();
    subProcessPages(nullptr, rows, replay, nullptr, true, replayScratch);
    EXPECT_EQ(shown(), rgb(replay.pixels()));
    EXPECT_EQ(rgb(vntImageSnapshot.value<ImageSnapshot>().image), rgb(replay.pixels()));

    // Opening a task basket file replaces the rows; the rebuilt snapshot holds all of them.
    QString tbf = dir + QStringLiteral("/three.tbf");
    TaskBasket other;
    // A turn by 90 degrees swaps the sides, 160 x 120 to 120 x 160, so the size alone shows
    // whether this row was replayed.
    other.append(makeTaskRecord(2, QStringLiteral("rotate"),
                                TaskParams{QStringLiteral("False"), QStringLiteral("90"), QStringLiteral("0")}));
    other.append(makeTaskRecord(11, QStringLiteral("invert"), {}));
    ASSERT_TRUE(fncSaveTaskBasket(tbf, other));
    // The view is moved to row 1 first, so the rebuild has to replace a partial view as well as
    // the old rows.
    session.subShowUpTo(1);
    ASSERT_TRUE(fncOpenTaskBasket(tbf, basket));
    // The test rebuilds the snapshot itself after opening the file, because fncOpenTaskBasket is
    // given the basket but not the session.
    session.subRebuildSnapshot();
    EXPECT_EQ(shown().size(), QSize(120, 160));
    EXPECT_EQ(rgb(vntImageSnapshot.value<ImageSnapshot>().image), shown());

    session.subNewBasket();
    EXPECT_EQ(basket.count(), 0);
    // PNG is lossless, so the loaded page can be compared with a newly painted one.
    EXPECT_EQ(shown(), rgb(fixturePicture(160, 120)));
}

TEST_F(Editor, ConfirmAfterAFailedPreviewRecordsNothing)
{
    const QImage confirmed = shown();
    TaskPanelValues v;
    // A width of 0 cannot be resized to, so the Preview fails; the valid height keeps the cause to
    // one value.
    v.resizeWidth = QStringLiteral("0");
    v.resizeHeight = QStringLiteral("50");
    const PreviewResult r = session.subPreview(3, v);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(session.subConfirm(3, QStringLiteral("resize"), r));
    EXPECT_EQ(basket.count(), 0);
    EXPECT_EQ(shown(), confirmed);
    // Still 1: refusing the Confirm does not report the same error again.
    EXPECT_EQ(reports, 1);
}

TEST_F(Editor, MouseCropWithoutADragRecordsNothing)
{
    TaskPanelValues v;
    v.cropSelect = 0;
    // Start and end are the same point, as after a click without a drag. The result is flagged as
    // `nothing`, and Confirm refuses it without adding a row.
    v.selection = {30, 30, 30, 30};
    const PreviewResult r = session.subPreview(8, v);
    EXPECT_TRUE(r.nothing);
    EXPECT_FALSE(session.subConfirm(8, QStringLiteral("crop"), r));
    EXPECT_EQ(basket.count(), 0);
    EXPECT_EQ(shown().size(), QSize(160, 120));
}

TEST_F(Editor, ASecondPreviewKeepsTheClickedPositions)
{
    load(80, 60, true);  // shown at half size
    TaskPanelValues v;
    v.mergeStyle = 0;
    v.watermarkFile = logo;
    v.watermarkX = 20;
    v.watermarkY = 10;
    const PreviewResult first = session.subPreview(9, v);
    const QImage once = shown();
    v.watermarkTransparency = 0;  // only another option changes
    const PreviewResult second = session.subPreview(9, v);
    // The click at (20, 10) on the half-size view becomes (40, 20) in the picture, with x in slot
    // 6 and y in slot 5. Converting the result again would give (80, 40).
    EXPECT_EQ(first.params[6], QStringLiteral("40"));
    EXPECT_EQ(first.params[5], QStringLiteral("20"));
    EXPECT_EQ(second.params, first.params);
    EXPECT_EQ(shown(), once);
    // The panel keeps the view position, which is why a second Preview can convert it again and
    // get the same result.
    EXPECT_EQ(v.watermarkX, 20);

    v = {};
    v.textPosition = 9;
    v.text = QStringLiteral("x");
    v.fontSize = QStringLiteral("14");
    v.textX = 100;
    v.textY = 50;
    const TaskParams p = fncPreviewParams(10, v, box);
    EXPECT_EQ(p[15], QStringLiteral("200"));  // clicked at (100, 50) on a half-size view
    // y = 50 doubles to 100, and the record holds 7 less. The watermark above has no such offset:
    // its 10 becomes exactly 20.
    EXPECT_EQ(p[16], QStringLiteral("93"));
    EXPECT_EQ(fncPreviewParams(10, v, box), p);
}

TEST_F(Editor, WatermarkWithoutAPictureSaysSoAndChangesNothing)
{
    const QImage confirmed = shown();
    TaskPanelValues v;
    const PreviewResult r = session.subPreview(9, v);
    EXPECT_FALSE(r.failed);
    // The missing picture is answered with a message and not an error, so `failed` stays false.
    // The responder keeps its messages, so the second attempt below brings the count to 2.
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].prompt, QStringLiteral("Please select an image/logo for watermarking the image."));
    EXPECT_EQ(shown(), confirmed);
    v.watermarkFile = dir + QStringLiteral("/gone.png");
    session.subPreview(9, v);
    ASSERT_EQ(responder.messages.size(), 2u);
    EXPECT_TRUE(
        responder.messages[1].prompt.startsWith(QStringLiteral("The last watermark image/logo file has either moved")));
}

TEST_F(Editor, AFailedOpenKeepsTheThreeLists)
{
    ListView lvEdit, lvEditPreview, lvEditBatch;
    // All three lists follow the same basket. The Master list can also be read back into records,
    // which the checks below compare with the basket.
    TaskListBinding a(basket, lvEdit, TaskListBinding::Display), b(basket, lvEditPreview, TaskListBinding::Display),
        m(basket, lvEditBatch, TaskListBinding::Master);
    basket.append(makeTaskRecord(11, QStringLiteral("invert"), {}));
    basket.append(makeTaskRecord(4, QStringLiteral("blur"), TaskParams{QStringLiteral("3")}));
    const QString bad = dir + QStringLiteral("/bad.tbf");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first line is a valid task and the second is not. A reader that changed the basket line
    // by line would have lost the two old rows before it met the bad one.
    f.write("\"11\",\"invert\",\"\"\n\"x\",\"oops\"\n");
    f.close();
    EXPECT_FALSE(fncOpenTaskBasket(bad, basket));
    EXPECT_EQ(basket.count(), 2);
    for (ListView* lv : {&lvEdit, &lvEditPreview, &lvEditBatch})
        EXPECT_EQ(lv->Count(), 2);
    EXPECT_EQ(lvEdit.Item(2)->Text(), fncGetTaskName(4));
    EXPECT_EQ(lvEdit.Item(2)->SmallIcon(), QStringLiteral("blur"));
    EXPECT_EQ(taskRecordsOf(&lvEditBatch), basket.rows());
    // A change after the failed open still reaches the lists, so the bindings have survived it.
    basket.removeAt(1);
    EXPECT_EQ(lvEditPreview.Count(), 1);
    EXPECT_EQ(taskRecordsOf(&lvEditBatch), basket.rows());
}

TEST(NumericBoxes, RangesDefaultsAndKeys)
{
    struct Case {
        NumericBox box;
        const char* typed;
        const char* left;
    };
    // `typed` is the text in the box and `left` what remains after clamping. An empty box and a
    // lone "-" are separate cases: for Degrees they give 45 and 360. The crop limits come from the
    // 160 x 120 picture passed below, so CropTop 130 becomes 120 and CropRight 170 becomes 160.
    const Case cases[] = {
        {NumericBox::Degrees, "", "45"},          {NumericBox::Degrees, "400", "360"},
        {NumericBox::Degrees, "-5", "0"},         {NumericBox::Degrees, "-", "360"},
        {NumericBox::TextAngle, "-200", "-180"},  {NumericBox::TextAngle, "", "0"},
        {NumericBox::CanvasCustom, "500", "500"}, {NumericBox::CanvasCustom, "900", "800"},
        {NumericBox::FrameSize, "99999", "800"},  {NumericBox::FontSize, "250", "200"},
        {NumericBox::CropTop, "130", "120"},      {NumericBox::CropRight, "170", "160"},
        {NumericBox::CropLeft, "", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fncClampBoxText(c.box, QString::fromLatin1(c.typed), 160, 120), QString::fromLatin1(c.left))
            << int(c.box) << " " << c.typed;
    // The key test and the range are separate rules: Degrees lets a minus sign be typed, though -5
    // is then clamped to 0.
    EXPECT_TRUE(fncNumericKeyPasses(NumericBox::Degrees, QLatin1Char('-')));
    EXPECT_FALSE(fncNumericKeyPasses(NumericBox::FrameSize, QLatin1Char('-')));
    EXPECT_FALSE(fncNumericKeyPasses(NumericBox::FontSize, QLatin1Char('a')));
    EXPECT_TRUE(fncNumericKeyPasses(NumericBox::CanvasCustom, QLatin1Char('7')));

    // The ratio of a 400 x 300 image.
    EXPECT_EQ(fncRatioOther(200, 400, 300), 150);
    // Halves go to the even number: 6 * 300 / 400 = 4.5 gives 4, and 2 * 300 / 400 = 1.5 gives 2.
    // In the last case 2 * 400 / 300 = 2.67 gives 3, so the result is rounded and not cut off.
    EXPECT_EQ(fncRatioOther(6, 400, 300), 4);
    EXPECT_EQ(fncRatioOther(2, 400, 300), 2);
    EXPECT_EQ(fncRatioOther(2, 300, 400), 3);
}
