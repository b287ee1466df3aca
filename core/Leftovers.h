#pragma once
// What a killed run of the program left behind, removed at the next start: rollback journals are played
// back (their documents put back as they were), temporary files beside targets and the program's own
// page and spool files in its private temporary folder are removed.
#include <QString>

namespace leftovers {
struct Swept {
    int journalsPlayedBack = 0;
    int temporaryFilesRemoved = 0;
    int privateFilesRemoved = 0;
};
// soleInstance: no other instance of the program runs (it holds the single-instance lock); only then are
// temporary and private files removed. Journals are played back in any case (a running insertion holds
// its journal locked, so it is never touched). Never throws.
Swept sweepAtStart(bool soleInstance);
}
