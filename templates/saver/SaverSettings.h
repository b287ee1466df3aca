#pragma once
// The twelve settings every built screensaver keeps under its own executable name, section "SETTINGS".
// A stored text that is not a number gives the key's default; a number outside the dialog's range is
// clamped to it, so a hand-edited file cannot stall the timers or the blend.
#include <QString>
#include <cstdint>
#include <memory>

class QSettings;

namespace saver {

struct SaverSettings {
    int16_t RocketSpeed = 20;
    int32_t BgColor = static_cast<int32_t>(0x80000007u);
    int32_t LaunchRate = 200;
    int32_t Transition = 3;
    uint8_t ShowRegular = 1, ShowSmiley = 0, ShowStar = 0, ShowSpiral = 0, ShowRandom = 1;
    uint8_t PlayMusic = 1;
    double UseDesktop = 0;
    uint8_t TailLength = 30;
};

// The store of the screensaver whose executable base name is given.
std::unique_ptr<QSettings> openSaverSettings(const QString& appName);

// As the screensaver reads them (LaunchRate defaults to 200 here) or as the dialog shows them (100).
SaverSettings readSaverSettings(QSettings& store, bool forDialog);

// A numeric key: default when missing or not a number, else clamped to [min, max].
double readNumber(QSettings& store, const QString& key, double def, double min, double max);

}  // namespace saver
