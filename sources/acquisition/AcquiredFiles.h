#pragma once
// Names of the files that screen captures and scanned pages become. Every name is claimed by creating
// the file exclusively, so a capture or a page never replaces an earlier file by accident; the writer
// then replaces our own empty placeholder once its file is complete.
#include <QString>

namespace acquiredfiles {
// "" when the stem can name a file in the chosen folder; otherwise the message to show (a stem holding
// "/" or ".." could lead the file out of that folder).
QString fncCheckFileStem(const QString& stem);
extern const QString kStemRefused;
// What a capture or scan shows when its file cannot be written in the chosen folder.
extern const QString kPermissionMessage;

// Creates folder + stem + "_" + n + ".jpg" exclusively, n a pseudo-random whole number below 9999 drawn
// again while the name is taken. Raises VbError 75 when no name can be created (a missing or
// unwritable folder), 5 for a refused stem.
QString fncCreateCaptureFile(const QString& folder, const QString& stem);

// Claims path itself when no file of that name exists, otherwise the first free one of path with "_1",
// "_2", ... before its extension; the claimed file is created empty. Raises VbError 75 when none can be.
QString fncClaimFreeName(const QString& path);

// A scanned page for the basket: n + "_" + random + ".tif" in the private temporary folder, created
// exclusively and recorded in TempPageFiles at once.
QString fncCreateScannedPageFile(int pageNumber);

// Removes a placeholder we claimed when nothing was written into it (an empty regular file).
void subRemoveEmptyPlaceholder(const QString& path);
}
