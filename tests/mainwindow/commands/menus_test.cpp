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

TEST(MainMenus, HelpManualPathHasOneSeparatorBeforeTheFileName)
{
    EXPECT_EQ(helpManualPath(QStringLiteral("/opt/vt")), QStringLiteral("/opt/vt/Help.chm"));
    EXPECT_EQ(helpManualPath(QStringLiteral("/opt/vt/")), QStringLiteral("/opt/vt/Help.chm"));
    EXPECT_EQ(helpManualPath(QStringLiteral("/")), QStringLiteral("/Help.chm"));
}

TEST(MainMenus, TablesKeepSeparatorsAtTheirIndexes)
{
    EXPECT_EQ(QLatin1String(previewMenu().entries[1]), QLatin1String("-"));
    EXPECT_EQ(QLatin1String(previewMenu().entries[5]), QLatin1String("-"));
    EXPECT_EQ(QLatin1String(aboutMenu().entries[AboutBox]), QLatin1String("About Velmora Tessivo"));
    EXPECT_EQ(QLatin1String(contextBasketMenu().entries[3]), QLatin1String("-"));
    EXPECT_EQ(saveAsMenu().entries.size(), 4u);
}
