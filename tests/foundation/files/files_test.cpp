/*
 * Runs the path and file helpers on literal paths and on real files in a new folder for each test
 * that writes, then compares return values, raised errors and what is left on disk. The path
 * helpers are driven by a table in which a raised error counts as a valid expected result. The
 * disk is inspected through Qt's own classes, so the helpers are not used to judge themselves. Two
 * tests change state that outlives a call: the size table sets the process-wide default locale,
 * and the page test fills the TempPageFiles global.
 */
#include "foundation/files/FileHelpers.h"
#include "tests/support/TestEnv.h"
#include "tests/support/ErrorOf.h"
#include <QDir>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

namespace {
const int kError = -1;
// ASSERT_TRUE returns only from the function it stands in, so a failed open ends this helper and
// the calling test carries on.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}
// The marker text keeps a file that cannot be opened apart from one that is merely empty.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
}

TEST(PathHelpers, CaseTable)
{
    struct Case {
        // A plain function pointer, so only helpers taking a const QString& fit the table.
        // fncAddBackslash changes its argument and has a test of its own.
        QString (*fn)(const QString&);
        const char* in;
        const char* out;  // nullptr: raises error 5
    };
    // A dot in a folder name must not count as an extension. For "/a.b/file" fncGetExtension hands
    // back the whole input, while fncGetPathWithoutExtension raises error 5.
    const Case cases[] = {
        {fncGetExtension, "/a.b/file", "/a.b/file"},
        {fncGetExtension, "readme", "readme"},
        {fncGetExtension, "x.TIF", "TIF"},
        {fncGetExtension, "/d/a.b.c", "c"},
        {fncGetPathWithoutExtension, "/d/a.b.c", "/d/a.b"},
        {fncGetPathWithoutExtension, "/a.b/file", nullptr},
        {fncGetFileName, "file.txt", "file.txt"},
        {fncGetFileName, "/d/e/file.txt", "file.txt"},
        {fncGetFileTitle, "/d/a.b.c", "a.b"},
        {fncGetFileTitle, "/d.x/readme", nullptr},
        {fncGetFolderPath, "file.txt", ""},
        {fncGetFolderPath, "/d/e/file.txt", "/d/e/"},
        {fncStripTrailingSlash, "/d//", "/d/"},
        {fncStripTrailingSlash, "/d", "/d"},
        {fncTrimAtNull, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const QString in = QString::fromLatin1(c.in);
        if (!c.out)
            EXPECT_EQ(errorOf([&] { c.fn(in); }), 5);
        else
            EXPECT_EQ(c.fn(in), QString::fromLatin1(c.out));
    }
    // This input cannot be a table row: a C string ends at its first null, so "def" would never
    // reach the helper.
    EXPECT_EQ(fncTrimAtNull(QStringLiteral("abc") + QChar(0) + QStringLiteral("def")), QStringLiteral("abc"));
    (void)kError;
}

TEST(PathHelpers, AddBackslash)
{
    QString blank = QStringLiteral("  ");
    // A null and an empty QString compare equal, so either result passes here.
    EXPECT_EQ(fncAddBackslash(blank), QString());
    QString x = QStringLiteral("/x ");
    // The slash goes after the trailing blank, and the argument itself is changed along with the
    // return value.
    EXPECT_EQ(fncAddBackslash(x), QStringLiteral("/x /"));
    EXPECT_EQ(x, QStringLiteral("/x /"));
    QString y = QStringLiteral("/x/ ");
    // The blank after the slash is ignored when looking for a closing slash, so nothing is added
    // or trimmed.
    EXPECT_EQ(fncAddBackslash(y), QStringLiteral("/x/ "));
    EXPECT_EQ(y, QStringLiteral("/x/ "));
}

TEST(FileHelpers, FormatFileSizeTable)
{
    // The expected texts hold US separators, so the default locale must be set before the first
    // call.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        int64_t bytes;
        uint8_t withBytes;
        const char* text;
    };
    // A unit is left at 1000, not 1024: 1,024,000 bytes are 1000 KB and so print as 1,024,000 /
    // 1,048,576 = 0.98MB. KB and MB figures from 10 up show one decimal, while GB keeps two even
    // at 2000.
    const Case cases[] = {
        {-1, 0, "0.0KB (0 bytes)"},
        {-5, 1, "-5 bytes"},
        {0, 0, "0 bytes"},
        {1023, 1, "1,023 bytes"},
        {1024, 0, "1.00KB"},
        {1536, 1, "1.50KB (1,536 bytes)"},
        {10 * 1024, 0, "10.0KB"},
        {1024000, 0, "0.98MB"},
        {1023999999, 0, "976.6MB"},
        {1024000000, 0, "0.95GB"},
        {1073741824, 1, "1.00GB (1,073,741,824 bytes)"},
        {5000000000LL, 0, "4.66GB"},
        {2000LL * 1073741824LL, 0, "2000.00GB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fncFormatFileSize(c.bytes, c.withBytes), QString::fromLatin1(c.text)) << c.bytes;
    // The same call now gives a decimal comma and grouping dots, so the locale is looked up at
    // each call.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(fncFormatFileSize(1536, 1), QStringLiteral("1,50KB (1.536 bytes)"));
    // The default locale belongs to the process; left at German it would reach later tests.
    QLocale::setDefault(QLocale::c());
}

TEST(FileHelpers, FileExistsAndPathExists)
{
    const QString dir = testenv::freshDir(QStringLiteral("exists"));
    writeFile(dir + QStringLiteral("/a.tif"), "x");
    writeFile(dir + QStringLiteral("/.hidden.tif"), "x");
    // The folder carries a file-like name, so only its kind can tell it from a file.
    QDir().mkdir(dir + QStringLiteral("/sub.tif"));
    EXPECT_TRUE(fncFileExists(dir + QStringLiteral("/a.tif")));
    EXPECT_FALSE(fncFileExists(dir + QStringLiteral("/sub.tif")));
    EXPECT_FALSE(fncFileExists(dir + QStringLiteral("/.hidden.tif")));
    EXPECT_FALSE(fncFileExists(QStringLiteral("   ")));
    EXPECT_TRUE(fncFileExists(dir + QStringLiteral("/*.tif")));
    EXPECT_FALSE(fncFileExists(dir + QStringLiteral("/*.png")));
    // fncPathExists finds the hidden file that fncFileExists passes over.
    EXPECT_TRUE(fncPathExists(dir + QStringLiteral("/.hidden.tif"), false));
    EXPECT_FALSE(fncPathExists(dir + QStringLiteral("/sub.tif"), false));
    EXPECT_TRUE(fncPathExists(dir + QStringLiteral("/sub.tif"), true));
    // Passing true admits folders as well as files; it does not limit the match to folders.
    EXPECT_TRUE(fncPathExists(dir + QStringLiteral("/a.tif"), true));
}

TEST(FileHelpers, CopyFileSafeNeverLeavesAHalfFile)
{
    const QString dir = testenv::freshDir(QStringLiteral("copy"));
    const QString src = dir + QStringLiteral("/src.bin");
    const QString dst = dir + QStringLiteral("/dst.bin");
    // 196,625 bytes is no multiple of 65,536, so a copy in blocks of that size must also handle a
    // short last one.
    QByteArray big(3 * 65536 + 17, 'q');
    writeFile(src, big);
    writeFile(dst, "old");
    subCopyFileSafe(src, dst);
    EXPECT_EQ(readFile(dst), big);
    // Failures leave the old destination and no temporary file.
    writeFile(dst, "old");
    subCopyFileSafe(dir + QStringLiteral("/missing.bin"), dst);
    subCopyFileSafe(dir, dst);  // a folder cannot be read as a file
    subCopyFileSafe(QStringLiteral("  "), dst);
    EXPECT_EQ(readFile(dst), QByteArray("old"));
    subCopyFileSafe(src, dir + QStringLiteral("/no/such/folder/x.bin"));
    // Only src.bin and dst.bin may remain. Hidden entries are listed too, so a leftover with a
    // leading dot would be counted.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(FileHelpers, FileNameKeyFilter)
{
    for (int code : {34, 38, 42, 47, 58, 60, 62, 63, 92, 124}) {
        // The filter works in place on an int16_t, so each code needs a variable of its own. A
        // refused key becomes 0 and others stay as they were.
        int16_t k = int16_t(code);
        subFilterFileNameKey(k);
        EXPECT_EQ(k, 0) << code;
    }
    for (int code : {39, 37, 65, 8}) {
        int16_t k = int16_t(code);
        subFilterFileNameKey(k);
        EXPECT_EQ(k, code);
    }
}

TEST(FileHelpers, TempPageFilesDeletesExactlyTheRecordedFiles)
{
    const QString dir = testenv::freshDir(QStringLiteral("pages"));
    const QString a = dir + QStringLiteral("/page1.tif"), b = dir + QStringLiteral("/page2.tif");
    const QString foreign = dir + QStringLiteral("/foreign.tif");
    writeFile(a, "1");
    writeFile(b, "2");
    writeFile(foreign, "3");
    // The missing file stands before b, so the deletion has to carry on past it. The last entry is
    // the folder itself, which must survive.
    TempPageFiles = {a, dir + QStringLiteral("/already-gone.tif"), b, dir};
    subDeleteTempPageFiles();
    // The list is emptied even though two of its entries had no file to delete.
    EXPECT_TRUE(TempPageFiles.isEmpty());
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_TRUE(QFile::exists(foreign));
    EXPECT_TRUE(QDir(dir).exists());
}

TEST(FileHelpers, TempPathIsThePrivateFolder)
{
    const QString p = fncSystemTempPath();
    EXPECT_TRUE(p.endsWith(QLatin1Char('/')));
    // The mask covers the group and other bits of Qt's permissions. The closing slash is cut off
    // to name the folder itself.
    EXPECT_EQ(QFile::permissions(p.chopped(1)) & 0x0077, 0);  // nobody else may enter
    EXPECT_EQ(fncGetTempFolder(), p);
}
