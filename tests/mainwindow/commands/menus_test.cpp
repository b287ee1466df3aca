#include "mainwindow/commands/MainMenus.h"
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace mainmenus;

TEST(MainMenus, AboutAddressesCarryTheirQueryKeys)
{
    const QUrl home(homePageAddress(QStringLiteral("https://example.org/products.php"), QStringLiteral("VT")));
    EXPECT_EQ(QUrlQuery(home).queryItemValue(QStringLiteral("product")), QStringLiteral("VT"));
    const QUrl tut(tutorialsAddress(QStringLiteral("https://example.org/products.php"), QStringLiteral("VT")));
    EXPECT_EQ(QUrlQuery(tut).queryItemValue(QStringLiteral("product")), QStringLiteral("VT"));
    EXPECT_EQ(QUrlQuery(tut).queryItemValue(QStringLiteral("action")), QStringLiteral("tutorial"));
    EXPECT_EQ(tut.path(), QStringLiteral("/products.php"));
}

TEST(MainMenus, HelpManualFoundBesideTheProgramOrInARootFolder)
{
    static QString wanted;
    auto exists = [](const QString& p) { return p == wanted; };
    wanted = QStringLiteral("/opt/vt/Help.chm");
    EXPECT_EQ(helpManualPath(QStringLiteral("/opt/vt"), exists), QStringLiteral("/opt/vt/Help.chm"));
    // A folder that already ends in "/" (the root) finds the file directly in it.
    wanted = QString();
    EXPECT_EQ(helpManualPath(QStringLiteral("/"), exists), QStringLiteral("/Help.chm"));
}

TEST(MainMenus, TablesKeepSeparatorsAtTheirIndexes)
{
    EXPECT_EQ(QLatin1String(previewMenu().entries[1]), QLatin1String("-"));
    EXPECT_EQ(QLatin1String(previewMenu().entries[5]), QLatin1String("-"));
    EXPECT_EQ(QLatin1String(aboutMenu().entries[AboutBox]), QLatin1String("About Velmora Tessivo"));
    EXPECT_EQ(QLatin1String(contextBasketMenu().entries[3]), QLatin1String("-"));
    EXPECT_EQ(saveAsMenu().entries.size(), 4u);
}
