/*
 * Tests the small helpers for backslash trimming, opening addresses and reading registry strings.
 * Addresses are caught by ScriptedInteraction, so no browser starts; registry values come from an
 * INI file that the test writes where the registry store looks for it.
 */
#include "platform/registry/Registry.h"
#include "tests/support/ScriptedInteraction.h"
#include "foundation/web/WebHelpers.h"
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

TEST(WebHelpers, TrimBackslashesRemovesOneAtEachEnd)
{
    // At most one backslash goes from each end, so two leading ones leave one. A lone backslash is
    // both first and last character and must give an empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"\\a\\b\\", "a\\b"}, {"\\\\a", "\\a"}, {"a\\b", "a\\b"}, {"", ""}, {"\\", ""}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(fncTrimBackslashes(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(WebHelpers, OpenUrlGoesThroughTheSeam)
{
    ScriptedInteraction seam;
    subOpenURL(QStringLiteral("https://example.org/help?a=1"));
    subOpenURL(QStringLiteral("/tmp/Help file.pdf"));
    subOpenURL(QStringLiteral("   "));
    // Three calls but two entries: the blank address is dropped. The plain path arrives as a local
    // file URL with its space intact.
    ASSERT_EQ(seam.openedUrls.size(), 2);
    EXPECT_EQ(seam.openedUrls[0].toString(), QStringLiteral("https://example.org/help?a=1"));
    EXPECT_EQ(seam.openedUrls[1].toLocalFile(), QStringLiteral("/tmp/Help file.pdf"));
}

TEST(WebHelpers, RegQueryStringGivesTheValueOrTheDefault)
{
    // The backslashes at both ends are deliberate: the file is located by the trimmed key, while
    // the lookups below pass the key untrimmed.
    const QString key = QStringLiteral("\\Software\\Korvane Imaging\\Other\\Paths\\");
    const QString file = IniRegistryStore::iniFileFor(reg::HKEY_CURRENT_USER, fncTrimBackslashes(key));
    QDir().mkpath(QFileInfo(file).path());
    {
        // The inner block matters: the destructor of QSettings writes the values to disk before
        // the lookups read them.
        QSettings s(file, QSettings::IniFormat);
        s.setValue(QStringLiteral("Paths/Default"), QStringLiteral("/usr/bin/viewer"));
        s.setValue(QStringLiteral("Paths/Empty"), QString());
        s.setValue(QStringLiteral("Paths/Named"), QStringLiteral("value"));
    }
    const QString d = QStringLiteral("dflt");
    // Both "*" and an empty name ask for the key's default value, stored under "Default".
    EXPECT_EQ(fncRegQueryString(reg::HKEY_CURRENT_USER, key, QStringLiteral("*"), d),
              QStringLiteral("/usr/bin/viewer"));
    EXPECT_EQ(fncRegQueryString(reg::HKEY_CURRENT_USER, key, QString(), d), QStringLiteral("/usr/bin/viewer"));
    EXPECT_EQ(fncRegQueryString(reg::HKEY_CURRENT_USER, key, QStringLiteral("Named"), d), QStringLiteral("value"));
    // A value that exists but is empty gives the caller's default, just like a missing value or a
    // missing key.
    EXPECT_EQ(fncRegQueryString(reg::HKEY_CURRENT_USER, key, QStringLiteral("Empty"), d), d);
    EXPECT_EQ(fncRegQueryString(reg::HKEY_CURRENT_USER, key, QStringLiteral("Missing"), d), d);
    EXPECT_EQ(fncRegQueryString(reg::HKEY_CURRENT_USER, QStringLiteral("Software\\No\\Such\\Key"), QString(), d), d);
    EXPECT_EQ(fncGetBrowserPath(), QString());
}
