#include "core/ErrorTrap.h"
#include "core/Globals.h"
#include "platform/imagebox/control/ImageCore.h"
#include "core/OleColor.h"
#include "tasks/processor/TaskProcessor.h"
#include "tasks/record/TaskValues.h"
#include "tests/support/TestEnv.h"
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
struct Report {
    QString description;
    int32_t number;
    int32_t line;
    QString routine;
};

class Processor : public ::testing::Test {
protected:
    void SetUp() override
    {
        reports.clear();
        setGlobalErrorHandlerHook([this](const QString& d, int32_t n, int32_t l, const QString& r) {
            reports.push_back({d, n, l, r});
        });
        lngEditMode = 0;
    }
    void TearDown() override { setGlobalErrorHandlerHook({}); }

    static QImage page(int w, int h, QColor c = Qt::white)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(c);
        return img;
    }
    static TaskRecord task(int id, std::initializer_list<const char*> params)
    {
        TaskParams p;
        int i = 0;
        for (const char* v : params)
            p[size_t(i++)] = QString::fromUtf8(v);
        return makeTaskRecord(id, QString::fromLatin1(taskTypeById(id) ? taskTypeById(id)->key : "x"), p);
    }
    void replay(ImageCore& box, const std::vector<TaskRecord>& rows, bool batch, int firstSel = 0, int secondSel = 0)
    {
        FixedTaskSelection first(firstSel), second(secondSel);
        subProcessPages(&first, rows, box, &second, batch, scratch);
    }

    ImageCore scratch;
    std::vector<Report> reports;
};
}

TEST_F(Processor, EmptyBasketOnlySetsTheActivityText)
{
    ImageCore box;
    box.setImage(page(10, 10));
    TrappingString = QStringLiteral("x");
    replay(box, {}, true);
    EXPECT_EQ(TrappingString, QStringLiteral("Processing all available tasks in the basket"));
    EXPECT_EQ(box.imageSize(), QSize(10, 10));
}

TEST_F(Processor, PreviewModeStopsAfterTheSelectedRowOfTheCurrentView)
{
    // Three canvas tasks, each adding one pixel on the right: the width tells how many ran.
    const std::vector<TaskRecord> rows(3, task(12, {"0", "0", "0", "1", "0"}));
    struct Case {
        bool batch;
        int editMode, firstSel, secondSel, width;
    } cases[] = {
        {false, 0, 2, 0, 12}, {true, 0, 2, 0, 13},  {false, 0, 0, 0, 13}, {false, 1, 1, 0, 13},
        {false, 1, 0, 1, 11}, {false, 1, 3, 2, 12}, {false, 2, 1, 1, 13}, {true, 1, 0, 1, 13},
    };
    for (const Case& c : cases) {
        lngEditMode = c.editMode;
        ImageCore box;
        box.setImage(page(10, 10));
        replay(box, rows, c.batch, c.firstSel, c.secondSel);
        EXPECT_EQ(box.imageSize().width(), c.width) << c.batch << c.editMode << c.firstSel << c.secondSel;
    }
}

TEST_F(Processor, ZoomedCropByMouseMapsViewPixelsToThePage)
{
    // Recorded on a preview that showed the 800 x 600 image at half size in a 400 x 300 box (twips).
    ImageCore box;
    QImage img = page(800, 600);
    img.setPixelColor(20, 40, Qt::red);
    box.setImage(img);
    replay(box, {task(8, {"False", "10", "20", "110", "220", "6000", "4500"})}, true);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(box.imageSize(), QSize(200, 400));
    EXPECT_EQ(box.pixels().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(box.ImgFitToView());

    ImageCore plain;
    plain.setImage(page(800, 600));
    replay(plain, {task(8, {"False", "10", "20", "110", "220"})}, true);
    EXPECT_EQ(plain.imageSize(), QSize(100, 200));
}

TEST_F(Processor, ErrorTable)
{
    // 13 skips a step, the rest of the row and the later rows still run.
    ImageCore a;
    a.setImage(page(10, 10));
    replay(a,
           {task(12, {"abc", "1", "1", "1", "1"}), task(11, {}), task(4, {"x"}), task(12, {"0", "2", "0", "0", "0"})},
           true);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(a.imageSize(), QSize(14, 12));
    EXPECT_EQ(a.pixels().pixelColor(5, 5), QColor(Qt::black));  // negative ran

    // An overflow in a canvas sum ends the replay with one report; later rows do not run.
    ImageCore b;
    b.setImage(page(10, 10));
    replay(b, {task(12, {"0", "1", "0", "2147483647", "0"}), task(11, {})}, true);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].number, 6);
    EXPECT_EQ(reports[0].routine, QStringLiteral("subProcessPages"));
    EXPECT_EQ(b.pixels().pixelColor(5, 5), QColor(Qt::white));

    // An oversize canvas is an error other than 13, reported, never a crash or a null page.
    reports.clear();
    ImageCore c;
    c.setImage(page(10, 10));
    replay(c, {task(12, {"0", "0", "0", "200000", "200000"}), task(11, {})}, true);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].number, 13);
    EXPECT_EQ(c.imageSize(), QSize(10, 10));
    EXPECT_FALSE(c.pixels().isNull());

    // A key-in crop whose selection fails never cuts to a region left from an earlier page.
    reports.clear();
    ImageCore d;
    d.setImage(page(100, 100));
    d.ImgSelectRectangle(0, 0, 5, 5);
    replay(d, {task(8, {"True", "0", "a", "0", "50", "50"})}, true);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(d.imageSize(), QSize(100, 100));
}

