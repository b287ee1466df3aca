// Searchable PDFs: text pages scanned at 300 dpi (pdftoppm of PDFs with known words), written with the
// text option on, and read back by pdftotext, pdfimages, pdffonts and qpdf.
#include "core/Globals.h"
#include "output/multipage/modMultiPage.h"
#include "output/pagerun/PageOcr.h"
#include "platform/imagebox/control/ImageCore.h"
#include "tests/output/multipage/multipage_fixture.h"
#include "tests/output/multipage/textpages_fixture.h"
#include "tests/support/ScriptedInteraction.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTransform>
#include <gtest/gtest.h>

using namespace mpfx;

namespace {
// Several languages are joined with a plus sign, as in "eng+deu". The editing list is switched off
// so that the pages reach the recogniser as they were scanned.
SaveSettingsRecord withText(const QString& languages = QStringLiteral("eng"))
{
    SaveSettingsRecord o;
    o.ProcessEditingList = 0;
    o.Ocr.AddText = 1;
    o.Ocr.Languages = languages;
    return o;
}

using textfx::Scanned;

// The index gives the file its name, and tests look for that name in messages: index 1 without
// JPEG is "text1.png". Two pages in one directory therefore need different indices. An empty list
// of lines falls back to the sample text of the index.
Scanned scanned(const QString& dir, int index, bool jpeg, const QStringList& lines = {})
{
    return textfx::scannedText(QDir(dir).filePath(QStringLiteral("text%1").arg(index)),
                               lines.isEmpty() ? textfx::sampleLines(index) : lines, jpeg);
}

// Takes out the scanned pictures, which form the basket. The source PDF of each entry stays behind
// as the reference for the words.
QStringList pagesOf(const std::vector<Scanned>& s)
{
    QStringList p;
    for (const Scanned& x : s)
        p << x.page;
    return p;
}

// The bytes of every JPEG pdfimages -j takes out of pdf, in page order (the other images left out).
QList<QByteArray> jpegsIn(const QString& pdf)
{
    QList<QByteArray> jpegs = peer::pdfJpegs(pdf);
    // Images that are not JPEGs come back as empty entries. Removing them changes the numbering:
    // with JPEG, PNG, JPEG pages, element 1 belongs to the third page.
    jpegs.removeAll(QByteArray());
    return jpegs;
}
}  // namespace

// The workers' road and the one-thread road give pages whose words pdftotext reads as the source's, in
// their places, over pictures that stay as they were.
class SearchableRoads : public ::testing::TestWithParam<int> {};

TEST_P(SearchableRoads, WordsAreFoundWhereTheSourceHasThem)
{
    QTemporaryDir dir;
    ScriptedInteraction ui;
    // A PNG between two JPEGs sends both kinds of picture through the same run.
    const std::vector<Scanned> pages{scanned(dir.path(), 0, true), scanned(dir.path(), 1, false),
                                     scanned(dir.path(), 2, true)};
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    ImageCore work;
    Recorder progress;
    PipelineSettingsRecord pipeline;
    // 0 means one worker per core and 1 the one-thread road; both have to meet the same
    // expectations.
    pipeline.Workers = int16_t(GetParam());
    ASSERT_TRUE(fncSaveToMultiPageFile(1, pagesOf(pages), {}, work, out, progress, withText(), pipeline));
    EXPECT_TRUE(ui.messages.empty()) << ui.messagePrompts().join(u'\n').toStdString();
    EXPECT_TRUE(qpdfCheck(out));
    EXPECT_EQ(pdfinfoPages(out), 3);
    // The list is searched for the whole message, not for a part of it, so the text has to be
    // exactly what progressText makes of the bare file name.
    EXPECT_TRUE(progress.messages.contains(pageocr::progressText(QStringLiteral("text1.png"))));
    for (int i = 0; i < 3; ++i) {
        // Each source is a document of its own and is read at page 1, while the output is read at
        // page i + 1, because the tools count pages from 1.
        const std::vector<textfx::Word> source = textfx::words(pages[size_t(i)].source, 1);
        const std::vector<textfx::Word> got = textfx::words(out, i + 1);
        EXPECT_GE(textfx::accuracy(source, got), 0.95) << "page " << i + 1;
        int missing = 0;
        // The call fills in the number of missing words, so the check of that number has to come
        // after it.
        EXPECT_LE(textfx::worstOffset(source, got, missing), 2.0) << "page " << i + 1;
        EXPECT_LE(missing, 1) << "page " << i + 1;
    }
    // One glyphless font serves the document; the JPEG pages are their files' bytes, in Flate streams.
    EXPECT_EQ(textfx::fonts(out).count(QStringLiteral("GlyphLessFont")), 1);
    // The filters apply in the order written: a reader first inflates the stream and then decodes
    // the JPEG. The count finds this exact spelling in the raw file and expects it for the two
    // JPEG pages and not for the PNG.
    EXPECT_EQ(bytes(out).count("/Filter [/FlateDecode /DCTDecode]"), 2);
    const QList<QByteArray> jpegs = jpegsIn(out);
    ASSERT_EQ(jpegs.size(), 2);
    EXPECT_EQ(jpegs[0], bytes(pages[0].page));
    // The second JPEG is compared with pages[2], since the PNG page was dropped from the list.
    // Equal bytes mean that the picture was not encoded again.
    EXPECT_EQ(jpegs[1], bytes(pages[2].page));
}

