#pragma once
// What a user chose for one device: the options set in its settings window, in the order they were set
// (an option set again moves to the end, so replaying the list from the device's own values gives what
// the window showed), and the program's own choices for the pages of a scan. Kept per device name in
// the settings file as one text (encode/decode).
#include <QString>
#include <utility>
#include <vector>

namespace sane {

struct ScanProfile {
    std::vector<std::pair<QString, QString>> options;
    int pages = 0;              // sheets to read from a feeder; 0 for all it holds
    bool manualDuplex = false;  // fronts, then the turned stack's backs, interleaved
    bool leaveOutBlank = false;
    double blankShare = 0.025;  // percent of dark pixels below which a page counts as blank
    bool straighten = false;

    void set(const QString& name, const QString& value);
    // The value set for name, or "" when none was.
    QString value(const QString& name) const;
    bool operator==(const ScanProfile&) const = default;

    // One line of text; decode gives the profile back, and a damaged text gives what it can.
    QString encode() const;
    static ScanProfile decode(const QString& text);
};

// The bounds of the blank-page share, in percent.
constexpr double kBlankShareMin = 0.001;
constexpr double kBlankShareMax = 10.0;
}
