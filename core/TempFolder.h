#pragma once
// The program's private temporary folder: one per user under the system temporary folder, mode 0700,
// owned by the user (made and checked once, on first use; safe from any thread). Files in it are created exclusively, so the
// program never opens a file that somebody else put there.
#include <QString>

namespace tempfolder {
// Full path of the private folder, without trailing "/"; created on first use. Throws VbError 75 when the
// folder cannot be made private (wrong owner, wrong mode that cannot be mended, not a directory).
QString path();
// Same, with a trailing "/".
QString pathWithSlash();
// Creates the named file exclusively in the private folder (O_CREAT|O_EXCL, mode 0600) and returns its
// full path. When that name already exists, the existing file is removed first only if it is a regular
// file owned by us; anything else raises VbError 58.
QString createExclusive(const QString& fileName);
// Creates a new file whose name is prefix + unique part + suffix; returns its full path.
QString createUnique(const QString& prefix, const QString& suffix);
// For tests: use this folder as the system temporary folder instead of QDir::tempPath().
void setBaseForTesting(const QString& base);
}
