#pragma once
// The one way the program replaces a user's file: the new content goes to a temporary file created
// exclusively in the target's folder, is flushed to disk and renamed over the target only when complete,
// keeping the old file's mode. A failure at any point leaves the target as it was and no temporary file.
// A target whose mode gives no write permission is never replaced (also when the program runs as root:
// the mode bits decide, as editors do). Every error names the file and the reason of the call that failed.
// The temporary files are noted as unfinished (core/UnfinishedFiles), so a killed run's are removed at
// the next start; their names are ".<target name>.<8 hex digits>.tmp".
#include <QString>
#include <functional>

namespace filereplace {
// Raises VbError 70 when path is a file that may not be changed: its mode gives us no write permission
// (root included) or it lies on a read-only file system. A missing file passes.
void requireWritable(const QString& path);
// Raises the VbError for errno err (76 missing folder, 70 permission or read-only file system, 75
// otherwise) with the text "<path>: <reason>".
[[noreturn]] void raiseErrno(int err, const QString& path);
// Whether name (without folder) is one that createBeside gives.
bool isTemporaryName(const QString& name);
// Creates an empty, new file beside target (same folder, hidden name) and returns its path. Throws VbError
// 76 when the folder does not exist, 70 when it cannot be written or target is read-only, 75 otherwise.
QString createBeside(const QString& target);
// Flushes tmp to disk, gives it the mode of the file it replaces (when there is one) and renames it over
// target (atomic on one file system). On failure tmp is removed and the error raised.
void commit(const QString& tmp, const QString& target);
// Replaces target by what write() puts into the fresh path it is given; whatever write() throws removes
// the temporary file and is passed on.
void replace(const QString& target, const std::function<void(const QString& tmp)>& write);
// Moves a finished file into place: a rename when both are on one file system, else a copy to a
// temporary file beside target and a rename. from is gone afterwards.
void moveInto(const QString& from, const QString& target);
// Copies a file's bytes into an existing file (truncated first). A failure to write names shownAs (the
// file the copy is for) when it is given, else to.
void copyContent(const QString& from, const QString& to, const QString& shownAs = {});
// Removes a file, ignoring a missing one (and its note when createBeside made it).
void removeQuietly(const QString& path);
}
