/*
 * Splits a bar-separated string of descriptions and patterns into the name filters that Qt's file
 * dialogs use.
 */
#include "core/Interaction.h"
#include <gtest/gtest.h>

TEST(DialogFilter, EachPatternIsShownOnceInTheFormQtReads)
{
    // Semicolons between patterns become blanks. A pattern list is added unless the description
    // already ends in the same one, so "(*.exe)" stays in front of an added "(*.scr)".
    const struct {
        const char* filter;
        QStringList qt;
    } cases[] = {
        {"Image basket favorite file (*.ibf)|*.ibf|All Files|*.*",
         {"Image basket favorite file (*.ibf)", "All Files (*.*)"}},
        {"Slide (*.exe) | *.exe|All Files (*.*) | *.*", {"Slide (*.exe)", "All Files (*.*)"}},
        {"Image basket formats (*.ibf;*.ibd)|*.ibf;*.ibd", {"Image basket formats (*.ibf *.ibd)"}},
        {"TIFF|*.tif;*.tiff", {"TIFF (*.tif *.tiff)"}},
        // Parentheses that are not the pattern list stay part of the description.
        {"Pictures (old)|*.pcx", {"Pictures (old) (*.pcx)"}},
        {"Greeting (*.exe)|*.scr", {"Greeting (*.exe) (*.scr)"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(convertDialogFilter(QString::fromLatin1(c.filter)), c.qt) << c.filter;
}
