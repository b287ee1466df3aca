/*
 * Opens a screensaver's INI file and turns its texts into a filled SaverSettings.
 * readSaverSettings sends the keys through readNumber, which supplies the default or a rounded,
 * clamped number, so the narrowing casts get values that fit.
 */
#include "templates/saver/SaverSettings.h"
#include "core/Conversions.h"
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>

namespace saver {

std::unique_ptr<QSettings> openSaverSettings(const QString& appName)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    auto s = std::make_unique<QSettings>(base + QStringLiteral("/Velmora Lumaveil/") + appName + QStringLiteral(".ini"),
                                         QSettings::IniFormat);
    // The group stays open in the returned object, so readers use bare key names; a store opened
    // in another way must have the group set first.
    s->beginGroup(QStringLiteral("SETTINGS"));
    return s;
}

double readNumber(QSettings& store, const QString& key, double def, double min, double max)
{
    const QVariant v = store.value(key);
    if (!v.isValid())
        return def;
    const QString text = v.toString();
    if (!conv::isNumeric(text))
        return def;
    double d;
    try {
        d = conv::toDouble(text);
    } catch (...) {
        return def;
    }
    // Rounding comes before clamping: a stored 0.4 for a key with minimum 1 becomes 0 and is then
    // lifted to 1. Defaults return earlier and are not clamped.
    return std::clamp(conv::roundHalfEven(d), min, max);
}

SaverSettings readSaverSettings(QSettings& s, bool forDialog)
{
    SaverSettings r;
    auto shape = [&](const char* key, uint8_t def) {
        return static_cast<uint8_t>(readNumber(s, QLatin1String(key), def, 0, 1));
    };
    r.RocketSpeed = static_cast<int16_t>(readNumber(s, QStringLiteral("RocketSpeed"), 20, 1, 50));
    // The default is 0x80000007 read as a signed number, -2147483648 + 7; the limits span the
    // whole int32_t range.
    r.BgColor =
        static_cast<int32_t>(readNumber(s, QStringLiteral("BgColor"), -2147483641.0, -2147483648.0, 2147483647.0));
    r.LaunchRate = static_cast<int32_t>(readNumber(s, QStringLiteral("LaunchRate"), forDialog ? 100 : 200, 1, 5000));
    r.Transition = static_cast<int32_t>(readNumber(s, QStringLiteral("Transition"), 3, 1, 60));
    r.ShowRegular = shape("ShowRegular", 1);
    r.ShowSmiley = shape("ShowSmiley", 0);
    r.ShowStar = shape("ShowStar", 0);
    r.ShowSpiral = shape("ShowSpiral", 0);
    r.ShowRandom = shape("ShowRandom", 1);
    r.PlayMusic = shape("PlayMusic", 1);
    r.UseDesktop = readNumber(s, QStringLiteral("UseDesktop"), 0, 0, 1);
    r.TailLength = static_cast<uint8_t>(readNumber(s, QStringLiteral("TailLength"), 30, 1, 255));
    return r;
}

}  // namespace saver
