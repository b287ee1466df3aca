/*
 * Exercises FileSystemObject on real files, each file test in a fresh directory of its own, with
 * failures read back as a number through errorOf. The last test swaps the factory behind create()
 * and has to put it back, or later callers in the same process would get null.
 */
#include "platform/filesystem/FileSystemObject.h"
#include "tests/support/TestEnv.h"
#include "tests/support/ErrorOf.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(FileSystemObject, FactsOfAFile)
{
    const QString dir = testenv::freshDir(QStringLiteral("fso"));
    const QString path = dir + QStringLiteral("/big.page.tif");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is passed because the fourth byte is a null, which a plain C string write would
    // drop.
    f.write("II*\0", 4);
    ASSERT_TRUE(f.resize(5'000'000'000LL));  // sparse: sizes beyond 32 bits stay exact
    f.close();
    FileSystemObject fs;
    EXPECT_TRUE(fs.FileExists(path));
    EXPECT_FALSE(fs.FileExists(dir));
    EXPECT_TRUE(fs.FolderExists(dir));
    const auto file = fs.GetFile(path);
    // Cut to 32 bits, this size would come back as 705,032,704.
    EXPECT_EQ(file->Size(), 5'000'000'000LL);
    EXPECT_EQ(file->Name(), QStringLiteral("big.page.tif"));
    EXPECT_FALSE(file->Type().isEmpty());
    EXPECT_TRUE(file->DateLastModified().isValid());
    EXPECT_EQ(fs.GetExtensionName(path), QStringLiteral("tif"));
    // The only dot is in the folder's name; a search for the last dot in the whole path would give
    // "b/readme".
    EXPECT_EQ(fs.GetExtensionName(QStringLiteral("/a.b/readme")), QString());
    EXPECT_EQ(errorOf([&] { fs.GetFile(dir + QStringLiteral("/missing")); }), 53);
}

TEST(FileSystemObject, DeleteFile)
{
    const QString dir = testenv::freshDir(QStringLiteral("fsodel"));
    const QString path = dir + QStringLiteral("/x.jpg");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    FileSystemObject fs;
    fs.DeleteFile(path, true);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(errorOf([&] { fs.DeleteFile(path); }), 53);
    EXPECT_EQ(errorOf([&] { fs.DeleteFile(dir); }), 53);  // a folder is not a file
    EXPECT_TRUE(QDir(dir).exists());
}

TEST(FileSystemObject, FactoryCanBeReplaced)
{
    filesystemobject::setFactoryForTesting([] { return std::shared_ptr<FileSystemObject>(); });
    EXPECT_EQ(filesystemobject::create(), nullptr);
    // An empty function brings the default factory back.
    filesystemobject::setFactoryForTesting({});
    EXPECT_NE(filesystemobject::create(), nullptr);
}
