#include <QFile>
#include <QSettings>
#include <QSvgRenderer>
#include <gtest/gtest.h>

namespace {
QString source(const char* rel)
{
    return qEnvironmentVariable("VT_SOURCE_DIR") + QLatin1Char('/') + QLatin1String(rel);
}
}

// The desktop entry starts the program by its installed name and names an icon that is shipped.
TEST(AppFiles, DesktopEntryAndIcon)
{
    QFile f(source("app/velmora-tessivo.desktop"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    for (const char* line : {"Type=Application\n", "Name=Velmora Tessivo\n", "Exec=VelmoraTessivoF\n",
                             "Icon=velmora-tessivo\n", "Terminal=false\n"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line;
    QSvgRenderer icon(source("app/VelmoraTessivo.svg"));
    EXPECT_TRUE(icon.isValid());
    EXPECT_EQ(icon.defaultSize(), QSize(64, 64));
}
