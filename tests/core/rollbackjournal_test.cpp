// The rollback journal: what a playback puts back, what it only removes, what it leaves alone, and the
// read-only rule for files changed in place or replaced.
#include "core/FileReplace.h"
#include "core/OutsideFile.h"
#include "core/RollbackJournal.h"
#include "core/UnfinishedFiles.h"
#include "core/VbError.h"
#include "tests/support/TestEnv.h"
#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

int openRw(const QString& path) { return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC); }

// What an insertion that dies at once leaves: the journal with the old length and the overwritten
// ranges, the document grown and changed. The journal's descriptor is closed, as a kill would.
void interruptedChange(const QString& doc, const QByteArray& before)
{
    const int fd = openRw(doc);
    ASSERT_GE(fd, 0);
    {
        rollbackjournal::Journal j;
        j.start(doc, fd, before.size());
        j.keep(2, before.mid(2, 3));
        ASSERT_EQ(::pwrite(fd, "XYZ", 3, 2), 3);
        j.keep(0, before.mid(0, 1));
        ASSERT_EQ(::pwrite(fd, "!", 1, 0), 1);
        ASSERT_EQ(::pwrite(fd, "appended tail", 13, before.size()), 13);
    }
    ::close(fd);
}

struct JournalTest : ::testing::Test {
    QString dir = testenv::freshDir(QStringLiteral("journal"));
    QString doc = dir + QStringLiteral("/doc.tif");
    QByteArray before = QByteArray("0123456789abcdef");
    void SetUp() override
    {
        unfinished::setFolderForTesting(dir + QStringLiteral("/notes"));
        writeFile(doc, before);
    }
    void TearDown() override { unfinished::setFolderForTesting(QString()); }
    QString journal() const { return rollbackjournal::pathFor(doc); }
};

TEST_F(JournalTest, PlaybackPutsBackEveryRangeAndTheLength)
{
    EXPECT_EQ(journal(), dir + QStringLiteral("/.doc.tif.vt-journal"));
    EXPECT_EQ(rollbackjournal::documentOf(journal()), doc);
    interruptedChange(doc, before);
    ASSERT_NE(readFile(doc), before);
    ASSERT_TRUE(QFile::exists(journal()));
    // The journal is noted, so a start-up finds it without knowing the document.
    ASSERT_EQ(unfinished::all().size(), 1u);
    EXPECT_EQ(unfinished::all()[0].kind, unfinished::Kind::Journal);
    EXPECT_EQ(unfinished::all()[0].path, journal());

    EXPECT_EQ(rollbackjournal::recoverDocument(doc).outcome, rollbackjournal::Outcome::RolledBack);
    EXPECT_EQ(readFile(doc), before);
    EXPECT_FALSE(QFile::exists(journal()));
    EXPECT_EQ(rollbackjournal::recoverDocument(doc).outcome, rollbackjournal::Outcome::None);
}

TEST_F(JournalTest, ReadingTheDocumentThroughTheOutsideFileGatePlaysBackFirst)
{
    interruptedChange(doc, before);
    QByteArray read;
    ASSERT_TRUE(outsidefile::readRegular(doc, 1 << 20, read));
    EXPECT_EQ(read, before);
    EXPECT_FALSE(QFile::exists(journal()));
}

// A journal cut short at any byte: a header cut short is only removed (the document was not touched
// yet); a record cut short is left out (its overwrite had not begun), the records before it count.
TEST_F(JournalTest, AJournalCutShortIsRemovedOrPlayedBackAsFarAsItIsWhole)
{
    interruptedChange(doc, before);
    const QByteArray whole = readFile(journal());
    const QByteArray changed = readFile(doc);
    const qsizetype header = whole.indexOf("RNGE");
    const qsizetype second = whole.indexOf("RNGE", header + 4);
    ASSERT_GT(header, 0);
    ASSERT_GT(second, header);
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        writeFile(doc, changed);
        writeFile(journal(), whole.left(cut));
        ::chmod(QFile::encodeName(journal()).constData(), 0600);
        const rollbackjournal::Recovery r = rollbackjournal::recoverDocument(doc);
        EXPECT_FALSE(QFile::exists(journal())) << cut;
        if (cut < header) {
            EXPECT_EQ(r.outcome, rollbackjournal::Outcome::Dropped) << cut;
            EXPECT_EQ(readFile(doc), changed) << cut;
        } else {
            EXPECT_EQ(r.outcome, rollbackjournal::Outcome::RolledBack) << cut;
            QByteArray expected = before;
            expected[0] = '!';  // the second record (the first byte) is whole only at the very end
            if (cut < second)
                expected.replace(2, 3, "XYZ");
            EXPECT_EQ(readFile(doc), cut == whole.size() ? before : expected) << cut;
        }
    }
}

