#pragma once
// Changes of a document in place that a crash cannot leave half done (the rollback journal of SQLite).
// Before the first byte of the document changes, a journal beside it (".<name>.vt-journal", mode 0600)
// holds the document's identity and length, and before each overwrite the bytes it overwrites; each is
// flushed to disk with its folder first. The change is complete when the journal is removed, after the
// document has been flushed. A run that ends any other way (kill, out-of-memory, power cut) leaves the
// journal, and playing it back (at the next start, or before the document is next opened, listed or
// inserted into) puts the overwritten bytes back and cuts the document to its old length: byte for byte
// what it was. A journal whose header was cut short is only removed (the document was not yet touched);
// a record cut short is left out (its overwrite had not begun).
//
// While a journal's insertion runs, its process holds a lock on it: another process never plays back a
// live journal. Only journals of our own user are played back or removed.
#include <QByteArray>
#include <QString>
#include <functional>

namespace rollbackjournal {

// The journal's path for a document.
QString pathFor(const QString& document);
// The document of a journal path ("" when the name is not a journal's).
QString documentOf(const QString& journal);

enum class Outcome {
    None,        // no journal (or one not ours, left alone)
    RolledBack,  // the document is what it was before the interrupted change
    Dropped,     // the journal was cut short or is not for the file of that name now: only removed
    InUse,       // a running insertion holds it
    Failed,      // it could not be played back (reason says why); journal and document left as they are
};
struct Recovery {
    Outcome outcome = Outcome::None;
    QString reason;
};

// Plays back the document's journal when it has one; never throws. Cheap when there is none (one lstat).
Recovery recoverDocument(const QString& document);
// Plays back the journal at this path.
Recovery recoverJournal(const QString& journal);
// recoverDocument, raising VbError 70 when the document is being changed by another running insertion
// and 75 when its journal cannot be played back: what inserters and writers call before they start.
void requireRecovered(const QString& document);

class Journal {
public:
    Journal() = default;
    ~Journal();  // closes the journal; only finish() removes it
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Creates the journal of the document open at fd, with its length, and flushes it and its folder.
    // Raises VbError (70 or 75) with the reason of the call that failed.
    void start(const QString& document, int fd, qint64 originalSize);
    bool started() const { return m_fd >= 0; }
    // Keeps the bytes about to be overwritten at pos: appended to the journal and flushed before it
    // returns. Raises like start().
    void keep(qint64 pos, const QByteArray& original);
    // The change is complete and the document flushed: the journal goes, then its folder is flushed.
    // False (journal kept) when it could not be removed.
    bool finish();

private:
    [[noreturn]] void fail(int err);
    int createLocked(const QString& document, const QByteArray& enc);
    QString m_path;
    QString m_note;
    int m_fd = -1;
    qint64 m_end = 0;
};

// Test seam: called with 1 after the journal is on disk, 2 after a kept range is on disk; it may end
// the process.
void setStepHookForTesting(std::function<void(int)> hook);
}
