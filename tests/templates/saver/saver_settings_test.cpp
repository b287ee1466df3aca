// Stored screensaver settings: defaults for missing or non-numeric values, clamps to the dialog's ranges.
#include "templates/saver/SaverSettings.h"
#include "templates/saver/SaverWindow.h"
#include <QSettings>
#include <gtest/gtest.h>

using namespace saver;

// Checks how stored texts become numeric settings, and how the preview window handle is read from
// the command line. The settings tests write raw text into a store and read it back through
// readSaverSettings, whose flag selects the LaunchRate default. The last test needs no store.
TEST(SaverSettings, MissingKeysGiveEachReadersDefault)
{
    auto s = openSaverSettings("defaults");
    const SaverSettings run = readSaverSettings(*s, false);
    EXPECT_EQ(run.LaunchRate, 200);
    EXPECT_EQ(run.RocketSpeed, 20);
    EXPECT_EQ(run.TailLength, 30);
    EXPECT_EQ(run.Transition, 3);
    // BgColor is signed and negative here, so the cast lets it be compared with the hex form.
    EXPECT_EQ(static_cast<uint32_t>(run.BgColor), 0x80000007u);
    EXPECT_EQ(run.ShowRegular, 1);
    EXPECT_EQ(run.ShowSmiley, 0);
    EXPECT_EQ(run.ShowRandom, 1);
    EXPECT_EQ(run.PlayMusic, 1);
    // With the flag true a missing LaunchRate gives 100, the number the dialog shows, instead of
    // 200.
    EXPECT_EQ(readSaverSettings(*s, true).LaunchRate, 100);
}

TEST(SaverSettings, StoredTextsAreClampedOrFallBack)
{
    auto s = openSaverSettings("hand-edited");
    struct Case {
        const char* key;
        const char* text;
        double expected;
    };
    // Numbers out of range go to the nearest limit, so "0" gives 1, but text that is no number
    // gives the default, so "abc" gives 30. "1e9" and "&H10" do count as numbers.
    const Case cases[] = {
        {"TailLength", "999", 255},  {"TailLength", "0", 1},  {"TailLength", "abc", 30},
        {"Transition", "70", 60},    {"Transition", "-5", 1}, {"LaunchRate", "1e9", 5000},
        {"RocketSpeed", "&H10", 16}, {"RocketSpeed", "", 20}, {"ShowStar", "7", 1},
        {"UseDesktop", "1", 1},      {"BgColor", "255", 255}, {"BgColor", "99999999999", 2147483647.0},
    };
    for (const Case& c : cases) {
        s->setValue(c.key, c.text);
        const SaverSettings r = readSaverSettings(*s, false);
        // No case expects 0, so a key without a branch below fails instead of passing unnoticed.
        double got = 0;
        const std::string k = c.key;
        if (k == "TailLength")
            got = r.TailLength;
        if (k == "Transition")
            got = r.Transition;
        if (k == "LaunchRate")
            got = r.LaunchRate;
        if (k == "RocketSpeed")
            got = r.RocketSpeed;
        if (k == "ShowStar")
            got = r.ShowStar;
        if (k == "UseDesktop")
            got = r.UseDesktop;
        if (k == "BgColor")
            got = r.BgColor;
        EXPECT_EQ(got, c.expected) << c.key << "=" << c.text;
        // Removing the key lets the next case start with only its own value stored.
        s->remove(c.key);
    }
}

TEST(SaverSettings, PreviewHandleIsTheFirstNumericTail)
{
    EXPECT_EQ(fncParsePreviewWindow("/p 1234"), 1234);
    EXPECT_EQ(fncParsePreviewWindow("/p:5678"), 5678);
    EXPECT_EQ(fncParsePreviewWindow("  /p   42  "), 42);
    // Without a number after the switch the result is 0.
    EXPECT_EQ(fncParsePreviewWindow("/p"), 0);
    EXPECT_EQ(fncParsePreviewWindow("/p window"), 0);
}
