#pragma once
// The program's command line: VelmoraTessivoF [FILE|FOLDER]... with --help and --version. Read before
// the window system is reached, so that --help and --version work without a display. Qt's own options
// (-platform, -style, -display, ...) are left to Qt.
#include <QString>
#include <QStringList>

namespace cmdline {
enum class Action { Start, Help, Version, Unknown };

struct Parsed {
    Action action = Action::Start;
    QStringList paths;  // as given, in order
    QString unknown;    // the first option not understood
};

// args without the program name.
Parsed parse(const QStringList& args);
QString usageText();
QString versionText();
// Exit codes: 0 done, 1 the start failed (the files could not be handed to the running instance),
// 2 a wrong command line.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// The paths made absolute against the working folder; those that name nothing are left out and
// returned in `missing`.
QStringList existingAbsolutePaths(const QStringList& paths, QStringList& missing);
}
