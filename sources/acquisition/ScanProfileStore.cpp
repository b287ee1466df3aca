/*
 * Stores and fetches one encoded scan profile per device. Loading and saving build the key with
 * the same function, so they meet at the same entry, and both ignore a blank device name.
 */
#include "sources/acquisition/ScanProfileStore.h"
#include "foundation/settings/Settings.h"

namespace scanprofiles {
namespace {
const QString kSection = QStringLiteral("Twain Devices");
}

QString fncScanProfileKey(const QString& device)
{
    // Escaping "%" as well keeps different names apart: "a/b" becomes "a%2Fb", while a device
    // really named "a%2Fb" becomes "a%252Fb".
    QString key;
    for (QChar c : device) {
        if (c == u'%')
            key += QStringLiteral("%25");
        else if (c == u'/')
            key += QStringLiteral("%2F");
        else if (c == u'\\')
            key += QStringLiteral("%5C");
        else
            key += c;
    }
    return key;
}

sane::ScanProfile fncLoadScanProfile(const QString& device)
{
    if (device.trimmed().isEmpty())
        return {};
    return sane::ScanProfile::decode(fncRegGetSetting(kSection, fncScanProfileKey(device), QString()));
}

void subSaveScanProfile(const QString& device, const sane::ScanProfile& profile)
{
    if (device.trimmed().isEmpty())
        return;
    subRegSaveSetting(kSection, fncScanProfileKey(device), profile.encode());
    subRegFlushSettings();
}
}
