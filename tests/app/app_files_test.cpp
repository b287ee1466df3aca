#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include "tests/support/TestEnv.h"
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

// The desktop entry opens files and folders and names every type the program reads; the freedesktop
// validators accept the entry and the AppStream file, and the man page formats without a warning.
TEST(AppFiles, DesktopFilesPassTheirValidators)
{
    QFile f(source("app/velmora-tessivo.desktop"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QLatin1String("\nExec=VelmoraTessivoF %F\n")));
    const QString types = text.section(QLatin1String("\nMimeType="), 1).section(u'\n', 0, 0);
    for (const char* t : {"image/jpeg", "image/tiff", "image/png", "image/gif", "image/bmp",
                          "image/vnd.adobe.photoshop", "image/x-portable-pixmap", "image/x-tga", "inode/directory",
                          // phone and camera photos
                          "image/heif", "image/avif", "image/x-adobe-dng", "image/x-canon-cr2", "image/x-canon-cr3",
                          "image/x-nikon-nef", "image/x-sony-arw", "image/x-olympus-orf", "image/x-panasonic-rw2",
                          "image/x-fuji-raf", "image/x-pentax-pef"})
        EXPECT_TRUE(types.split(u';').contains(QLatin1String(t))) << t;

    struct Check {
        const char* program;
        QStringList args;
    };
    const Check checks[] = {
        {"desktop-file-validate", {source("app/velmora-tessivo.desktop")}},
        {"appstreamcli", {"validate", "--no-net", source("app/velmora-tessivo.metainfo.xml")}},
    };
    for (const Check& c : checks) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QString::fromLatin1(c.program), c.args);
        ASSERT_TRUE(p.waitForFinished(60000)) << c.program;
        const QString out = QString::fromUtf8(p.readAll());
        EXPECT_EQ(p.exitCode(), 0) << c.program << ": " << qPrintable(out);
        EXPECT_FALSE(out.contains(QLatin1String("warning"), Qt::CaseInsensitive)) << qPrintable(out);
    }
    QProcess man;
    man.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MANWIDTH", "80");
    man.setProcessEnvironment(env);
    man.start("man", {"--warnings", "-l", "-Tutf8", source("app/VelmoraTessivoF.1")});
    ASSERT_TRUE(man.waitForFinished(60000));
    EXPECT_EQ(man.exitCode(), 0);
    EXPECT_FALSE(QString::fromUtf8(man.readAll()).contains(QLatin1String("warning")));
}

// "cmake --install" lays the program out as its neighbours are: the program on the PATH, the decoder
// outside it in libexec, the desktop entry, AppStream file, icon and man page where the desktop finds them.
TEST(AppFiles, InstallLayout)
{
    const QString prefix = testenv::freshDir("prefix");
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start("cmake", {"--install", qEnvironmentVariable("VT_BINARY_DIR"), "--prefix", prefix});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().constData();
    for (const char* f : {"bin/VelmoraTessivoF", "libexec/velmora-tessivo/vt-decoder",
                          "share/applications/velmora-tessivo.desktop", "share/metainfo/velmora-tessivo.metainfo.xml",
                          "share/icons/hicolor/scalable/apps/velmora-tessivo.svg", "share/man/man1/VelmoraTessivoF.1"})
        EXPECT_TRUE(QFileInfo(prefix + "/" + f).isFile()) << f;
    EXPECT_EQ(QDir(prefix + "/bin").entryList(QDir::Files), QStringList{"VelmoraTessivoF"});
    QProcess version;
    version.start(prefix + "/bin/VelmoraTessivoF", {"--version"});
    ASSERT_TRUE(version.waitForFinished(30000));
    EXPECT_EQ(version.exitCode(), 0);
}
