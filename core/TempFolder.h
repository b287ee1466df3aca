#pragma once
// The program's private temporary folder: one per user under the system temporary folder, mode 0700,
// owned by the user (checked every time it is handed out). Files in it are created exclusively, so the
// program never opens a file that somebody else put there.
#include <QString>

namespace tempfolder {
// Full path of the private folder, without trailing "/"; created on first use. When its usual name is
// taken by another owner (or by a link or a file), a fresh private folder with a random name beside it
// is used instead (mode 0700, owner checked). Throws VbError 75 only when no private folder can be made.
QString path();
// Same, with a trailing "/".
QString pathWithSlash();
// Creates the named file exclusively in the private folder (O_CREAT|O_EXCL, mode 0600) and returns its
// full path. When that name already exists, the existing file is removed first only if it is a regular
// file owned by us; anything else raises VbError 58.
QString createExclusive(const QString& fileName);
// Creates a new file whose name is prefix + unique part + suffix; returns its full path.
QString createUnique(const QString& prefix, const QString& suffix);
// Removes the files that the program names in its private folders (the usual one and any fresh ones
// beside it): page files ("<title><page>_<n>.tif"), document spools ("doc*.tif", "pdfpages*.bin"), size
// probes ("size*.tif", "size*.pdf"), "thumb.jpg" and the builders' files ("temp000<n>.jpg", "plugin.tmp",
// "Saver.lst", "ImageExe.lst", "SlideShow.lst"); only regular files of ours, nothing else (the built
// programs' "SavImg.tmp" stays: one may be running). Returns how many went. Never throws.
int removeOwnFiles();
// removeOwnFiles, then the private folders themselves when nothing else is left in them.
void removeFolders();
// For tests: use this folder as the system temporary folder instead of QDir::tempPath().
void setBaseForTesting(const QString& base);
}
