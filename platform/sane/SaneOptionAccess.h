#pragma once
// A device's options on its open handle: every descriptor with its current value, a value set from text
// with what the device did about it (SANE_INFO_INEXACT: it chose a value of its own; RELOAD_OPTIONS:
// other options changed too, so the caller reads them all again), the device's own values as they were
// at its first opening in this process (its defaults), and their restoration. Like every call on a
// Device, these belong to the thread that owns it.
#include "platform/sane/SaneDevice.h"
#include "platform/sane/SaneOptions.h"
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace sane {

// The options in the device's order, groups included, with the values of those that are active and
// readable. A descriptor that cannot be used is left out.
std::vector<Option> readOptions(Device& device);

struct SetResult {
    QString error;  // "" when set; else SANE's status text or why the value was refused
    bool inexact = false;
    bool reload = false;
};
// Sets the named option from text (see valueBytes); a button is pressed whatever the text.
SetResult setOptionText(Device& device, const QString& name, const QString& text);
// Sets each (name, value) in order. An option the device lacks, or refuses now, is skipped: settings
// kept from an earlier device of the same name, or from another mode, must not stop a scan. Returns the
// names that were skipped.
QStringList applyOptions(Device& device, const std::vector<std::pair<QString, QString>>& options);

// Keeps the device's values as its defaults when this process opens it for the first time (by name).
void rememberDefaults(const QString& deviceName, Device& device);
// The values kept for the device, in the device's order (empty when it was never opened).
std::vector<std::pair<QString, QString>> recordedDefaults(const QString& deviceName);
// Sets every option back to the value kept for it; "" when all were set, else the first refusal.
QString restoreDefaults(const QString& deviceName, Device& device);
}
