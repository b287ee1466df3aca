// Scanned text pages on the PDF roads with searchable text (TwainPageRoads): every page of the multipage
// PDF and every single-page PDF carries its words; without the option, and on the TIFF roads, no text.
#include "platform/imagebox/control/ImageCore.h"
#include "sources/acquisition/TwainPageRoads.h"
#include "tests/output/multipage/textpages_fixture.h"
#include "tests/support/PeerTools.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

namespace {
// Two parallel lists: pages[i] is the picture that is scanned in, and sources[i] is the document
// whose words are the reference for it.
struct Scans {
    QStringList sources, pages;
};
Scans scans(const QString& dir, int n)
{
    Scans s;
    for (int i = 0; i < n; ++i) {
        const textfx::Scanned page =
            textfx::scannedText(dir + QStringLiteral("/scan%1").arg(i), textfx::sampleLines(i + 2), false);
        s.sources << page.source;
        s.pages << page.page;
    }
    return s;
}

// Only the road, the extension and the text option vary between the tests; the stem is fixed, so
// documents are kept apart by folder, page number or extension.
TwainRoadChoice choice(const QString& folder, TwainRoadChoice::Road road, const QString& ext, bool text)
{
    TwainRoadChoice c;
    c.road = road;
    c.folder = folder;
    c.stem = QStringLiteral("Scan");
    c.extension = ext;
    c.ocr.AddText = text ? 1 : 0;
    return c;
}
}  // namespace

TEST(TwainPageRoadsText, MultipageAndSinglePagePdfsCarryEveryPagesWords)
{
    const QString dir = testenv::freshDir(QStringLiteral("roads"));
    const Scans s = scans(dir, 2);
    ScriptedInteraction ui;
    for (const auto road : {TwainRoadChoice::MultipageFile, TwainRoadChoice::SinglePages}) {
        // Each road writes into a folder of its own, named by its enum value, so the two cannot
        // meet each other's files.
        const QString out = testenv::freshDir(QStringLiteral("out%1").arg(int(road)));
        ImageCore view;
        TwainPageRoads roads(view);
        QStringList written;
        for (int i = 0; i < 2; ++i) {
            view.ImgBitmapHandle(QImage(s.pages[i]));
            written << roads.writePage(choice(out, road, QStringLiteral("pdf"), true), i + 1);
        }
        // Reading starts only after both pages are written, because on the multipage road the
        // document grows with each call.
        for (int i = 0; i < 2; ++i) {
            const QString file = written[i];
            // In the multipage file, scan i is page i + 1; on the other road each scan has its own
            // file, where it is page 1.
            const int page = road == TwainRoadChoice::MultipageFile ? i + 1 : 1;
            EXPECT_TRUE(peer::qpdfCheck(file));
            // Recognised text is rarely perfect, so 95 % agreement with the reference words is
            // enough.
            EXPECT_GE(textfx::accuracy(textfx::words(s.sources[i], 1), textfx::words(file, page)), 0.95)
                << int(road) << " page " << i;
        }
    }
    // Checked after both roads: no message box may have come up on the way.
    EXPECT_TRUE(ui.messages.empty());
}

TEST(TwainPageRoadsText, WithoutTheOptionOrIntoTiffNoTextIsAdded)
{
    const QString dir = testenv::freshDir(QStringLiteral("plain"));
    const Scans s = scans(dir, 1);
    ImageCore view;
    view.ImgBitmapHandle(QImage(s.pages[0]));
    TwainPageRoads roads(view);
    const QString pdf = roads.writePage(choice(dir, TwainRoadChoice::SinglePages, QStringLiteral("pdf"), false), 1);
    EXPECT_TRUE(textfx::words(pdf).empty());
    // Text is asked for here, yet the TIFF road must still write an ordinary file of one page.
    const QString tif = roads.writePage(choice(dir, TwainRoadChoice::SinglePages, QStringLiteral("tif"), true), 2);
    EXPECT_EQ(peer::tiffinfoPages(tif), 1);
}
