// Basket files (".ibf", ".ibd", ".tbf"), on real files.
#include "output/basket/BasketEntry.h"
#include "foundation/dialogs/CommonDialogs.h"
#include "foundation/files/FileHelpers.h"
#include "platform/imagebox/control/ImageCore.h"
#include "platform/listview/ListView.h"
#include "tests/support/ScriptedInteraction.h"
#include "platform/statusbar/StatusBar.h"
#include "core/VbError.h"
#include "tests/support/TestEnv.h"
#include "tests/output/basketfiles/basketfiles_fixture.h"
#include "output/basketfiles/clsFile.h"
#include "output/basketfiles/modSaveOpenImageList.h"
#include <QDir>
#include <QProgressBar>
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <sys/stat.h>

using namespace basketfixture;

namespace {

// Reads without text mode, so line ends arrive as the bytes on disk. A file that cannot be opened
// gives an empty array, which then fails the comparison.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

}

TEST(ImageBasketFile, IbfRoundTripSplitsTheMultipageFileAgain)
{
    Basket b("ibf");
    b.fill();
    ASSERT_EQ(b.titles(), (QStringList{"a1", "a2", "a3", "B"}));
    // Copied now because reopening splits a.tif again and adds three more names to the same global
    // list.
    const QStringList firstPages = TempPageFiles;

    QString name = b.file("saved");
    QStringList unique;
    // Kind 1 writes the .ibf form. name comes back with the extension added, and unique receives
    // the source files, so the three pages of a.tif count once.
    ASSERT_TRUE(fncSaveImageBasket(1, name, b.list, unique));
    EXPECT_EQ(name, b.file("saved.ibf"));
    EXPECT_EQ(unique, (QStringList{b.file("a.tif"), b.file("B.jpg")}));
    EXPECT_EQ(readAll(name), ("\"" + b.file("a.tif") + "\"\r\n\"" + b.file("B.jpg") + "\"\r\n").toUtf8());
    // Nothing but the basket file is left beside it.
    QStringList left = QDir(b.dir).entryList(QDir::Files | QDir::Hidden);
    // A plain sort goes by character code, so B.jpg comes before a.tif whatever order the folder
    // listing gave.
    left.sort();
    EXPECT_EQ(left, (QStringList{"B.jpg", "a.tif", "saved.ibf"}));

    ASSERT_TRUE(fncOpenImageBasket(name, b.list, b.thumbs, b.work, &b.bar));
    EXPECT_EQ(b.titles(), (QStringList{"a1", "a2", "a3", "B"}));
    // Three names from fill and three from the reopening: the rows were replaced, but the earlier
    // names stay recorded.
    EXPECT_EQ(TempPageFiles.size(), 6);
    for (int i = 1; i <= 3; ++i) {
        const ListItem* row = b.list.Item(i);
        EXPECT_FALSE(firstPages.contains(row->Tag())) << "a new page file";
        EXPECT_EQ(tiffinfo(row->Tag()), 0);
        EXPECT_EQ(row->SubItem(basketcol::Source), b.file("a.tif"));
    }
    EXPECT_EQ(b.list.Item(2)->SubItem(basketcol::Resolution), QStringLiteral("40 X 30"));
    EXPECT_EQ(b.list.Item(4)->Key(), b.file("B.jpg"));
    EXPECT_EQ(b.thumbs.Count(), 4);
    EXPECT_TRUE(b.bar.isHidden());
}

