// The basket commands (new, open, save, remove the selected rows) with their question and file dialogs,
// answered through the interaction seam, on real files.
#include "core/Globals.h"
#include "mainwindow/basket/BasketCommands.h"
#include "tests/output/basketfiles/basketfiles_fixture.h"
#include "tests/support/ScriptedInteraction.h"
#include <QFile>
#include <gtest/gtest.h>

using namespace basketfixture;

namespace {
// The target holds addresses of b's own members, so it is usable just as long as b lives. The
// tests build a fresh one for each command instead of keeping it.
BasketCommandTarget targetOf(Basket& b)
{
    BasketCommandTarget t;
    t.basket = &b.list;
    t.thumbnails = &b.thumbs;
    t.status = &b.sb;
    t.workImage = &b.work;
    t.progress = &b.bar;
    return t;
}
}  // namespace

TEST(BasketCommands, NewBasketDeletesOnlyTheListedPageFiles)
{
    Basket b("newbasket");
    b.fill();
    // Copied before the command runs, because the command empties TempPageFiles and the names are
    // needed afterwards to check that the files are gone.
    const QStringList pages = TempPageFiles;
    ASSERT_EQ(pages.size(), 3);
    // Lies directly in the program's temp folder but is not in TempPageFiles, so it survives only
    // if deletion goes by the list and does not sweep the folder.
    const QString other = fncSystemTempPath() + QStringLiteral("other.tif");
    writeBytes(other, "keep me");
    subImageBasketCommand(0, targetOf(b));
    EXPECT_EQ(b.list.Count(), 0);
    EXPECT_EQ(b.thumbs.Count(), 0);
    EXPECT_EQ(b.list.SmallIcons(), nullptr);
    EXPECT_EQ(b.sb.Panel(QStringLiteral("queue"))->Text(), QStringLiteral("New Basket"));
    for (const QString& p : pages)
        EXPECT_FALSE(QFile::exists(p)) << p.toStdString();
    EXPECT_TRUE(TempPageFiles.isEmpty());
    EXPECT_TRUE(QFile::exists(other));
    // The source image that the pages came from must outlast the basket.
    EXPECT_TRUE(QFile::exists(b.file("a.tif")));
}

TEST(BasketCommands, OpenAsksFirstAndReportsBadFiles)
{
    Basket b("cmdopen");
    b.fill();
    ScriptedInteraction si;
    // Cancel at the question: nothing asked further, basket kept.
    si.messageAnswers.push_back(vbmsg::vbCancel);
    subImageBasketCommand(1, targetOf(b));
    ASSERT_EQ(si.messages.size(), 1u);
    EXPECT_EQ(si.messages[0].prompt,
              QStringLiteral("There are currently files in the Basket!.\nDo you want to continue?"));
    EXPECT_EQ(si.messages[0].style, vbmsg::vbInformation | vbmsg::vbOKCancel);
    EXPECT_TRUE(si.fileRequests.empty());
    EXPECT_EQ(b.list.Count(), 4);

    // A garbage file: the message, and the basket as it was.
    writeBytes(b.file("bad.ibf"), QByteArray("\0\0", 2));
    // OK passes the question this time, so the file answer queued next is used.
    si.messageAnswers.push_back(vbmsg::vbOK);
    si.fileAnswers.push_back({b.file("bad.ibf"), 1});
    subImageBasketCommand(1, targetOf(b));
    // Still one request after two runs: the cancelled run never reached the file dialog.
    ASSERT_EQ(si.fileRequests.size(), 1u);
    EXPECT_EQ(si.fileRequests[0].title, QStringLiteral("Open Image Basket"));
    EXPECT_EQ(si.fileRequests[0].filter, QStringLiteral("Image basket formats (*.ibf;*.ibd)|*.ibf;*.ibd|"
                                                        "Image basket favorite file (*.ibf)|*.ibf|"
                                                        "Image basket description file (*.ibd)|*.ibd|"));
    // The last prompt is the one to check, since the question about the filled basket was asked
    // again before it.
    EXPECT_EQ(si.messagePrompts().last(),
              QStringLiteral("Error opening image basket!\nPlease select a valid image basket file."));
    EXPECT_EQ(b.list.Count(), 4);
    EXPECT_EQ(b.sb.Panel(QStringLiteral("queue"))->Text(), QStringLiteral("4 file(s) in basket"));
}

TEST(BasketCommands, SaveByChosenTypeThenOpenThroughTheCommands)
{
    Basket b("cmdsave");
    b.fill();
    ScriptedInteraction si;
    // The name has no extension. The 2 picks the file type, and the test expects that choice to
    // turn "mine" into mine.ibd.
    si.fileAnswers.push_back({b.file("mine"), 2});
    subImageBasketCommand(2, targetOf(b));
    ASSERT_EQ(si.fileRequests.size(), 1u);
    EXPECT_TRUE(si.fileRequests[0].save);
    EXPECT_EQ(si.fileRequests[0].title, QStringLiteral("Save image basket"));
    EXPECT_TRUE(si.messages.empty());
    ASSERT_TRUE(QFile::exists(b.file("mine.ibd")));

    // Row 4 is "B". Removing it makes the basket differ from the saved file, so the reopening
    // below has something to restore.
    b.list.Item(4)->setSelected(true);
    subImageBasketCommand(3, targetOf(b));
    EXPECT_EQ(b.titles(), (QStringList{"a1", "a2", "a3"}));
    EXPECT_EQ(b.sb.Panel(QStringLiteral("queue"))->Text(), QStringLiteral("3 file(s) in basket"));

    si.messageAnswers.push_back(vbmsg::vbOK);
    si.fileAnswers.push_back({b.file("mine.ibd"), 1});
    subImageBasketCommand(1, targetOf(b));
    // Four titles and not seven: opening replaces the three rows that were left instead of adding
    // to them.
    EXPECT_EQ(b.titles(), (QStringList{"a1", "a2", "a3", "B"}));

    // A failed save says so.
    si.fileAnswers.push_back({b.dir + QStringLiteral("/missing/x.ibf"), 1});
    // The folder in the answer was not created by this test, so the file cannot be written. Saving
    // asks no question first, hence no message answer is queued.
    subImageBasketCommand(2, targetOf(b));
    EXPECT_EQ(si.messagePrompts().last(), QStringLiteral("Error saving image basket!\nPlease try again!"));
}
