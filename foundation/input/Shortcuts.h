#pragma once
// The main window's standard keys, in one table: the window binds each command to its keys, the tool
// tips of the buttons that run the same command name them, and the settings dialog lists them on its
// "Shortcuts" tab. None of them runs while a long operation runs.
#include <QKeySequence>
#include <QList>
#include <QString>
#include <vector>

namespace shortcuts {
enum Command : int {
    ChooseFolder,   // Ctrl+O
    Quit,           // Ctrl+Q, through the window's normal close
    PrintPreview,   // Ctrl+P
    SavePreviewAs,  // Ctrl+S
    FullScreen,     // F11, Escape leaves
    ZoomIn,         // +
    ZoomOut,        // -
    BestFit,        // Ctrl+0
    Refresh,        // F5
};

struct Entry {
    Command command;
    QString action;            // what the settings dialog calls it
    QList<QKeySequence> keys;  // the first is the one shown
    QString keyText;           // as the "Shortcuts" tab writes keys ("Ctrl + O")
};

const std::vector<Entry>& table();
const Entry& entry(Command command);
// A tool tip with the command's key after it: "Print the previewed image (Ctrl+P)".
QString tipWithKey(const QString& tip, Command command);
}