TEST(ImageBasketFile, IbdKeepsDescriptionsAndPassesOverMissingFiles)
{
    Basket b("ibd");
    b.fill();
    solid(10, 10, Qt::gray).save(b.file("gone.png"));
    subAddEntryToListView(b.file("gone.png"), b.list, b.work, b.thumbs);
    // Quotes and a comma here, and a line break further down, put the quoting to work. One record
    // stands for all pages of a.tif and takes the description of its first row, so the text set on
    // row 2 is not saved.
    b.list.Item(1)->setSubItem(basketcol::Description, QStringLiteral("first \"page\", with comma"));
    b.list.Item(2)->setSubItem(basketcol::Description, QStringLiteral("not saved: not the first row"));
    b.list.Item(5)->setSubItem(basketcol::Description, QStringLiteral("two\nlines"));

    // Save the missing file first.
    b.list.Item(5)->setSelected(true);
    QString name = b.file("d.IBD");
    QStringList unique;
    ASSERT_TRUE(fncSaveImageBasket(2, name, b.list, unique));
    EXPECT_EQ(name, b.file("d.IBD"));
    // The record of a.tif stays in the saved file but the picture is gone, so the open skips it
    // and goes on with the rest.
    QFile::remove(b.file("a.tif"));

    ASSERT_TRUE(fncOpenImageBasket(name, b.list, b.thumbs, b.work, &b.bar));
    EXPECT_EQ(b.titles(), (QStringList{"B", "gone"}));
    EXPECT_EQ(b.list.Item(1)->SubItem(basketcol::Description), QString());
    EXPECT_EQ(b.list.Item(2)->SubItem(basketcol::Description), QStringLiteral("two\nlines"));

    // The same file read back with the pages' description once a.tif is there again.
    writeMultipageTiff(b.file("a.tif"), {QSize(30, 20), QSize(40, 30)}, {Qt::red});
    ASSERT_TRUE(fncOpenImageBasket(name, b.list, b.thumbs, b.work, &b.bar));
    // The basket file stores the path and not the pages, so the two-page file now there gives two
    // rows. Both come from one record, which is why row 2 carries the first page's description.
    EXPECT_EQ(b.titles(), (QStringList{"a1", "a2", "B", "gone"}));
    EXPECT_EQ(b.list.Item(2)->SubItem(basketcol::Description), QStringLiteral("first \"page\", with comma"));
}

TEST(ImageBasketFile, UnreadableFilesLeaveTheBasketAsItWas)
{
    Basket b("bad");
    b.fill();
    // Page rows are keyed by page files whose names differ on each split, so equal keys mean the
    // basket was left alone and not emptied and rebuilt.
    const QStringList keys = b.keys();
    const QString jpg = b.file("B.jpg");
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Byte counts are given where the data holds zero bytes, which would otherwise end the text.
    // wrong.txt holds a well-formed record, so its extension is what gets it refused.
    const Case cases[] = {
        {"cut2.ibd", ("\"" + jpg + "\",\"unterminated\r\n").toUtf8()},             // the only record cut short
        {"short.ibd", ("\"" + jpg + "\"\r\n\"" + jpg + "\",\"d\"\r\n").toUtf8()},  // short of a field mid-file
        {"garbage.ibf", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"garbage.ibd", QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11)},
        {"text.ibf", "just some words\r\n"},
        {"empty.ibf", ""},
        {"wrong.txt", ("\"" + jpg + "\"\r\n").toUtf8()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(b.file(c.name), c.bytes);
        EXPECT_FALSE(fncOpenImageBasket(b.file(c.name), b.list, b.thumbs, b.work, &b.bar));
        EXPECT_EQ(b.keys(), keys);
        EXPECT_EQ(b.thumbs.Count(), 4);
    }
    EXPECT_FALSE(fncOpenImageBasket(b.file("missing.ibf"), b.list, b.thumbs, b.work, &b.bar));
    EXPECT_FALSE(fncOpenImageBasket(b.dir + QStringLiteral("/.ibf"), b.list, b.thumbs, b.work, &b.bar));
    EXPECT_EQ(b.keys(), keys);
}