// Another file under the document's name (the user put one back), or a document shorter than the
// journal says: nothing of ours to put back; the journal goes, the file stays as it is.
TEST_F(JournalTest, AJournalOfAnotherFileIsOnlyRemoved)
{
    interruptedChange(doc, before);
    const QByteArray journalBytes = readFile(journal());
    ASSERT_TRUE(QFile::remove(doc));
    writeFile(doc, "another file");
    EXPECT_EQ(rollbackjournal::recoverDocument(doc).outcome, rollbackjournal::Outcome::Dropped);
    EXPECT_EQ(readFile(doc), QByteArray("another file"));
    EXPECT_FALSE(QFile::exists(journal()));

    // The document is gone: the journal goes too.
    writeFile(journal(), journalBytes);
    ASSERT_TRUE(QFile::remove(doc));
    EXPECT_EQ(rollbackjournal::recoverDocument(doc).outcome, rollbackjournal::Outcome::Dropped);
    EXPECT_FALSE(QFile::exists(journal()));
}

// The journal of a running insertion is locked: no other process, and no other part of this one,
// plays it back; an insertion into that document is refused with the reason.
TEST_F(JournalTest, ALiveJournalIsNeverPlayedBack)
{
    const int fd = openRw(doc);
    rollbackjournal::Journal j;
    j.start(doc, fd, before.size());
    ASSERT_EQ(::pwrite(fd, "tail", 4, before.size()), 4);
    EXPECT_EQ(rollbackjournal::recoverDocument(doc).outcome, rollbackjournal::Outcome::InUse);
    EXPECT_EQ(readFile(doc), before + "tail");
    try {
        rollbackjournal::requireRecovered(doc);
        ADD_FAILURE() << "a live journal was not refused";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), vb::errPermissionDenied);
        EXPECT_TRUE(e.description().contains(QStringLiteral("being changed by another running insertion")));
    }
    // The finished change keeps its bytes and leaves nothing.
    EXPECT_TRUE(j.finish());
    ::close(fd);
    EXPECT_FALSE(QFile::exists(journal()));
    EXPECT_EQ(rollbackjournal::recoverDocument(doc).outcome, rollbackjournal::Outcome::None);
    EXPECT_EQ(readFile(doc), before + "tail");
    EXPECT_TRUE(unfinished::all().empty());
}

// A journal that another user put beside a document (a shared folder) is never played back: it could
// cut the document short. It stands in the way of an insertion, which says so.
TEST_F(JournalTest, AJournalOfAnotherUserIsLeftAlone)
{
    interruptedChange(doc, before);
    const QByteArray changed = readFile(doc);
    if (::geteuid() != 0 || ::chown(QFile::encodeName(journal()).constData(), 4321, 4321) != 0)
        GTEST_SKIP() << "cannot give the journal to another user here";
    EXPECT_EQ(rollbackjournal::recoverDocument(doc).outcome, rollbackjournal::Outcome::None);
    EXPECT_EQ(readFile(doc), changed);
    EXPECT_TRUE(QFile::exists(journal()));
    const int fd = openRw(doc);
    rollbackjournal::Journal j;
    try {
        j.start(doc, fd, changed.size());
        ADD_FAILURE() << "a foreign journal was overwritten";
    } catch (const VbError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("in the way"))) << e.description().toStdString();
    }
    ::close(fd);
    EXPECT_EQ(readFile(doc), changed);
}

// The mode bits decide, for root as for anyone (root's access() would say yes to every file).
TEST(ReadOnly, AFileWithoutWritePermissionIsNeverReplaced)
{
    const QString dir = testenv::freshDir(QStringLiteral("readonly"));
    const QString target = dir + QStringLiteral("/photo.jpg");
    writeFile(target, "original");
    ::chmod(QFile::encodeName(target).constData(), 0444);
    for (int road = 0; road < 3; ++road) {
        try {
            if (road == 0)
                filereplace::requireWritable(target);
            else if (road == 1)
                filereplace::replace(target, [](const QString&) {});
            else
                filereplace::moveInto(dir + QStringLiteral("/nothing"), target);
            ADD_FAILURE() << "road " << road;
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), vb::errPermissionDenied);
            EXPECT_EQ(e.description(), target + QStringLiteral(": Permission denied (the file is read-only)"));
            EXPECT_EQ(e.systemError(), EACCES);
        }
    }
    EXPECT_EQ(readFile(target), QByteArray("original"));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("photo.jpg")});
    // A file with any write permission, and a new file, pass.
    ::chmod(QFile::encodeName(target).constData(), 0644);
    filereplace::requireWritable(target);
    filereplace::requireWritable(dir + QStringLiteral("/new.jpg"));
}

TEST(ReadOnly, TemporaryNamesAreRecognised)
{
    EXPECT_TRUE(filereplace::isTemporaryName(QStringLiteral(".photo.jpg.0a1b2c3d.tmp")));
    EXPECT_FALSE(filereplace::isTemporaryName(QStringLiteral("photo.jpg.0a1b2c3d.tmp")));
    EXPECT_FALSE(filereplace::isTemporaryName(QStringLiteral(".photo.jpg.0a1b2c3.tmp")));
    EXPECT_FALSE(filereplace::isTemporaryName(QStringLiteral(".notes.tmp")));
}
}  // namespace
