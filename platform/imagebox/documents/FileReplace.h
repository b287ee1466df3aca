#pragma once
// Writing a user's file safely: the new content goes to a temporary file in the target's folder, created
// exclusively, and is renamed over the target only when complete. A failure leaves the target as it was.
#include <QString>

namespace filereplace {
// Creates an empty, new file beside target (same folder, hidden name) and returns its path. Throws VbError
// 76 when the folder does not exist, 70 when it cannot be written.
QString createBeside(const QString& target);
// Flushes tmp to disk and renames it over target (atomic on one file system).
void commit(const QString& tmp, const QString& target);
// Moves a finished file into place: a rename when both are on one file system, else a copy to a
// temporary file beside target and a rename. from is gone afterwards.
void moveInto(const QString& from, const QString& target);
// Copies a file's bytes into an existing file (truncated first).
void copyContent(const QString& from, const QString& to);
// Removes a file, ignoring a missing one.
void removeQuietly(const QString& path);
}