TEST_F(Processor, WatermarkCustomPositionOnFittedPreviewAndFullPage)
{
    const QString dir = testenv::freshDir(QStringLiteral("wm"));
    const QString logo = dir + QStringLiteral("/logo.png");
    page(8, 4, Qt::blue).save(logo);
    const std::vector<TaskRecord> rows{task(9, {"False", "0", "1", qPrintable(logo), "0", "50", "30", "True"})};
    ImageCore preview;  // a fitted preview: the position is in image pixels all the same
    preview.setImage(page(400, 300));
    preview.setViewBoxSize(QSize(200, 150));
    preview.ImgFitToView(true);
    ImageCore full;
    full.setImage(page(400, 300));
    for (ImageCore* b : {&preview, &full}) {
        replay(*b, rows, false);
        EXPECT_EQ(b->pixels().pixelColor(30, 50), QColor(Qt::blue));
        EXPECT_EQ(b->pixels().pixelColor(29, 50), QColor(Qt::white));
        EXPECT_EQ(b->pixels().pixelColor(37, 53), QColor(Qt::blue));
        EXPECT_EQ(b->pixels().pixelColor(38, 50), QColor(Qt::white));
    }
    // The path is used as recorded: blanks around it are part of the name.
    ImageCore spaced;
    spaced.setImage(page(100, 100));
    replay(spaced, {task(9, {"False", "0", "1", qPrintable(QStringLiteral(" ") + logo), "0", "0", "0"})}, true);
    EXPECT_EQ(spaced.pixels().pixelColor(0, 0), QColor(Qt::white));
    // A deleted picture or a pipe: the page is written without it and nothing is reported.
    const QString fifo = dir + QStringLiteral("/pipe.png");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    replay(spaced,
           {task(9, {"False", "0", "1", qPrintable(fifo), "0", "0", "0"}),
            task(9, {"False", "0", "1", qPrintable(dir + "/gone.png"), "0", "0", "0"})},
           true);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(spaced.pixels().pixelColor(0, 0), QColor(Qt::white));
}

TEST_F(Processor, SameBasketTwiceOnOneBoxGivesTheSamePixels)
{
    const std::vector<TaskRecord> rows{
        task(3, {"True", "120", "90"}),
        task(7, {"3"}),
        task(10, {"True", "False", "True", "0", "0", "DejaVu Sans", "14", "True", "False", "False", "255", "0", "0",
                  "4", "Hello"}),
        // Settings left by one run (the frame's back colour, the mask's keying) must not change the next.
        task(13, {"65280", "0", "2", "1"}),
        task(15, {"2"}),
        task(14, {"True", "30", "1"}),
        task(2, {"True", "10", "16777215"}),
    };
    ImageCore box;
    QImage src = page(160, 120, QColor(40, 120, 200));
    box.setImage(src);
    replay(box, rows, true);
    EXPECT_TRUE(reports.empty());
    const QImage first = box.pixels().copy();
    box.setImage(src);
    replay(box, rows, true);
    EXPECT_EQ(box.pixels(), first);
    EXPECT_NE(first.size(), QSize(120, 90));  // the shadow, frame and rotation grew it
}

TEST_F(Processor, TextPlacementFollowsEachPage)
{
    const auto t = [](const char* placement) {
        return task(10, {"False", "False", "False", "0", "0", "DejaVu Sans", "12", "False", "False", "False", "0", "0",
                         "0", placement, "X", "5", "7"});
    };
    for (QSize s : {QSize(200, 100), QSize(400, 300)}) {
        ImageCore box;
        box.setImage(page(s.width(), s.height()));
        replay(box, {t("4")}, true);
        QRect ink;
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x)
                if (box.pixels().pixelColor(x, y) != QColor(Qt::white))
                    ink |= QRect(x, y, 1, 1);
        EXPECT_NEAR(ink.center().x(), s.width() / 2, 3);
        EXPECT_NEAR(ink.center().y(), s.height() / 2, 4);
    }
    ImageCore box;
    box.setImage(page(200, 100));
    replay(box, {t("9")}, true);
    bool inkNearAnchor = false;
    for (int y = 7; y < 25; ++y)
        for (int x = 5; x < 15; ++x)
            inkNearAnchor |= box.pixels().pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(inkNearAnchor);
}