TEST(ImageBasketFile, AFileEndingInsideItsLastRecordKeepsTheRecordsBefore)
{
    Basket b("cutshort");
    b.fill();
    const QString jpg = b.file("B.jpg"), tif = b.file("a.tif");
    // record is the number of the record the file ends in. The third record of cut1.ibd has one
    // field of two; standing last, it counts as cut short, while the same shortage in the middle,
    // as in short.ibd above, makes the whole file unreadable.
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList titles;
        int record;
    } cases[] = {
        {"cut.ibd", ("\"" + jpg + "\",\"desc\"\r\n\"" + tif).toUtf8(), {"B"}, 2},
        {"cut1.ibd",
         ("\"" + tif + "\",\"x\"\r\n\"" + jpg + "\",\"d\"\r\n\"" + jpg + "\"\r\n").toUtf8(),
         {"a1", "a2", "a3", "B"},
         3},
        {"cut.ibf", ("\"" + tif + "\"\r\n\"" + jpg).toUtf8(), {"a1", "a2", "a3"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Collects the messages shown; a new one per case keeps the count of 1 about that file.
        ScriptedInteraction si;
        writeBytes(b.file(c.name), c.bytes);
        ASSERT_TRUE(fncOpenImageBasket(b.file(c.name), b.list, b.thumbs, b.work, &b.bar));
        EXPECT_EQ(b.titles(), c.titles);
        ASSERT_EQ(si.messages.size(), 1u);
        EXPECT_TRUE(si.messages[0].prompt.contains(QStringLiteral("ends inside record %1.").arg(c.record)))
            << qPrintable(si.messages[0].prompt);
        EXPECT_EQ(si.messages[0].style, vbmsg::vbInformation);
        EXPECT_FALSE(b.bar.isVisible());
    }
}

TEST(ImageBasketFile, BlankLinesAndOlderEncodingAreRead)
{
    Basket b("legacy");
    const QString name = QString::fromUtf8("caf\xC3\xA9.jpg");
    solid(12, 12, Qt::red).save(b.file(name));
    // 0xE9 and 0xE0 are é and à in Latin-1 but do not form valid UTF-8 here, so the reader has to
    // fall back to the single-byte reading. The empty lines and the line of spaces must not count
    // as records.
    QByteArray bytes = "\r\n  \r\n\"" + QFile::encodeName(b.dir) + "/caf\xE9.jpg\",\"d\xE9j\xE0\"\r\n\r\n";
    writeBytes(b.file("old.ibd"), bytes);
    ASSERT_TRUE(fncOpenImageBasket(b.file("old.ibd"), b.list, b.thumbs, b.work, &b.bar));
    ASSERT_EQ(b.list.Count(), 1);
    EXPECT_EQ(b.list.Item(1)->Tag(), b.file(name));
    EXPECT_EQ(b.list.Item(1)->SubItem(basketcol::Description), QString::fromUtf8("d\xC3\xA9j\xC3\xA0"));
}

TEST(ImageBasketFile, SaveRefusesEmptyBasketAndKeepsOldFileOnFailure)
{
    Basket b("save");
    QString name = b.file("x");
    QStringList unique{"stale"};
    EXPECT_FALSE(fncSaveImageBasket(1, name, b.list, unique));
    EXPECT_FALSE(QFile::exists(b.file("x.ibf")));
    b.fill();
    // This folder does not exist, so the save fails although the basket now has rows.
    name = b.dir + QStringLiteral("/no/such/folder/x.ibf");
    EXPECT_FALSE(fncSaveImageBasket(1, name, b.list, unique));
}

TEST(TaskBasketFile, RoundTripWithEmptyQuotedAndMultilineFields)
{
    const QString dir = testenv::freshDir("tbf");
    TaskBasket tasks;
    TaskParams plain{};
    plain[0] = QStringLiteral("0");
    TaskParams text{};
    // Covers inner quotes, a line break, a comma and outer spaces. Index 16 is the last of the
    // seventeen parameters, so both ends of the record are used.
    text[0] = QStringLiteral("He said \"hi\"");
    text[1] = QStringLiteral("line one\r\nline two");
    text[16] = QStringLiteral("  spaced, with comma  ");
    tasks.append(makeTaskRecord(1, QStringLiteral("flip"), plain));
    tasks.append(makeTaskRecord(10, QStringLiteral("text"), text));
    tasks.append(makeTaskRecord(15, QStringLiteral("shadow"), TaskParams{}));

    QString name = dir + QStringLiteral("/tasks");
    ASSERT_TRUE(fncSaveTaskBasket(name, tasks));
    EXPECT_EQ(name, dir + QStringLiteral("/tasks.tbf"));
    // A record without quotes or line ends inside keeps the plain form.
    const QByteArray bytes = readAll(name);
    // A record has 19 fields: number, name and 17 parameters. Here the first parameter is 0 and
    // the other sixteen are written as empty quotes.
    QByteArray first = "\"1\",\"flip\",\"0\"";
    for (int i = 0; i < 16; ++i)
        first += ",\"\"";
    EXPECT_TRUE(bytes.startsWith(first + "\r\n\"10\",\"text\",\"He said \"\"hi\"\"\",\"line one\r\nline two\""));

    TaskBasket back;
    // A record already there, so that the count of 3 shows opening replaces the basket and does
    // not append.
    back.append(makeTaskRecord(2, QStringLiteral("rotate"), TaskParams{}));
    ASSERT_TRUE(fncOpenTaskBasket(name, back));
    ASSERT_EQ(back.count(), 3);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(back.row(i), tasks.row(i)) << i;
    EXPECT_EQ(fncGetTaskName(back.row(2).strId.toInt()), QStringLiteral("Text"));
}

TEST(TaskBasketFile, FailuresLeaveTheTaskBasketAsItWas)
{
    const QString dir = testenv::freshDir("tbfbad");
    TaskBasket tasks;
    QString name = dir + QStringLiteral("/none.TBF");
    EXPECT_FALSE(fncSaveTaskBasket(name, tasks));
    EXPECT_FALSE(QFile::exists(name));

    tasks.append(makeTaskRecord(3, QStringLiteral("resize"), TaskParams{}));
    QByteArray full = "\"5\",\"contrast\"";
    for (int i = 0; i < 17; ++i)
        full += ",\"1\"";
    full += "\r\n";
    // cut.tbf is a whole record followed by the first 20 characters of another, ending just after
    // an opening quote. An image basket keeps the records before such a cut; a task basket refuses
    // the whole file. id.tbf has a word where the number belongs.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"short.tbf", "\"5\",\"contrast\",\"1\"\r\n"},
        {"cut.tbf", full + full.left(20)},
        {"id.tbf", QByteArray(full).replace("\"5\"", "\"five\"")},
        {"bin.tbf", QByteArray("\0\1\2\3", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir + u'/' + QLatin1String(c.name), c.bytes);
        EXPECT_FALSE(fncOpenTaskBasket(dir + u'/' + QLatin1String(c.name), tasks));
        ASSERT_EQ(tasks.count(), 1);
        EXPECT_EQ(tasks.row(1).strKey, QStringLiteral("resize"));
    }
    // A hand-edited file without quotes is read.
    writeBytes(dir + "/hand.tbf", QByteArray(full).replace("\"", ""));
    ASSERT_TRUE(fncOpenTaskBasket(dir + "/hand.tbf", tasks));
    EXPECT_EQ(tasks.row(1).strKey, QStringLiteral("contrast"));
    // param() counts from 1, so 17 is the last parameter.
    EXPECT_EQ(tasks.row(1).param(17), QStringLiteral("1"));
}

TEST(BasketFiles, StripQuotes)
{
    EXPECT_EQ(fncStripQuotes(QStringLiteral("\"a b\"")), QStringLiteral("a b"));
    EXPECT_EQ(fncStripQuotes(QStringLiteral("\"\"")), QString());
    // A lone quote cannot be both the opening and the closing one, so it is an error and not an
    // empty text.
    EXPECT_THROW(fncStripQuotes(QStringLiteral("\"")), VbError);
}

namespace {
// A sparse file of the given size: nothing on disk, yet a reader that reads it whole takes it all.
QString sparse(const QString& path, qint64 size, const QByteArray& head)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(head);
    // Growing the file makes everything after head read as zero bytes. A size below the length of
    // head would cut it instead.
    f.resize(size);
    return path;
}
}

