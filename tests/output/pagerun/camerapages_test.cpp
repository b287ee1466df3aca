// Pages from phone and camera photos (HEIC, AVIF, DNG) go into documents like any decoded picture: the
// multipage TIFF and PDF writers with and without the task basket, and the single-page writer, read back
// by libtiff (through Qt's TIFF reader), pdfimages and pdftoppm.
#include "core/LongOperation.h"
#include "output/multipage/modMultiPage.h"
#include "output/pagerun/PageRun.h"
#include "output/singlepage/modSaveSinglePage.h"
#include "platform/imagebox/control/ImageCore.h"
#include "tests/output/pagerun/taskreplay_fixture.h"
#include "tests/support/CameraSamples.h"
#include "tests/support/PeerTools.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include <QDir>
#include <cstring>
#include <QImageReader>
#include <gtest/gtest.h>

namespace {

// The sample files are written once, on first use, and shared by both tests. Each test asserts ok
// before it relies on them.
const camerasamples::Set& samples()
{
    static const camerasamples::Set s = camerasamples::writeSet(testenv::freshDir(QStringLiteral("camera-pages")));
    return s;
}

// Names a sample by pointer to member, so the table can be built before the samples exist, and
// carries the orientation its picture has to be turned by.
struct Row {
    QString camerasamples::Set::*file;
    int orientation;
};
// The order is the page order: rowPaths feeds the writers from this table and page i is compared
// with kRows[i]. Upright and turned pictures alternate, so a turn carried over to the next page
// would show.
const Row kRows[] = {{&camerasamples::Set::heic, 1},
                     {&camerasamples::Set::turnedDng, 6},
                     {&camerasamples::Set::avif, 1},
                     {&camerasamples::Set::turnedHeic, 6}};

QStringList rowPaths()
{
    QStringList paths;
    for (const Row& r : kRows)
        paths << samples().*r.file;
    return paths;
}

// Builds the wanted page from the original picture instead of decoding the sample, so a decoding
// error cannot hide on both sides of the comparison.
QImage expectedPage(const Row& r, bool tasks)
{
    QImage up = camerasamples::upright(samples().picture, r.orientation).convertToFormat(QImage::Format_RGB32);
    if (!tasks)
        return up;
    // The order follows the task list: invert first, then add the canvas. The other way round the
    // border colour would be inverted too.
    up.invertPixels();
    QImage grown(up.width() + trfx::kLeft + trfx::kRight, up.height() + trfx::kTop + trfx::kBottom,
                 QImage::Format_RGB32);
    grown.fill(trfx::kBorder);
    // Rows are copied one by one because the two images differ in line length; RGB32 has 4 bytes
    // per pixel, hence the factor on the offset and the length.
    for (int y = 0; y < up.height(); ++y)
        std::memcpy(grown.scanLine(y + trfx::kTop) + trfx::kLeft * 4, up.constScanLine(y), size_t(up.width()) * 4);
    return grown;
}

QImage tiffPage(const QString& path, int index)
{
    QImageReader reader(path, "tiff");
    // index counts from 0. A page that is not there gives a null image, which then fails the
    // caller's size check.
    if (!reader.jumpToImage(index))
        return {};
    return reader.read();
}

TEST(CameraPages, MultipageTiffAndPdfWithAndWithoutTheTaskBasket)
{
    ASSERT_TRUE(samples().ok);
    const QString dir = testenv::freshDir(QStringLiteral("camera-multipage"));
    const std::vector<TaskRecord> records = trfx::negativeThenCanvas();
    for (const bool tasks : {false, true}) {
        for (const uint8_t kind : {uint8_t(0), uint8_t(1)}) {
            SCOPED_TRACE(std::string(kind == 0 ? "tiff" : "pdf") + (tasks ? " with tasks" : ""));
            ScriptedInteraction ui;
            ImageCore work, scratch;
            NullProgress progress;
            SaveSettingsRecord options;
            // The replay is bound in both cases, so this option alone decides whether the tasks
            // reach the pages.
            options.ProcessEditingList = tasks ? 1 : 0;
            const QString out =
                QDir(dir).filePath(QStringLiteral("basket%1.%2").arg(tasks ? 1 : 0).arg(kind == 0 ? "tif" : "pdf"));
            ASSERT_TRUE(fncSaveToMultiPageFile(kind, rowPaths(), pagerun::bindTaskReplay(&records, &scratch), work, out,
                                               progress, options, PipelineSettingsRecord{}));
            EXPECT_TRUE(ui.messages.empty());
            const QList<QSize> images = kind == 1 ? peer::pdfImageSizes(out) : QList<QSize>();
            if (kind == 1) {
                EXPECT_TRUE(peer::qpdfCheck(out));
                // The count is asserted before the loop, which reads images by index.
                ASSERT_EQ(images.size(), 4);
            } else {
                ASSERT_EQ(peer::tiffinfoPages(out), 4);
            }
            for (int i = 0; i < 4; ++i) {
                const QImage want = expectedPage(kRows[i], tasks);
                // TIFF pages count from 0 here and PDF pages from 1. The PDF page is rendered to
                // the wanted size, so its own size proves little.
                const QImage got = kind == 0 ? tiffPage(out, i) : peer::pdfPageScaled(out, i + 1, want.size());
                if (kind == 1) {
                    // The size of the embedded picture shows that the page was stored pixel for
                    // pixel and not resampled.
                    EXPECT_EQ(images.at(i), want.size()) << i;
                }
                ASSERT_EQ(got.size(), want.size()) << i;
                const double d = camerasamples::meanDifference(want, got);
                EXPECT_GE(d, 0) << i;
                // HEIC and AVIF are lossy, so the pages are held to a small mean difference and
                // not to equality.
                EXPECT_LT(d, 6) << i;
            }
        }
    }
}

TEST(CameraPages, SinglePagesOnePdfPerRow)
{
    ASSERT_TRUE(samples().ok);
    const QString out = testenv::freshDir(QStringLiteral("camera-single"));
    ScriptedInteraction ui;
    ImageCore box;
    NullProgress progress;
    SaveSingleSettingsRecord s = trfx::singlePageInto(out);
    s.FileType = 1;
    s.ProcessEditingList = 0;
    QStringList written;
    // The empty replay matches the option above: no tasks, so the pages are expected only turned
    // upright.
    ASSERT_TRUE(fncSaveSinglePage(trfx::entriesOf(rowPaths()), {}, box, progress, nullptr, s, PipelineSettingsRecord{},
                                  &written));
    // The paths come in row order, one for each row, which lets written.at(i) be compared with
    // kRows[i].
    ASSERT_EQ(written.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(written.at(i).toStdString());
        EXPECT_TRUE(written.at(i).endsWith(QLatin1String(".pdf")));
        EXPECT_TRUE(peer::qpdfCheck(written.at(i)));
        const QImage want = expectedPage(kRows[i], false);
        EXPECT_EQ(peer::pdfImageSizes(written.at(i)), QList<QSize>{want.size()});
        EXPECT_LT(camerasamples::meanDifference(want, peer::pdfPageScaled(written.at(i), 1, want.size())), 6);
    }
}

}
