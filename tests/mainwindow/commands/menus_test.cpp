/*
 * Checks the main menu helpers: the addresses and paths they build, the lookup of the user manual
 * and the order of the menu tables. The address and table tests work on values alone. The lookup
 * test builds its own folder tree, while the completeness test reads the manual found under
 * VT_MANUAL_DIR.
 */
#include "mainwindow/commands/MainMenus.h"
#include "tests/support/TestEnv.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace mainmenus;

TEST(MainMenus, AboutAddressesCarryTheirQueryKeys)
{
    // The address is parsed back and asked for its keys, so the order of the query items does not
    // matter.
    const QUrl home(homePageAddress(QStringLiteral("https://example.org/products.php"), QStringLiteral("VT")));
    EXPECT_EQ(QUrlQuery(home).queryItemValue(QStringLiteral("product")), QStringLiteral("VT"));
    const QUrl tut(tutorialsAddress(QStringLiteral("https://example.org/products.php"), QStringLiteral("VT")));
    EXPECT_EQ(QUrlQuery(tut).queryItemValue(QStringLiteral("product")), QStringLiteral("VT"));
    EXPECT_EQ(QUrlQuery(tut).queryItemValue(QStringLiteral("action")), QStringLiteral("tutorial"));
    EXPECT_EQ(tut.path(), QStringLiteral("/products.php"));
}

TEST(MainMenus, HelpManualPathHasOneSeparatorBeforeTheFileName)
{
    EXPECT_EQ(helpManualPath(QStringLiteral("/opt/vt")), QStringLiteral("/opt/vt/Help.chm"));
    EXPECT_EQ(helpManualPath(QStringLiteral("/opt/vt/")), QStringLiteral("/opt/vt/Help.chm"));
    EXPECT_EQ(helpManualPath(QStringLiteral("/")), QStringLiteral("/Help.chm"));
}

// The user manual is found beside the program (build tree), in the installed share folder, or as the old
// Help.chm; with none of them the result is empty, so the window can say so.
TEST(MainMenus, TheHelpManualIsFoundWhereItIsInstalled)
{
    const QString root = testenv::freshDir(QStringLiteral("manual"));
    // The parent folders must be made first, because QFile::open creates only the file. The result
    // is true only once some bytes are written.
    const auto touch = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("<html></html>") > 0;
    };
    // Both paths are relative to root. Each case has a top folder of its own, so a manual left by
    // an earlier case is not beside a later program folder.
    struct Case {
        const char* name;
        const char* file;  // under root; "" for none
        const char* program;
    } cases[] = {
        {"build tree", "build/app/manual/index.html", "build/app"},
        {"installed", "usr/share/velmora-tessivo/manual/index.html", "usr/bin"},
        {"old help file", "old/Help.chm", "old"},
        {"nothing", "", "empty/bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString program = root + QLatin1Char('/') + QLatin1String(c.program);
        // Made in the last case too, so its empty result comes from a missing manual and not from
        // a missing program folder.
        QDir().mkpath(program);
        const QString file = *c.file ? root + QLatin1Char('/') + QLatin1String(c.file) : QString();
        if (!file.isEmpty()) {
            ASSERT_TRUE(touch(file));
        }
        // Compared as text: for the installed case a result still holding "usr/bin/../share" would
        // fail.
        EXPECT_EQ(fncFindHelpManual(program), file);
    }
    EXPECT_TRUE(helpManualMissingText().contains(QLatin1String(kManualFolder)));
}

// The manual the build carries: its start page and every picture it shows are there.
TEST(MainMenus, TheBuiltManualIsComplete)
{
    const QString manual = QStringLiteral(VT_MANUAL_DIR) + QStringLiteral("/index.html");
    QFile f(manual);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << manual.toStdString();
    const QString html = QString::fromUtf8(f.readAll());
    // [^>]* keeps the match inside one tag and lets other attributes stand before src; the capture
    // is the text between the quotes.
    static const QRegularExpression img(QStringLiteral("<img[^>]*src=\"([^\"]+)\""));
    int pictures = 0;
    for (auto it = img.globalMatch(html); it.hasNext(); ++pictures) {
        const QString src = it.next().captured(1);
        // A relative src is resolved against the folder of index.html, not the working directory
        // of the test.
        EXPECT_TRUE(QFileInfo(QFileInfo(manual).dir().filePath(src)).isFile()) << src.toStdString();
    }
    // Without this lower bound a page with no pictures would pass, as the loop would have nothing
    // to check.
    EXPECT_GE(pictures, 6);
    for (const char* job : {"Browsing", "basket", "multipage", "single-page", "task", "Metadata", "Scan", "Print"})
        EXPECT_TRUE(html.contains(QLatin1String(job), Qt::CaseInsensitive)) << job;
}

// Entries are reached by position, as with AboutBox, so one inserted ahead of a separator shifts
// it and fails here.
TEST(MainMenus, TablesKeepSeparatorsAtTheirIndexes)
{
    EXPECT_EQ(QLatin1String(previewMenu().entries[1]), QLatin1String("-"));
    EXPECT_EQ(QLatin1String(previewMenu().entries[5]), QLatin1String("-"));
    EXPECT_EQ(QLatin1String(aboutMenu().entries[AboutBox]), QLatin1String("About Velmora Tessivo"));
    EXPECT_EQ(QLatin1String(contextBasketMenu().entries[3]), QLatin1String("-"));
    EXPECT_EQ(saveAsMenu().entries.size(), 4u);
}
