// Runs with different options one after the other in one process: each writer writes what the options
// it was handed say, nothing of one run stays on the shared work box for the next, and the program-wide
// records are neither read nor changed.
#include "core/Globals.h"
#include "foundation/settings/Settings.h"
#include "output/multipage/modMultiPage.h"
#include "output/singlepage/modSaveSinglePage.h"
#include "platform/imagebox/control/ImageCore.h"
#include "tests/support/PeerTools.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The program-wide records as they are, field by field.
QStringList recordsNow()
{
    const SaveSettingsRecord& m = SaveSettings;
    const SaveSingleSettingsRecord& s = SaveSingleSettings;
    return {QStringLiteral("save %1 %2 %3 %4 %5")
                .arg(m.compression)
                .arg(m.colorFormat)
                .arg(m.AppendMode)
                .arg(m.OutputMode)
                .arg(m.ProcessEditingList),
            QStringLiteral("single %1 %2 %3 %4 %5 %6 %7")
                .arg(s.FileType)
                .arg(s.compression)
                .arg(s.colorFormat)
                .arg(s.OptionNaming)
                .arg(s.OptionDestinationFolder)
                .arg(s.DestinationFolderPath)
                .arg(s.Overwrite),
            QStringLiteral("pipeline %1 %2").arg(PipelineSettings.Workers).arg(PipelineSettings.MemoryBudgetMB)};
}
}  // namespace

TEST(TwoWriters, EachWritesItsOwnOptionsAndLeavesTheProgramWideRecordsAlone)
{
    ScriptedInteraction ui;
    const QString dir = testenv::freshDir(QStringLiteral("twowriters"));
    const QList<QRgb> colours{qRgb(220, 30, 30), qRgb(30, 200, 40), qRgb(30, 40, 210)};
    QStringList pages;
    std::vector<BasketEntry> rows;
    for (int i = 0; i < colours.size(); ++i) {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(colours[i]);
        const QString path = dir + QStringLiteral("/p%1.png").arg(i);
        ASSERT_TRUE(img.save(path));
        pages << path;
        BasketEntry e;
        e.title = QStringLiteral("p%1").arg(i);
        e.loadPath = e.source = path;
        rows.push_back(e);
    }
    // Program-wide records that ask for what neither run wants: CCITT and mono pages, TIFF files into the
    // sources' folders, the one-thread road. A writer that read them would write those.
    SaveSettings = {2, 5, 1, 1, 1, {}};
    SaveSingleSettings = SaveSingleSettingsRecord{};
    SaveSingleSettings.compression = 2;
    SaveSingleSettings.colorFormat = 5;
    PipelineSettings = {1, 1};
    const QStringList before = recordsNow();

    ImageCore work;  // one work box for every run, as the window has one
    NullProgress progress;
    SaveSettingsRecord gray;  // PackBits, 256 grayscale
    gray.compression = 1;
    gray.colorFormat = 2;
    PipelineSettingsRecord four, one;
    four.Workers = 4;
    one.Workers = 1;
    const QString first = dir + QStringLiteral("/gray.tif");
    ASSERT_TRUE(fncSaveToMultiPageFile(0, pages, {}, work, first, progress, gray, four));

    const QString out = dir + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(out));
    SaveSingleSettingsRecord colour;  // PDF files in 24-bit colour, into their own folder
    colour.FileType = 1;
    colour.OptionDestinationFolder = 1;
    colour.DestinationFolderPath = out + u'/';
    QStringList written;
    ASSERT_TRUE(fncSaveSinglePage(rows, {}, work, progress, nullptr, colour, four, &written));

    // The first run's options again, after the second's and on the one-thread road: the same document
    // to the byte.
    const QString again = dir + QStringLiteral("/again.tif");
    ASSERT_TRUE(fncSaveToMultiPageFile(0, pages, {}, work, again, progress, gray, one));

    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(recordsNow(), before);
    const peer::Result tiff = peer::tiffinfo(first);
    ASSERT_EQ(tiff.exitCode, 0) << tiff.out.constData();
    EXPECT_EQ(tiff.out.count("TIFF Directory at offset"), 3);
    EXPECT_EQ(tiff.out.count("Compression Scheme: PackBits"), 3) << tiff.out.constData();
    EXPECT_EQ(tiff.out.count("Samples/Pixel: 1"), 3) << tiff.out.constData();
    EXPECT_EQ(tiff.out.count("Bits/Sample: 8"), 3) << tiff.out.constData();
    EXPECT_EQ(bytesOf(again), bytesOf(first));

    ASSERT_EQ(written, (QStringList{out + QStringLiteral("/p0.pdf"), out + QStringLiteral("/p1.pdf"),
                                    out + QStringLiteral("/p2.pdf")}));
    for (int i = 0; i < written.size(); ++i) {
        EXPECT_TRUE(peer::qpdfCheck(written[i])) << written[i].toStdString();
        EXPECT_EQ(peer::pdfPages(written[i]), 1);
        const peer::Result images = peer::run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), written[i]});
        EXPECT_TRUE(images.stdOut.contains(" rgb ")) << images.out.constData();
        EXPECT_TRUE(peer::near(peer::meanCentre(peer::pdfPage(written[i], 1)), colours[i], 24)) << i;
    }
    EXPECT_TRUE(QDir(dir).entryList({QStringLiteral("*.tif")}, QDir::Files).size() == 2)
        << "no TIFF beside the sources";
    SaveSettings = {};
    SaveSingleSettings = {};
    PipelineSettings = {};
}
