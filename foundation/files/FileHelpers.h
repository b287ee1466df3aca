#pragma once
// Path and file helpers. The path functions work on the text alone ("/" is the separator; extensions
// and stems come from the last path component): no case, separator or relative-part normalisation, no
// disk access, no state.
#include <QString>
#include <QStringList>
#include <cstdint>

QString fncStripTrailingSlash(const QString& path);  // drops one trailing "/"
QString fncSystemTempPath();                         // the program's private temporary folder, ending in "/"
QString fncGetTempFolder();                          // the same, always with a trailing "/"
QString fncTrimAtNull(const QString& text);
// Text after the last "." of the last component; the whole text when that component has no ".".
QString fncGetExtension(const QString& path);
// Text before the last "." of the last component; VbError 5 when that component has no ".".
QString fncGetPathWithoutExtension(const QString& path);
QString fncGetFileName(const QString& path);  // last component
// Last component without its last "." and what follows; VbError 5 when it has no ".".
QString fncGetFileTitle(const QString& path);
QString fncGetFolderPath(const QString& path);  // up to and including the last "/"; "" without one
// "" for an empty or blank path; otherwise the path with "/" appended unless its trimmed text already ends
// in "/" (blanks are kept). The caller's variable receives the result too.
QString fncAddBackslash(QString& path);

// A visible file (not a folder, not hidden) matches the path; "*" and "?" allowed in the last component.
// Never raises.
bool fncFileExists(const QString& path);
// A file or folder (folders only when isFolder), hidden ones included, matches the path.
bool fncPathExists(const QString& path, bool isFolder);
// Copies source over destination through a temporary file beside the destination that is renamed only
// when complete: a failed copy leaves the old destination as it was. Failures are ignored.
void subCopyFileSafe(const QString& source, const QString& destination);
// Key filter of file-name boxes: sets the key to 0 for " & * / : < > ? \ |.
void subFilterFileNameKey(int16_t& KeyAscii);
// Size text of the lists: "1,023 bytes", "1.50KB", "976.6MB", "1.00GB"; withBytes 1 adds " (1,536 bytes)".
QString fncFormatFileSize(int64_t bytes, uint8_t withBytes);

// Temporary page files the program created since start-up (pages split out of multipage documents,
// scanned pages put into the basket). Whoever writes one appends its full path.
extern QStringList TempPageFiles;
// Deletes exactly the files in TempPageFiles (a file already gone is skipped) and empties the list.
void subDeleteTempPageFiles();
