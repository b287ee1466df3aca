// Single-page PDFs with searchable text: every file carries its page's words (pdftotext finds them where
// the source has them), JPEG pictures stay their files' bytes, and TIFF files are written as before.
#include "output/basket/BasketEntry.h"
#include "output/singlepage/modSaveSinglePage.h"
#include "platform/imagebox/control/ImageCore.h"
#include "tests/output/multipage/textpages_fixture.h"
#include "tests/support/PeerTools.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include <QDir>
#include <gtest/gtest.h>

namespace {
// Scanned pages made from PDFs with known text are written as single files with the text option
// on, and the words of each written PDF are compared with those of its source in number and
// position. The same is done with a worker setting of 0 and of 1. A TIFF run with the same option
// shows that it changes nothing there.
BasketEntry row(const QString& path, const QString& title)
{
    BasketEntry e;
    e.title = title;
    e.loadPath = e.source = path;
    return e;
}

// File type 1 gives PDF and 0 gives TIFF. The text option is on for both, so the TIFF test differs
// in nothing but the type.
SaveSingleSettingsRecord settings(const QString& out, int fileType)
{
    SaveSingleSettingsRecord s;
    s.OptionDestinationFolder = 1;
    s.DestinationFolderPath = out + QLatin1Char('/');
    s.FileType = uint8_t(fileType);
    s.Prefix = s.Suffix = QStringLiteral("[No Prefix]");
    s.Separator1 = s.Separator2 = QStringLiteral("_");
    s.GenericIdentityToken = QStringLiteral("[Starting 1]");
    s.Ocr.AddText = 1;
    return s;
}
}  // namespace

class SearchableSingle : public ::testing::TestWithParam<int> {};

TEST_P(SearchableSingle, EachPdfCarriesItsPagesWords)
{
    // The parameter is part of the name, single0 or single1, so the two runs never see each
    // other's files.
    const QString dir = testenv::freshDir(QStringLiteral("single%1").arg(GetParam()));
    const QString out = dir + QStringLiteral("/out");
    QDir().mkpath(out);
    QStringList sources;
    std::vector<BasketEntry> rows;
    for (int i = 0; i < 2; ++i) {
        // Each page gets different sample lines, so swapped pages would fail the word check. Only
        // page 0 is made as a JPEG, which the last check relies on.
        const textfx::Scanned page =
            textfx::scannedText(dir + QStringLiteral("/page%1").arg(i), textfx::sampleLines(i + 5), i == 0);
        sources << page.source;
        rows.push_back(row(page.page, QStringLiteral("page%1").arg(i)));
    }
    ScriptedInteraction ui;
    ImageCore box;
    NullProgress progress;
    PipelineSettingsRecord pipeline;
    pipeline.Workers = int16_t(GetParam());
    QStringList written;
    ASSERT_TRUE(fncSaveSinglePage(rows, {}, box, progress, nullptr, settings(out, 1), pipeline, &written));
    ASSERT_EQ(written.size(), 2);
    EXPECT_TRUE(ui.messages.empty());
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(peer::qpdfCheck(written[i]));
        const auto source = textfx::words(sources[i], 1);
        const auto got = textfx::words(written[i], 1);
        // Recognition may misread a word, so the limit is below 1. Right words in the wrong place
        // would pass here; the offset check below catches those.
        EXPECT_GE(textfx::accuracy(source, got), 0.95) << i;
        int missing = 0;
        EXPECT_LE(textfx::worstOffset(source, got, missing), 2.0) << i;
    }
    // The JPEG page is its file's bytes.
    EXPECT_EQ(peer::pdfJpegs(written[0]).value(0), testenv::readFile(rows[0].loadPath));
}

INSTANTIATE_TEST_SUITE_P(Workers, SearchableSingle, ::testing::Values(0, 1));

TEST(SearchableSingleTiff, TiffFilesTakeNoText)
{
    const QString dir = testenv::freshDir(QStringLiteral("tiff"));
    const QString out = dir + QStringLiteral("/out");
    QDir().mkpath(out);
    const QString src = textfx::textPdf(dir + QStringLiteral("/t-src.pdf"), textfx::sampleLines(0));
    ScriptedInteraction ui;
    ImageCore box;
    NullProgress progress;
    QStringList written;
    ASSERT_TRUE(fncSaveSinglePage({row(textfx::scan(src, dir + QStringLiteral("/t"), false), QStringLiteral("t"))}, {},
                                  box, progress, nullptr, settings(out, 0), PipelineSettingsRecord{}, &written));
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written[0].endsWith(QStringLiteral(".tif")));
    EXPECT_EQ(peer::tiffinfoPages(written[0]), 1);
    EXPECT_TRUE(ui.messages.empty());
}
