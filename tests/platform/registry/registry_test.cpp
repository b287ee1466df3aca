/*
 * Checks a registry-like store whose keys live in INI files. The first test writes strings through
 * the store, closes and flushes, then reads them back through a reopened key. The second writes
 * typed values straight into the file with QSettings and expects the matching registry types, then
 * tries keys the store must refuse. Both get the file from iniFileFor, so the mapping from key to
 * path is tested along with the store.
 */
#include "platform/registry/Registry.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

namespace {
// The last component becomes the INI section, here Print, and the two before it the folder and the
// file name.
const QString kSection = QStringLiteral("Software\\Korvane Imaging\\Velmora Tessivo Free\\Print");
}

TEST(IniRegistryStore, KeysValuesAndResultCodes)
{
    IniRegistryStore store;
    RegistryKey k = 0;
    // Opening must not create the key. A value left in this section by an earlier run would make
    // this line fail.
    EXPECT_EQ(store.openKey(reg::HKEY_CURRENT_USER, kSection, k), reg::ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(store.createKey(reg::HKEY_CURRENT_USER, kSection, k), reg::ERROR_SUCCESS);
    EXPECT_EQ(store.setStringValue(k, QStringLiteral("PrintFit"), QStringLiteral("True")), 0);
    // An empty string still counts as a value: reading it back has to succeed, not report a
    // missing name.
    EXPECT_EQ(store.setStringValue(k, QStringLiteral("Empty"), QString()), 0);
    EXPECT_EQ(store.closeKey(k), 0);
    // The file is looked for on disk next, so pending writes must be out by now.
    EXPECT_EQ(store.flush(), 0);

    const QString file = IniRegistryStore::iniFileFor(reg::HKEY_CURRENT_USER, kSection);
    EXPECT_TRUE(file.endsWith(QStringLiteral("/Korvane Imaging/Velmora Tessivo Free.ini")));
    ASSERT_TRUE(QFileInfo::exists(file));

    ASSERT_EQ(store.openKey(reg::HKEY_CURRENT_USER, kSection, k), 0);
    long type = -1;
    QString data;
    EXPECT_EQ(store.queryValue(k, QStringLiteral("PrintFit"), type, data), 0);
    EXPECT_EQ(type, reg::REG_SZ);
    EXPECT_EQ(data, QStringLiteral("True"));
    EXPECT_EQ(store.queryValue(k, QStringLiteral("Empty"), type, data), 0);
    // data still held "True" from the read before, so this also shows that the call overwrites it.
    EXPECT_EQ(data, QString());
    // Value names are exact: case matters.
    EXPECT_EQ(store.queryValue(k, QStringLiteral("printfit"), type, data), reg::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(store.closeKey(k), 0);
    EXPECT_EQ(store.openKeyCount(), 0);

    // Another section of the same file is missing until it holds a value.
    EXPECT_EQ(store.openKey(reg::HKEY_CURRENT_USER,
                            QStringLiteral("Software\\Korvane Imaging\\Velmora Tessivo Free\\Window"), k),
              reg::ERROR_FILE_NOT_FOUND);
}

TEST(IniRegistryStore, ValuesOfOtherTypesAndUnsafePaths)
{
    IniRegistryStore store;
    const QString path = QStringLiteral("Software\\Korvane Imaging\\Velmora Tessivo Free\\Typed");
    const QString file = IniRegistryStore::iniFileFor(reg::HKEY_CURRENT_USER, path);
    QDir().mkpath(QFileInfo(file).path());
    {
        // The inner scope matters: QSettings writes its pending changes when destroyed, before the
        // store opens the key.
        QSettings s(file, QSettings::IniFormat);
        s.setValue(QStringLiteral("Typed/Bytes"), QByteArray("\x01\x02", 2));
        s.setValue(QStringLiteral("Typed/List"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
    }
    RegistryKey k = 0;
    ASSERT_EQ(store.openKey(reg::HKEY_CURRENT_USER, path, k), 0);
    long type = 0;
    QString data;
    EXPECT_EQ(store.queryValue(k, QStringLiteral("Bytes"), type, data), 0);
    EXPECT_EQ(type, reg::REG_BINARY);
    EXPECT_EQ(store.queryValue(k, QStringLiteral("List"), type, data), 0);
    EXPECT_EQ(type, reg::REG_MULTI_SZ);
    store.closeKey(k);

    // Key names never lead out of the config folder, and the machine hive is read-only.
    EXPECT_EQ(store.createKey(reg::HKEY_CURRENT_USER, QStringLiteral("Software\\..\\x\\S"), k),
              reg::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(store.createKey(reg::HKEY_CURRENT_USER, QStringLiteral("Software\\a/b\\c\\S"), k),
              reg::ERROR_FILE_NOT_FOUND);
    // The same path opened under the user hive above, so the refusal comes from the hive alone.
    EXPECT_EQ(store.createKey(reg::HKEY_LOCAL_MACHINE, path, k), reg::ERROR_ACCESS_DENIED);
    EXPECT_EQ(store.openKeyCount(), 0);
}
