/*
 * Reads and writes single string values under one fixed branch of the current user's registry
 * hive. Each call checks its names, opens or creates the section, does its one operation and
 * closes the key again. Store failures are raised as one base number plus the store's code, so the
 * code can be recovered by subtraction.
 */
#include "platform/registry/Registry.h"
#include "foundation/settings/Settings.h"
#include "core/VbError.h"

namespace {
const QString kMakerKey = QStringLiteral("Software\\Korvane Imaging");
const QString kSettingsAppKey = QStringLiteral("Velmora Tessivo Free");
constexpr int32_t kRegistryErrorBase = -2147219504;  // 0x800407D0

// Names are trimmed only for this test. sectionPath() trims the section again, while the key goes
// to the store exactly as given.
void checkNames(const QString& section, const QString& key)
{
    if (section.trimmed().isEmpty())
        vbRaise(static_cast<int32_t>(0x800403E9), QStringLiteral("Section may not be empty"));
    if (key.trimmed().isEmpty())
        vbRaise(static_cast<int32_t>(0x800403EA), QStringLiteral("Key may not be empty"));
}

QString sectionPath(const QString& section)
{
    return kMakerKey + QLatin1Char('\\') + kSettingsAppKey.trimmed() + QLatin1Char('\\') + section.trimmed();
}

// Closes the key on every way out of the routine.
struct KeyCloser {
    RegistryKey key;
    ~KeyCloser() { registryStore().closeKey(key); }
};
}

QString fncRegGetSetting(const QString& section, const QString& key, const QString& defaultValue)
{
    checkNames(section, key);
    RegistryStore& store = registryStore();
    RegistryKey h = 0;
    const long rc = store.openKey(reg::HKEY_CURRENT_USER, sectionPath(section), h);
    // A section that does not exist is the normal state before the first save, so it gives the
    // default; other open failures raise.
    if (rc == reg::ERROR_FILE_NOT_FOUND)
        return defaultValue;
    if (rc != reg::ERROR_SUCCESS)
        vbRaise(kRegistryErrorBase + int32_t(rc), QStringLiteral("Could not open registry section"));
    // Created only after a successful open, so it never closes a handle that was not obtained, and
    // it also runs when the type check below raises.
    KeyCloser closer{h};
    long type = reg::REG_NONE;
    QString data;
    if (store.queryValue(h, key, type, data) != reg::ERROR_SUCCESS)
        return defaultValue;
    // The number carries the type found, not an error code: type 4 gives -2147219500.
    if (type != reg::REG_SZ)
        vbRaise(kRegistryErrorBase + int32_t(type), QStringLiteral("Registry data not a string"));
    return data;
}

void subRegSaveSetting(const QString& section, const QString& key, const QString& value)
{
    checkNames(section, key);
    RegistryStore& store = registryStore();
    RegistryKey h = 0;
    const long rc = store.createKey(reg::HKEY_CURRENT_USER, sectionPath(section), h);
    if (rc != reg::ERROR_SUCCESS)
        vbRaise(kRegistryErrorBase + int32_t(rc), QStringLiteral("Could not open/create registry section"));
    KeyCloser closer{h};
    const long set = store.setStringValue(h, key, value);
    if (set != reg::ERROR_SUCCESS)
        vbRaise(kRegistryErrorBase + int32_t(set), QStringLiteral("Could not set key value"));
}

void subRegFlushSettings()
{
    const long rc = registryStore().flush();
    if (rc != reg::ERROR_SUCCESS)
        vbRaise(kRegistryErrorBase + int32_t(rc), QStringLiteral("Could not set key value"));
}
