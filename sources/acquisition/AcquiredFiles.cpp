/*
 * Reserves file names for captured and scanned pages by creating the files empty, so that a name
 * is taken from the moment it is chosen. Captures get a random number after their stem, while
 * other files keep their wanted name or get the first free counter. The caller then writes into
 * the reserved file, or has the placeholder removed if nothing was written.
 */
#include "sources/acquisition/AcquiredFiles.h"
#include "core/VbError.h"
#include "foundation/files/FileHelpers.h"
#include "output/basket/TiffPageSplit.h"
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace acquiredfiles {

const QString kStemRefused =
    QStringLiteral("The file name must not contain \"/\" or \"..\". Please type another name.");

const QString kPermissionMessage =
    QStringLiteral("You don't seem to have adequate permission to save file in that selected folder!")
    + QStringLiteral("\r\n\r\n")
    + QStringLiteral("Please select a folder with write permission or run this application as administrator.");

QString fncCheckFileStem(const QString& stem)
{
    // An empty result means the stem is accepted. A zero character is refused because open() would
    // end the path there and create another name.
    return stem.contains(u'/') || stem.contains(QStringLiteral("..")) || stem.contains(QChar(0)) ? kStemRefused
                                                                                                 : QString();
}

// 0 when created, else errno.
static int createExclusive(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes the check and the creation one step: an existing name fails with EEXIST, so two
    // processes cannot both claim it.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

QString fncCreateCaptureFile(const QString& folder, const QString& stem)
{
    if (!fncCheckFileStem(stem).isEmpty())
        vbRaise(vb::errInvalidProcedureCall, kStemRefused);
    QString dir = folder;
    fncAddBackslash(dir);
    const int start = int(QRandomGenerator::global()->bounded(9999));
    for (int attempt = 0; attempt < 64 + 9999; ++attempt) {
        // The first 64 tries are random; after them every number from 0 to 9998 is tried once,
        // wrapping at the end. With start 9998, attempt 64 tries 9998 and attempt 65 tries 0.
        const int n = attempt < 64 ? int(QRandomGenerator::global()->bounded(9999)) : (start + attempt - 64) % 9999;
        const QString path = dir + stem + u'_' + QString::number(n) + QStringLiteral(".jpg");
        const int err = createExclusive(path);
        if (err == 0)
            return path;
        // Only a taken name is worth another try; an error such as a missing folder would come
        // back for each number.
        if (err != EEXIST)
            break;
    }
    vbRaise(vb::errPathFileAccess, QStringLiteral("The capture file could not be created in ") + dir);
}

QString fncClaimFreeName(const QString& path)
{
    const QString name = fncGetFileName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString folder = fncGetFolderPath(path);
    const QString base = dot < 0 ? name : name.left(dot);
    const QString ext = dot < 0 ? QString() : name.mid(dot);
    for (int k = 0; k < 100000; ++k) {
        // The wanted path is tried as it is, then with a counter before the last extension:
        // "a.tar.gz" is followed by "a.tar_1.gz". A name without a dot gets the counter at its
        // end.
        const QString candidate = k == 0 ? path : folder + base + u'_' + QString::number(k) + ext;
        const int err = createExclusive(candidate);
        if (err == 0)
            return candidate;
        if (err != EEXIST)
            break;
    }
    vbRaise(vb::errPathFileAccess, QStringLiteral("No free file name was found for ") + path);
}

QString fncCreateScannedPageFile(int pageNumber)
{
    const QString path = pagefiles::createPageFile(QString(), pageNumber);
    // The path is recorded in the shared list of temporary page files as soon as the file exists.
    TempPageFiles.append(path);
    return path;
}

void subRemoveEmptyPlaceholder(const QString& path)
{
    // Size 0 marks a file nothing was written to, so a page with content is kept. isFile() follows
    // links, hence the separate test that leaves a symbolic link alone.
    const QFileInfo fi(path);
    if (fi.isFile() && !fi.isSymLink() && fi.size() == 0)
        QFile::remove(path);
}
}
