/*
 * Settles each note of an unfinished file by its kind: a journal goes through recoverJournal(),
 * anything else through type, owner and name checks before an unlink. Private files are swept
 * after the notes, and the counts of what was done are returned.
 */
#include "core/Leftovers.h"
#include "core/FileReplace.h"
#include "core/RollbackJournal.h"
#include "core/TempFolder.h"
#include "core/UnfinishedFiles.h"
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace leftovers {

Swept sweepAtStart(bool soleInstance)
{
    Swept swept;
    for (const unfinished::Note& n : unfinished::all()) {
        if (n.path.isEmpty()) {
            // Cut short while it was written: the file it would name was not made yet.
            if (soleInstance)
                unfinished::done(n.note);
            continue;
        }
        const QByteArray enc = QFile::encodeName(n.path);
        if (n.kind == unfinished::Kind::Journal) {
            const rollbackjournal::Recovery r = rollbackjournal::recoverJournal(n.path);
            if (r.outcome == rollbackjournal::Outcome::RolledBack)
                ++swept.journalsPlayedBack;
            // The note goes only once the journal's path is gone. One in use or failed keeps its
            // note, so it can be tried again.
            struct stat st {};
            if (r.outcome != rollbackjournal::Outcome::InUse && r.outcome != rollbackjournal::Outcome::Failed
                && ::lstat(enc.constData(), &st) != 0)
                unfinished::done(n.note);
            continue;
        }
        if (!soleInstance)
            continue;
        struct stat st {};
        // lstat does not follow links, so a symbolic link at the noted path fails S_ISREG and is
        // left alone.
        if (::lstat(enc.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
            && filereplace::isTemporaryName(QFileInfo(n.path).fileName())) {
            if (::unlink(enc.constData()) == 0)
                ++swept.temporaryFilesRemoved;
        }
        unfinished::done(n.note);
    }
    if (soleInstance)
        swept.privateFilesRemoved = tempfolder::removeOwnFiles();
    return swept;
}
}  // namespace leftovers
