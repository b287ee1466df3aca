#pragma once
// Files the program has begun and not yet finished: the temporary files it writes beside targets and the
// rollback journals of insertions in place. Each is noted in a folder of the user's state
// ($XDG_STATE_HOME/velmora-tessivo/unfinished, else ~/.local/state/...) before it is made and the note is
// removed once the file is gone or renamed, so the next start finds what a killed run left.
#include <QString>
#include <vector>

namespace unfinished {
enum class Kind { Temporary, Journal };

struct Note {
    QString note;  // the note's own path
    Kind kind = Kind::Temporary;
    QString path;  // the file it stands for
};

// Notes path before it is created. durable: the note and its folder are flushed to disk before this
// returns (a journal must be found after a power cut too). Returns the note's path for done(), or ""
// when no note could be written (the work goes on; only the clean-up at the next start is lost).
QString begin(const QString& path, Kind kind, bool durable);
// The file is finished or gone: its note goes.
void done(const QString& note);
// Every note there is, also of other processes; a note cut short (kill during its write) stands for no
// file and is only listed with an empty path.
std::vector<Note> all();
// The folder of the notes.
QString folder();
// For tests: this folder instead of the one under the user's state.
void setFolderForTesting(const QString& folder);
}
