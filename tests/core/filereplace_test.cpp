// The safe-replace helper: whole or nothing, the old mode kept, no temporary file left behind.
#include "core/FileReplace.h"
#include "core/VbError.h"
#include "tests/support/TestEnv.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// A file that cannot be opened reads as empty, so callers compare against content that is not
// empty.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT_TRUE returns from this helper only; the calling test carries on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The mask drops the file type and keeps the permission bits. If stat fails, the zeroed struct
// gives mode 0.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

TEST(FileReplace, ReplacesWholeKeepingTheModeOrNotAtAll)
{
    const QString dir = testenv::freshDir(QStringLiteral("replace"));
    const QString target = dir + QStringLiteral("/doc.bin");
    writeFile(target, "old");
    ::chmod(QFile::encodeName(target).constData(), 0604);
    filereplace::replace(target, [](const QString& tmp) {
        QFile f(tmp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("new content");
    });
    EXPECT_EQ(readFile(target), QByteArray("new content"));
    // A newly created file would not normally get 0604, so the mode must have been carried over.
    EXPECT_EQ(modeOf(target), mode_t(0604));

    EXPECT_THROW(filereplace::replace(target,
                                      [](const QString& tmp) {
                                          // The callback fails after part of the data is written,
                                          // and the target must still hold the earlier content.
                                          writeFile(tmp, "half");
                                          vbRaise(vb::errUnexpected, QStringLiteral("injected"));
                                      }),
                 VbError);
    EXPECT_EQ(readFile(target), QByteArray("new content"));
    // Hidden files are listed too, so a leftover with a leading dot would also be found.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("doc.bin")});

    try {
        // The callback does nothing, so the error can only come from replace itself.
        filereplace::replace(dir + QStringLiteral("/no/such/folder/x.bin"), [](const QString&) {});
        FAIL();
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), vb::errPathNotFound);
    }
}
}  // namespace