INSTANTIATE_TEST_SUITE_P(Workers, SearchableRoads, ::testing::Values(0, 1));

TEST(Searchable, ATurnedJpegIsReadUprightAndItsWordsLieOnTheUprightPage)
{
    QTemporaryDir dir;
    ScriptedInteraction ui;
    const Scanned upright = scanned(dir.path(), 7, false);
    // Stored turned a quarter to the left, with EXIF Orientation 6 ("turn right to show").
    const QString turned = dir.filePath(QStringLiteral("turned.jpg"));
    // In Qt a negative angle turns to the left on an image. Qt stores the turned pixels without an
    // orientation tag, so the tag has to be added afterwards.
    QImage(upright.page).transformed(QTransform().rotate(-90)).save(turned, "JPEG", 92);
    // The # makes exiftool write the raw number instead of looking up a name. The resolution is
    // that of the scan, so the page gets the size of its source and the word positions can be
    // compared.
    ASSERT_TRUE(
        peer::exiftoolWrite(turned, {QStringLiteral("-Orientation#=6"), QStringLiteral("-XResolution=300"),
                                     QStringLiteral("-YResolution=300"), QStringLiteral("-ResolutionUnit=inches")}));
    const QString out = dir.filePath(QStringLiteral("turned.pdf"));
    ImageCore work;
    NullProgress progress;
    ASSERT_TRUE(fncSaveToMultiPageFile(1, {turned}, {}, work, out, progress, withText(), PipelineSettingsRecord{}));
    EXPECT_TRUE(qpdfCheck(out));
    const std::vector<textfx::Word> source = textfx::words(upright.source, 1);
    const std::vector<textfx::Word> got = textfx::words(out, 1);
    EXPECT_GE(textfx::accuracy(source, got), 0.95);
    int missing = 0;
    EXPECT_LE(textfx::worstOffset(source, got, missing), 2.0);
    // The stored picture is still the turned file, byte for byte, so the upright view cannot come
    // from turned and re-encoded pixels. value(0) gives an empty array when there is no JPEG,
    // which fails the check without reading past the list.
    EXPECT_EQ(jpegsIn(out).value(0), bytes(turned));
}

TEST(Searchable, GermanLettersComeBackExactlyWithTheGermanData)
{
    QTemporaryDir dir;
    ScriptedInteraction ui;
    // The lines are given here because the test needs umlauts and a sharp s, which it then looks
    // for as whole words.
    const Scanned page =
        scanned(dir.path(), 0, false, {QStringLiteral("Grüße aus München"), QStringLiteral("Die Straße ist größer")});
    const QString out = dir.filePath(QStringLiteral("de.pdf"));
    ImageCore work;
    NullProgress progress;
    ASSERT_TRUE(fncSaveToMultiPageFile(1, {page.page}, {}, work, out, progress, withText(QStringLiteral("deu")),
                                       PipelineSettingsRecord{}));
    const QString text = textfx::text(out);
    for (const char* w : {"Grüße", "München", "Straße", "größer"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(w))) << w << " in " << text.toStdString();
}

