// The output dispatcher's two-row rule for every index.
#include "mainwindow/basket/OutputDispatcher.h"
#include "tests/support/ScriptedInteraction.h"
#include <gtest/gtest.h>

namespace {
// Records the target each call reached.
struct RecordingTargets : OutputTargets {
    // Keeps a reference to the caller's list, which must therefore outlive this object and can be
    // read directly after the call.
    explicit RecordingTargets(QStringList& calls) : ran(calls) {}
    QStringList& ran;
    void subSaveAsSinglePage() override { ran << "single"; }
    void subSaveAsMultiPage() override { ran << "multi"; }
    void subShowScreensaverDemo(int16_t bSaveType) override
    {
        // A save type other than 1 is recorded with a question mark, which matches no expected
        // name and so fails the comparison.
        ran << (bSaveType == 1 ? "screensaver" : "screensaver?");
    }
    void subShowSlideShow() override { ran << "slideshow"; }
    void subShowTwain() override { ran << "twain"; }
    void subShowCapture() override { ran << "capture"; }
    void cmdBatchPrint_Click() override { ran << "print"; }
};
}

TEST(OutputDispatcher, TwoRowRuleForEveryIndex)
{
    // What each index runs; "" = nothing.
    const char* targets[] = {"single", "multi", "screensaver", "slideshow", "twain", "capture", "print"};
    // The counts lie on both sides of the limit: 0 and 1 are too few, 2 just meets it, 3 is above.
    for (int rows : {0, 1, 2, 3}) {
        // Runs past both ends of the table: -1, 7 and 8 have no target and must run nothing
        // without a message.
        for (int index = -1; index <= 8; ++index) {
            SCOPED_TRACE(testing::Message() << "rows " << rows << " index " << index);
            QStringList ran;
            RecordingTargets t(ran);
            ScriptedInteraction si;
            subGenerateDocument(int16_t(index), rows, &t);

            const bool known = index >= 0 && index <= 6;
            // The expectation takes the rule from outputNeedsTwoRows itself, so this loop checks
            // that the dispatcher obeys it, not which indexes it covers.
            const bool refused = outputNeedsTwoRows(int16_t(index)) && rows < 2;
            if (refused) {
                EXPECT_TRUE(ran.isEmpty());
                ASSERT_EQ(si.messages.size(), 1u);
                EXPECT_EQ(si.messages[0].prompt,
                          QStringLiteral("You need at least 2 images in the basket to use this feature!"));
                EXPECT_EQ(si.messages[0].style, vbmsg::vbInformation);
                EXPECT_EQ(si.messages[0].title, QString());
            } else {
                EXPECT_TRUE(si.messages.empty());
                // Testing known first keeps an index outside 0 to 6 from reading beyond the table.
                EXPECT_EQ(ran, known ? QStringList{QString::fromLatin1(targets[index])} : QStringList{});
            }
        }
    }
    // Scanning and capturing must work with an empty basket, so these two answers are fixed here
    // independently of the loop.
    EXPECT_FALSE(outputNeedsTwoRows(4));
    EXPECT_FALSE(outputNeedsTwoRows(5));
}

TEST(OutputDispatcher, SaveAsMenuOffersTheFourBasketOutputs)
{
    EXPECT_EQ(saveAsMenuCaptions(),
              (QStringList{"Single Page files (batch mode)", "Multi-page file ", "Screensaver", "Slide Show"}));
}
