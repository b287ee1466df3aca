/*
 * Splits paths as text, checks for files, copies them, formats sizes and clears up temporary
 * pages. The path functions rest on two small searches, for the last slash and for the last dot
 * after it, so a dot in a folder name is not taken for an extension. Both existence checks go
 * through matchExists and differ in the filters they pass. The only shared state is TempPageFiles,
 * which the last function works through and empties.
 */
#include "foundation/files/FileHelpers.h"
#include "core/OutsideFile.h"
#include "core/FileReplace.h"
#include <limits>
#include "core/TempFolder.h"
#include "core/VbError.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

QStringList TempPageFiles;

namespace {
// Gives -1 without a slash. Callers add 1, so the whole text becomes the file name and the folder
// part is "".
int lastSlash(const QString& path) { return int(path.lastIndexOf(QLatin1Char('/'))); }

// Position of the last "." of the last component, or -1.
int extensionDot(const QString& path)
{
    const int dot = int(path.lastIndexOf(QLatin1Char('.')));
    // "a.b/c" has its dot at 1 and its slash at 3, so the answer is -1. With neither present both
    // are -1 and the result is -1 too.
    return dot > lastSlash(path) ? dot : -1;
}

// "#,##0": the user's digit grouping; "0.00": the user's decimal separator without grouping.
QLocale groupingLocale(bool grouped)
{
    QLocale l;
    // Only the grouping bit is changed; the other number options of the user's locale are kept.
    l.setNumberOptions(grouped ? l.numberOptions() & ~QLocale::OmitGroupSeparator
                               : l.numberOptions() | QLocale::OmitGroupSeparator);
    return l;
}
}

QString fncStripTrailingSlash(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path.left(path.size() - 1) : path;
}

QString fncSystemTempPath()
{
    // Never the shared folder: the private one, or a fresh private one when its name is taken.
    return tempfolder::pathWithSlash();
}

QString fncGetTempFolder()
{
    QString p = fncSystemTempPath();
    return p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/');
}

QString fncTrimAtNull(const QString& text)
{
    const int nul = int(text.indexOf(QChar(0)));
    return nul < 0 ? text : text.left(nul);
}

QString fncGetExtension(const QString& path)
{
    const int dot = extensionDot(path);
    return dot < 0 ? path : path.mid(dot + 1);
}

QString fncGetPathWithoutExtension(const QString& path)
{
    const int dot = extensionDot(path);
    if (dot < 0)
        vbRaise(vb::errInvalidProcedureCall);
    return path.left(dot);
}

QString fncGetFileName(const QString& path) { return path.mid(lastSlash(path) + 1); }

QString fncGetFileTitle(const QString& path)
{
    const QString name = fncGetFileName(path);
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    if (dot < 0)
        vbRaise(vb::errInvalidProcedureCall);
    return name.left(dot);
}

QString fncGetFolderPath(const QString& path) { return path.left(lastSlash(path) + 1); }

QString fncAddBackslash(QString& path)
{
    const QString t = path.trimmed();
    if (t.isEmpty())
        return {};
    if (!t.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

namespace {
// A wildcard in the last component is answered by listing the folder, a plain name by looking at
// that one entry. Wildcards in the folder part are not expanded.
bool matchExists(const QString& path, QDir::Filters filters)
{
    const QString name = fncGetFileName(path);
    if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'))) {
        QString folder = fncGetFolderPath(path);
        QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
        // Without NoDotAndDotDot a pattern such as "*" would match "." and ".." in an empty folder
        // whenever folders are asked for.
        return !dir.entryList({name}, filters | QDir::NoDotAndDotDot).isEmpty();
    }
    const QFileInfo fi(path);
    // A path ending in "/" has an empty last component and counts as not found, even if the folder
    // exists, so strip the slash first.
    if (!fi.exists() || name.isEmpty())
        return false;
    if (fi.isDir() && !(filters & QDir::Dirs))
        return false;
    if (fi.isHidden() && !(filters & QDir::Hidden))
        return false;
    return true;
}
}

bool fncFileExists(const QString& path)
{
    try {
        return !path.trimmed().isEmpty() && matchExists(path, QDir::Files);
    } catch (...) {
        return false;
    }
}

bool fncPathExists(const QString& path, bool isFolder)
{
    QDir::Filters f = QDir::Files | QDir::Hidden | QDir::System;
    if (isFolder)
        f |= QDir::Dirs;
    return matchExists(path, f);
}

void subCopyFileSafe(const QString& source, const QString& destination)
{
    if (source.trimmed().isEmpty())
        return;
    // Only a regular file is copied: a device or a pipe would fill the disk or never end.
    if (!outsidefile::isRegularWithin(source, std::numeric_limits<int64_t>::max()))
        return;
    try {
        filereplace::replace(destination,
                             [&](const QString& tmp) { filereplace::copyContent(source, tmp, destination); });
    } catch (const VbError&) {
        // Failures are ignored by contract: the old destination stays as it was.
    }
}

void subFilterFileNameKey(int16_t& KeyAscii)
{
    // The cases are character codes in ascending order, from 34 for the double quote to 124 for
    // the bar. Control codes such as Backspace (8) pass unchanged.
    switch (KeyAscii) {
    case 34:
    case 38:
    case 42:
    case 47:
    case 58:
    case 60:
    case 62:
    case 63:
    case 92:
    case 124: KeyAscii = 0; break;
    default: break;
    }
}

QString fncFormatFileSize(int64_t bytes, uint8_t withBytes)
{
    const QLocale loc = groupingLocale(true);
    const QLocale dec = groupingLocale(false);
    // -1 is a special value with a fixed text, whatever withBytes says. Sizes below 1024 also
    // return early, as their text is the byte count already.
    if (bytes == -1)
        return QStringLiteral("0.0KB (0 bytes)");
    if (bytes < 1024)
        return loc.toString(static_cast<qlonglong>(bytes)) + QStringLiteral(" bytes");
    // The unit is chosen by whole kilobytes at decimal limits, but the value is divided by powers
    // of 1024. So 1,024,000 bytes has k = 1000 and reads "0.98MB", and 1,024,000,000 bytes has k =
    // 1,000,000 and reads "0.95GB".
    const int64_t k = bytes / 1024;
    const double b = static_cast<double>(bytes);
    QString text;
    if (k < 10)
        text = dec.toString(b / 1024.0, 'f', 2) + QStringLiteral("KB");
    else if (k < 1000)
        text = dec.toString(b / 1024.0, 'f', 1) + QStringLiteral("KB");
    else if (k < 10000)
        text = dec.toString(b / 1048576.0, 'f', 2) + QStringLiteral("MB");
    else if (k < 1000000)
        text = dec.toString(b / 1048576.0, 'f', 1) + QStringLiteral("MB");
    else
        text = dec.toString(b / 1048576.0 / 1024.0, 'f', 2) + QStringLiteral("GB");
    if (withBytes == 1)
        text += QStringLiteral(" (") + loc.toString(static_cast<qlonglong>(bytes)) + QStringLiteral(" bytes)");
    return text;
}

void subDeleteTempPageFiles()
{
    for (const QString& f : std::as_const(TempPageFiles)) {
        const QFileInfo fi(f);
        if (fi.exists() && !fi.isDir())
            QFile::remove(f);
    }
    // Emptied even when a removal failed, so each path is tried once.
    TempPageFiles.clear();
}