TEST(Searchable, AnInsertedPageCarriesTextAndTheOldPagesStay)
{
    QTemporaryDir dir;
    ScriptedInteraction ui;
    const QString target = foreignDocument(dir.path(), QStringLiteral("old.pdf"));
    const QByteArray before = bytes(target);
    const Scanned page = scanned(dir.path(), 3, true);
    ImageCore work;
    NullProgress progress;
    SaveSettingsRecord o = withText();
    // Mode 1 adds at the end, so the old pages stay 1 and 2 and the scanned one becomes page 3.
    o.AppendMode = 1;
    ASSERT_TRUE(fncAppendToMultiPageFile({page.page}, {}, work, progress, target, o, PipelineSettingsRecord{}));
    const QByteArray after = bytes(target);
    EXPECT_EQ(after.left(before.size()), before);  // a new revision after the old bytes
    EXPECT_TRUE(qpdfCheck(target));
    EXPECT_EQ(pdfinfoPages(target), 3);
    EXPECT_GE(textfx::accuracy(textfx::words(page.source, 1), textfx::words(target, 3)), 0.95);
    EXPECT_TRUE(textfx::words(target, 1).empty());
    // The first JPEG in the whole file is the new page's, so the two old pages hold no JPEG of
    // their own.
    EXPECT_EQ(jpegsIn(target).value(0), bytes(page.page));
}

TEST(Searchable, CancelAtThePageThreeOfTenLeavesAValidDocument)
{
    QTemporaryDir dir;
    ScriptedInteraction ui;
    std::vector<Scanned> pages;
    for (int i = 0; i < 10; ++i)
        pages.push_back(scanned(dir.path(), i, i % 2 == 0));
    const QString out = dir.filePath(QStringLiteral("cut.pdf"));
    ImageCore work;
    Recorder progress;
    // The flag is set when the message for index 2, the third page, appears. The dot ends the
    // number in the file name, so the match holds for either extension.
    progress.onMessage = [](const QString& m) {
        if (m.contains(QStringLiteral("text2.")))
            bCancelProcess = -1;
    };
    MultiPageOutcome outcome;
    ASSERT_TRUE(fncSaveToMultiPageFile(1, pagesOf(pages), {}, work, out, progress, withText(), PipelineSettingsRecord{},
                                       &outcome));
    // The call returns true for a cancelled run as well, so the outcome is what tells a shortened
    // document from a complete one.
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.pagesPlaced, 2);
    EXPECT_TRUE(qpdfCheck(out));
    EXPECT_EQ(pdfinfoPages(out), 2);
    // The last page kept is checked for its words: the cut must not leave a page that has its
    // picture but lacks its text.
    EXPECT_GE(textfx::accuracy(textfx::words(pages[1].source, 1), textfx::words(out, 2)), 0.95);
}

TEST(Searchable, ABlankPageHasNoTextLayerAndAFailedPageIsToldOnceAndWritten)
{
    QTemporaryDir dir;
    ScriptedInteraction ui;
    const QString blank = page(dir.path(), QStringLiteral("blank.png"), qRgb(255, 255, 255));
    const Scanned text = scanned(dir.path(), 4, false);
    const Scanned failing = scanned(dir.path(), 5, false);
    // The engine fails on the third page only.
    int seen = 0;
    // The hook is called for each picture the engine is given, and the blank page counts too:
    // blank is 1, the text page 2 and the failing page 3. It holds a reference to a local
    // variable, so it must not outlive this test.
    pageocr::OcrEngines::setPageHookForTesting([&seen](const QImage&) {
        if (++seen == 3)
            throw std::runtime_error("engine out of order");
    });
    const QString out = dir.filePath(QStringLiteral("mixed.pdf"));
    ImageCore work;
    NullProgress progress;
    PipelineSettingsRecord oneThread;
    oneThread.Workers = 1;  // pages are recognised in row order
    const bool ok =
        fncSaveToMultiPageFile(1, {blank, text.page, failing.page}, {}, work, out, progress, withText(), oneThread);
    // The hook is removed before the first assertion, because a failed ASSERT leaves the function
    // at once and would leave the hook set for later tests.
    pageocr::OcrEngines::setPageHookForTesting(nullptr);
    ASSERT_TRUE(ok);
    // One message for three pages: the blank page is not reported, though it has no words either.
    // The message names the file and gives the text of the exception.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].prompt.contains(QStringLiteral("text5.png")));
    EXPECT_TRUE(ui.messages[0].prompt.contains(QStringLiteral("engine out of order")));
    EXPECT_EQ(pdfinfoPages(out), 3);
    EXPECT_TRUE(qpdfCheck(out));
    EXPECT_TRUE(textfx::words(out, 1).empty());
    EXPECT_GE(textfx::accuracy(textfx::words(text.source, 1), textfx::words(out, 2)), 0.95);
    EXPECT_TRUE(textfx::words(out, 3).empty());
    // The blank page's resources hold no font; the text page's do.
    auto fontsOfPage = [&](int n) { return textfx::fonts(out, n).count(QStringLiteral("GlyphLessFont")); };
    EXPECT_EQ(fontsOfPage(1), 0);
    EXPECT_EQ(fontsOfPage(2), 1);
    EXPECT_EQ(fontsOfPage(3), 0);
}