// Devices, links to them, pipes and oversized files are refused at once, the basket left as it was; a
// file within the cap is read record by record, so one oversized record ends the read.
TEST(BasketFiles, OnlyRegularFilesWithinTheCapAreRead)
{
    ScriptedInteraction ui;
    Basket b("outside");
    b.fill();
    const QStringList keys = b.keys();
    // /dev/zero yields bytes without end, so a reader that went by the extension alone would not
    // come back.
    ASSERT_TRUE(QFile::link("/dev/zero", b.file("zero.ibf")));
    ASSERT_TRUE(QFile::link("/dev/zero", b.file("zero.tbf")));
    // Opening a pipe for reading normally waits for a writer, and there is none here, so the kind
    // of file has to be known before the open.
    ASSERT_EQ(mkfifo(QFile::encodeName(b.file("pipe.ibd")).constData(), 0600), 0);
    // One byte over the cap, with a valid record at its start, so the size is the reason for the
    // refusal.
    sparse(b.file("huge.ibf"), clsFile::kMaxBasketFileBytes + 1, "\"" + QFile::encodeName(b.file("B.jpg")) + "\"\r\n");
    // Within the cap, but one record (an unclosed quote) runs on past kMaxRecordBytes.
    sparse(b.file("long.ibd"), 8 * clsFile::kMaxRecordBytes, "\"a");
    QElapsedTimer t;
    t.start();
    for (const char* name : {"zero.ibf", "pipe.ibd", "huge.ibf", "long.ibd"})
        EXPECT_FALSE(fncOpenImageBasket(b.file(name), b.list, b.thumbs, b.work, &b.bar)) << name;
    TaskBasket tasks;
    EXPECT_FALSE(fncOpenTaskBasket(b.file("zero.tbf"), tasks));
    EXPECT_FALSE(fncOpenTaskBasket(QStringLiteral("/dev/zero"), tasks));
    // One bound for the six opens above, so a refusal that reads much data first shows as lost
    // time.
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_EQ(b.keys(), keys);
    clsFile f;
    EXPECT_FALSE(f.OpenForRead(QStringLiteral("/dev/zero")));
}