TEST_F(Processor, ActivityTextAndTrimming)
{
    ImageCore box;
    QImage img = page(4, 2);
    img.setPixelColor(0, 0, Qt::red);
    box.setImage(img);
    replay(box, {task(1, {" 0 "}), task(4, {"5"})}, true);
    QString expected = QStringLiteral("Processing task ID - '4' Parameters -> 5 - ");
    for (int i = 1; i < 17; ++i)
        expected += QStringLiteral(" - ");
    EXPECT_EQ(TrappingString, expected);
    ImageCore flip;
    flip.setImage(img);
    replay(flip, {task(1, {" 0 "})}, true);
    EXPECT_EQ(flip.pixels().pixelColor(3, 0), QColor(Qt::red));  // horizontal
}

TEST_F(Processor, ASecondReplayInsideARunningOneIsRefused)
{
    ImageCore box;
    box.setImage(page(10, 10));
    {
        TaskReplayGuard running;
        replay(box, {task(11, {})}, true);
    }
    EXPECT_EQ(box.pixels().pixelColor(1, 1), QColor(Qt::white));
    bCancelProcess = -1;  // a cancel asked of an enclosing writer survives the replay
    replay(box, {task(11, {})}, true);
    EXPECT_EQ(bCancelProcess, -1);
    bCancelProcess = 0;
    EXPECT_EQ(box.pixels().pixelColor(1, 1), QColor(Qt::black));
}

// A fixed-size resize keeps each page's proportions inside the box when "Retain Ratio" was ticked (p4 "1");
// without it, and in baskets saved before p4 existed, the page takes the exact size.
TEST_F(Processor, ResizeWithRetainRatioFitsEveryPageInsideTheBox)
{
    struct Case {
        QSize page;
        const char* ratio;
        QSize expected;
    } cases[] = {
        {{1200, 900}, "1", {800, 600}}, {{900, 1200}, "1", {450, 600}}, {{2000, 500}, "1", {800, 200}},
        {{400, 300}, "1", {800, 600}},  {{900, 1200}, "0", {800, 600}}, {{900, 1200}, "", {800, 600}},
        {{3, 1000}, "1", {2, 600}},     {{1000, 1}, "1", {800, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1x%2 ratio '%3'").arg(c.page.width()).arg(c.page.height()).arg(c.ratio).toStdString());
        ImageCore box;
        box.setImage(page(c.page.width(), c.page.height()));
        replay(box, {task(3, {"True", "800", "600", c.ratio})}, true);
        EXPECT_EQ(QSize(box.ImgWidth(), box.ImgHeight()), c.expected);
    }
    EXPECT_TRUE(reports.empty());
}

// The shadow draws the same pixels whatever back colour and merge settings earlier steps left on the box
// (a frame's green canvas, a mask's keyed black), so a Preview on the shown picture equals the output.
TEST_F(Processor, ShadowIgnoresTheSettingsEarlierStepsLeft)
{
    const QImage src = page(120, 90, QColor(200, 60, 40));
    ImageCore fresh;
    fresh.setImage(src);
    replay(fresh, {task(15, {"2"})}, true);
    ASSERT_TRUE(reports.empty());
    ASSERT_NE(fresh.pixels().size(), src.size());
    struct Leftover {
        const char* name;
        uint32_t backColor;
        bool transparent;
        uint32_t transparentColor;
        double transparency;
    } leftovers[] = {
        {"green canvas", 0x00FF00, false, 0, 0},
        {"keyed black", 0xFFFFFF, true, 0x000000, 0},
        {"keyed shadow tint", 0x0000FF, true, 0x101010, 40},
    };
    for (const Leftover& l : leftovers) {
        SCOPED_TRACE(l.name);
        ImageCore box;
        box.setImage(src);
        box.ImgBackColor = l.backColor;
        box.ImgMergeTransparent = l.transparent;
        box.ImgMergeTransparentColor = l.transparentColor;
        box.ImgMergeTransparency = l.transparency;
        replay(box, {task(15, {"2"})}, true);
        EXPECT_EQ(box.pixels(), fresh.pixels());
    }
}