TEST(Searchable, AMissingLanguageIsToldAndThePagesAreWrittenWithoutText)
{
    QTemporaryDir dir;
    ScriptedInteraction ui;
    const Scanned page = scanned(dir.path(), 6, false);
    const QString out = dir.filePath(QStringLiteral("nolang.pdf"));
    ImageCore work;
    NullProgress progress;
    // The call still succeeds: without the language data the pages are written as pictures, and
    // the message tells the user what is absent.
    ASSERT_TRUE(fncSaveToMultiPageFile(1, {page.page}, {}, work, out, progress, withText(QStringLiteral("xyz")),
                                       PipelineSettingsRecord{}));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].prompt.contains(QStringLiteral("xyz")));
    EXPECT_EQ(pdfinfoPages(out), 1);
    EXPECT_TRUE(textfx::words(out).empty());
    // Only the absent part of the list is returned: "eng+xyz" gives "xyz". A list with nothing
    // absent gives an empty string, so the next check needs both the English and the German data
    // installed.
    EXPECT_EQ(pageocr::missingLanguage(QStringLiteral("eng+xyz")), QStringLiteral("xyz"));
    EXPECT_EQ(pageocr::missingLanguage(QStringLiteral("eng+deu")), QString());
}

// The recognisers are counted in the pipeline's budget: a budget with room for one engine and one page
// being recognised runs one page at a time, every row counting the engine's working memory while it is
// recognised (an untouched JPEG alone would count only the buffer its check reads through).
TEST(Searchable, TheRecognisersMemoryIsCountedInThePipelinesBudget)
{
    QTemporaryDir dir;
    ScriptedInteraction ui;
    std::vector<Scanned> pages;
    for (int i = 0; i < 4; ++i)
        pages.push_back(scanned(dir.path(), i, true));
    const QString out = dir.filePath(QStringLiteral("budget.pdf"));
    ImageCore work;
    NullProgress progress;
    PipelineSettingsRecord pipeline;
    pipeline.Workers = 0;  // one per core
    // The budget has to hold the engine and one page but not two pages. A larger value, or smaller
    // scans, would let two pages run together and break the expectation of one at a time.
    pipeline.MemoryBudgetMB = 24;
    MultiPageOutcome outcome;
    ASSERT_TRUE(fncSaveToMultiPageFile(1, pagesOf(pages), {}, work, out, progress, withText(), pipeline, &outcome));
    EXPECT_TRUE(ui.messages.empty()) << ui.messagePrompts().join(u'\n').toStdString();
    const QImage first(pages[0].page);
    const qint64 pixels = qint64(first.width()) * first.height();
    // The engine's own memory comes off the 24 MB, that is 25165824 bytes, first. What remains is
    // the limit for the pages in work.
    const qint64 budget = qint64(24) * 1024 * 1024 - pageocr::engineBytes(QStringLiteral("eng"));
    EXPECT_EQ(outcome.pipelineMostRunning, 1);
    // The lower bound shows that the memory for recognising is counted at all; an untouched JPEG
    // without it would stay far below. The upper bound shows that the limit was kept.
    EXPECT_GE(outcome.pipelineHighWater, pageocr::workingBytes(pixels));
    EXPECT_LE(outcome.pipelineHighWater, budget);
    // The tight budget may slow the run down, but each of the four pages must still come out in
    // its place with its text.
    for (int i = 0; i < 4; ++i)
        EXPECT_GE(textfx::accuracy(textfx::words(pages[size_t(i)].source, 1), textfx::words(out, i + 1)), 0.95)
            << "page " << i + 1;
}
