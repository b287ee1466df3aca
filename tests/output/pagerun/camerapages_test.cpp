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
#include <QFileInfo>
#include <cstring>
#include <QImageReader>
#include <gtest/gtest.h>

namespace {

const camerasamples::Set& samples()
{
    static const camerasamples::Set s = camerasamples::writeSet(testenv::freshDir(QStringLiteral("camera-pages")));
    return s;
}

struct Row {
    QString camerasamples::Set::*file;
    int orientation;
};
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

QImage expectedPage(const Row& r, bool tasks)
{
    QImage up = camerasamples::upright(samples().picture, r.orientation).convertToFormat(QImage::Format_RGB32);
    if (!tasks)
        return up;
    up.invertPixels();
    QImage grown(up.width() + trfx::kLeft + trfx::kRight, up.height() + trfx::kTop + trfx::kBottom,
                 QImage::Format_RGB32);
    grown.fill(trfx::kBorder);
    for (int y = 0; y < up.height(); ++y)
        std::memcpy(grown.scanLine(y + trfx::kTop) + trfx::kLeft * 4, up.constScanLine(y), size_t(up.width()) * 4);
    return grown;
}

QImage tiffPage(const QString& path, int index)
{
    QImageReader reader(path, "tiff");
    if (!reader.jumpToImage(index))
        return {};
    return reader.read();
}

// pdfimages -list: the size of every image, in page order.
QList<QSize> pdfImageSizes(const QString& pdf)
{
    QList<QSize> sizes;
    for (const QByteArray& line :
         peer::run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).stdOut.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        bool page = false;
        f.value(0).toInt(&page);
        if (page && f.size() > 4 && f.at(2) == "image")
            sizes << QSize(f.at(3).toInt(), f.at(4).toInt());
    }
    return sizes;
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
            options.ProcessEditingList = tasks ? 1 : 0;
            const QString out =
                QDir(dir).filePath(QStringLiteral("basket%1.%2").arg(tasks ? 1 : 0).arg(kind == 0 ? "tif" : "pdf"));
            ASSERT_TRUE(fncSaveToMultiPageFile(kind, rowPaths(), pagerun::bindTaskReplay(&records, &scratch), work, out,
                                               progress, options, PipelineSettingsRecord{}));
            EXPECT_TRUE(ui.messages.empty());
            const QList<QSize> images = kind == 1 ? pdfImageSizes(out) : QList<QSize>();
            if (kind == 1) {
                EXPECT_TRUE(peer::qpdfCheck(out));
                ASSERT_EQ(images.size(), 4);
            } else {
                ASSERT_EQ(peer::tiffinfoPages(out), 4);
            }
            for (int i = 0; i < 4; ++i) {
                const QImage want = expectedPage(kRows[i], tasks);
                const QImage got = kind == 0 ? tiffPage(out, i) : peer::pdfPageScaled(out, i + 1, want.size());
                if (kind == 1) {
                    EXPECT_EQ(images.at(i), want.size()) << i;
                }
                ASSERT_EQ(got.size(), want.size()) << i;
                const double d = camerasamples::meanDifference(want, got);
                EXPECT_GE(d, 0) << i;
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
    SaveSingleSettingsRecord s;
    s.OptionDestinationFolder = 1;
    s.DestinationFolderPath = out + QLatin1Char('/');
    s.FileType = 1;
    s.Prefix = s.Suffix = QStringLiteral("[No Prefix]");
    s.Separator1 = s.Separator2 = QStringLiteral("_");
    s.GenericIdentityToken = QStringLiteral("[Starting 1]");
    std::vector<BasketEntry> rows;
    for (const QString& p : rowPaths()) {
        BasketEntry e;
        e.title = QFileInfo(p).completeBaseName();
        e.loadPath = e.source = p;
        rows.push_back(e);
    }
    QStringList written;
    ASSERT_TRUE(fncSaveSinglePage(rows, {}, box, progress, nullptr, s, PipelineSettingsRecord{}, &written));
    ASSERT_EQ(written.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(written.at(i).toStdString());
        EXPECT_TRUE(written.at(i).endsWith(QLatin1String(".pdf")));
        EXPECT_TRUE(peer::qpdfCheck(written.at(i)));
        const QImage want = expectedPage(kRows[i], false);
        EXPECT_EQ(pdfImageSizes(written.at(i)), QList<QSize>{want.size()});
        EXPECT_LT(camerasamples::meanDifference(want, peer::pdfPageScaled(written.at(i), 1, want.size())), 6);
    }
}

}