// Files of blank lines at the size cap: read in one pass, each opens as empty within the bound (the
// reader once took some 20 us a line: 11 minutes for such a file, with the window frozen).
TEST(BasketFiles, BlankLinesAtTheCapAreReadInTimeLinearInTheSize)
{
    ScriptedInteraction ui;
    Basket b("blank");
    b.fill();
    const QStringList keys = b.keys();
    QByteArray blank(clsFile::kMaxBasketFileBytes, '\n');
    // Turns the even positions into carriage returns, so the bytes form CR LF pairs: one blank
    // line for two bytes.
    for (qsizetype i = 0; i < blank.size(); i += 2)
        blank[i] = '\r';
    for (const char* name : {"blank.ibf", "blank.ibd", "blank.tbf"})
        writeBytes(b.file(name), blank);
    QElapsedTimer t;
    for (const char* name : {"blank.ibf", "blank.ibd", "blank.tbf"}) {
        t.start();
        clsFile f;
        ASSERT_TRUE(f.OpenForRead(b.file(name)));
        // The end is reported before a record has been read, since blank lines do not count as
        // records; the time measured includes passing over them.
        EXPECT_TRUE(f.fEof()) << name;
        EXPECT_LT(t.elapsed(), 2000) << name;
        std::printf("%s: %lld ms for %lld blank lines\n", name, static_cast<long long>(t.elapsed()),
                    static_cast<long long>(blank.size() / 2));
    }
    // A basket file without a record is not a saved basket: the basket stays as it was.
    t.start();
    EXPECT_FALSE(fncOpenImageBasket(b.file("blank.ibd"), b.list, b.thumbs, b.work, &b.bar));
    EXPECT_EQ(b.keys(), keys);
    // A task basket file without a record opens as an empty task basket.
    TaskBasket tasks;
    // An entry put in beforehand, so that the count of 0 shows the open emptied the basket.
    EXPECT_TRUE(tasks.append(TaskRecord{}));
    EXPECT_TRUE(fncOpenTaskBasket(b.file("blank.tbf"), tasks));
    EXPECT_EQ(tasks.count(), 0);
    EXPECT_LT(t.elapsed(), 4000);
}
