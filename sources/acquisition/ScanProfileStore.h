#pragma once
// The settings a user chose for each scanning device, kept in the settings file under the device's SANE
// name (section "Twain Devices") and written at once, so a scan's settings survive a crash of the
// program. A device without stored settings gets an empty profile (the device's own values).
#include "platform/sane/ScanProfile.h"
#include <QString>

namespace scanprofiles {
sane::ScanProfile fncLoadScanProfile(const QString& device);
// Raises what the settings store raises when the value cannot be written.
void subSaveScanProfile(const QString& device, const sane::ScanProfile& profile);
// The key that holds a device's settings: its name with "/" and "\" (which the settings file takes for
// sections) and "%" written as %2F, %5C and %25.
QString fncScanProfileKey(const QString& device);
}
