/*
 * Writes tag side files, reads them back and loads them onto an image's metadata. A file is a run
 * of quoted name and value pairs, one per line; clsFileEXIF handles the records, and
 * subLoadEXIFFile applies them in turn and stamps Software once the end is reached. A failure on
 * the way goes to the process-wide error hook and ends the load before the stamp, so the tests
 * look at the reports as well as the tags.
 */
#include "core/ErrorTrap.h"
#include "platform/imagebox/metadata/ImgMetadata.h"
#include "tests/support/TestEnv.h"
#include "metadata/xiff/clsFileEXIF.h"
#include "metadata/xiff/modMetadataXiff.h"
#include <QFile>
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <sys/stat.h>

namespace {
struct Box : ImgMetadata {};

// The QFile is closed by its destructor on return, so the bytes are in the file before the caller
// uses the path.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

QByteArray readFile(const QString& path)
{
    // Opened without text mode, so the CR LF line ends can be compared byte for byte.
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Keeps the error number beside the routine name, since the same routine reports different
// failures. The destructor removes the hook because its lambda points at this object.
struct Reports {
    QStringList routines;
    QList<int> numbers;
    Reports()
    {
        setGlobalErrorHandlerHook([this](const QString&, int32_t n, int32_t, const QString& r) {
            routines << r;
            numbers << n;
        });
    }
    ~Reports() { setGlobalErrorHandlerHook({}); }
};
}

TEST(Xiff, WriterKeepsTheRecordFormat)
{
    const QString path = testenv::freshDir("xiffw") + "/tags.xiff";
    clsFileEXIF f;
    ASSERT_TRUE(f.OpenForWrite(path));
    f.WriteEXIF("Make", "Canon");
    f.WriteEXIF("UserComment", "");
    // A comma needs nothing beyond the surrounding quotes, while an inner quote is doubled: "c" is
    // stored as ""c"".
    f.WriteEXIF("Artist", "a, b \"c\"");
    // The file must be closed before it is read back, or buffered records could be missing.
    f.closefile();
    EXPECT_EQ(readFile(path),
              QByteArray("\"Make\",\"Canon\"\r\n\"UserComment\",\"\"\r\n\"Artist\",\"a, b \"\"c\"\"\"\r\n"));

    clsFileEXIF r;
    ASSERT_TRUE(r.OpenForRead(path));
    QStringList got;
    while (!r.fEof()) {
        QString n, v;
        r.ReadEXIF(n, v);
        got << n << v;
    }
    EXPECT_EQ(got, (QStringList{"Make", "Canon", "UserComment", "", "Artist", "a, b \"c\""}));
    clsFileEXIF missing;
    EXPECT_FALSE(missing.OpenForRead(path + ".none"));
    EXPECT_TRUE(missing.hasError());
    // A file that failed to open counts as being at its end, so the usual read loop does not
    // start.
    EXPECT_TRUE(missing.fEof());
}

TEST(Xiff, LoadLaysTagsOntoTheImage)
{
    Reports reports;
    const QString path =
        writeFile(testenv::freshDir("xiffl") + "/in.xiff", "\"Make\",\"Canon\"\r\n"
                                                           "\"DateTimeOriginal\",\"2005:03:07 14:05:09\"\r\n"
                                                           "\"DateTime\",\"3/7/2005 2:05:09 PM\"\r\n"
                                                           "\"Artist\",\"Ann \"\"The Lens\"\", Bob\"\r\n"
                                                           "\"ImageWidth\",\"10\"\r\n"
                                                           "\"NoSuchTag\",\"x\"\r\n");
    Box box;
    subLoadEXIFFile(path, box);
    EXPECT_TRUE(reports.routines.isEmpty()) << reports.routines.join(',').toStdString();
    // The date form is normalised on loading: "3/7/2005 2:05:09 PM" becomes "2005:03:07 14:05:09",
    // and a date already in that form is kept.
    EXPECT_EQ(box.ImgExifValueByName("Make"), "Canon");
    EXPECT_EQ(box.ImgExifValueByName("DateTimeOriginal"), "2005:03:07 14:05:09");
    EXPECT_EQ(box.ImgExifValueByName("DateTime"), "2005:03:07 14:05:09");
    EXPECT_EQ(box.ImgExifValueByName("Artist"), "Ann \"The Lens\", Bob");
    // ImageWidth is left out although the file gives 10, and the unknown tag is passed over;
    // neither raises a report.
    EXPECT_EQ(box.ImgExifValueByName("ImageWidth"), "");
    EXPECT_EQ(box.ImgExifValueByName("Software"), "Velmora Tessivo");
}

TEST(Xiff, ErrorsEndTheLoadWithoutTheStamp)
{
    const QString dir = testenv::freshDir("xiffe");
    struct Case {
        const char* content;
        int number;
    } cases[] = {
        {"\"Make\",\"Canon\"\r\n\"Model\"", 62},                        // last record lacks its value
        {"\"Make\",\"Canon\"\r\n\"DateTime\",\"not a date\"\r\n", 13},  // a date that is no date
    };
    for (const auto& c : cases) {
        // Made anew for each row, so its hook is gone before the next one is set and the reports
        // of two rows do not mix.
        Reports reports;
        Box box;
        subLoadEXIFFile(writeFile(dir + "/bad.xiff", c.content), box);
        // An ASSERT, because first() on the next line needs a list that is not empty.
        ASSERT_EQ(reports.routines, QStringList{"modMetadata.subLoadEXIFFile"}) << c.content;
        EXPECT_EQ(reports.numbers.first(), c.number);
        // Records before the bad one stay applied; there is no rollback.
        EXPECT_EQ(box.ImgExifValueByName("Make"), "Canon");
        EXPECT_EQ(box.ImgExifValueByName("Software"), "");
    }
    // A missing side file reads as empty: only the stamp.
    Reports reports;
    Box box;
    subLoadEXIFFile(dir + "/missing.xiff", box);
    EXPECT_TRUE(reports.routines.isEmpty());
    EXPECT_EQ(box.ImgExifValueByName("Software"), "Velmora Tessivo");
}

// A device, a link to one or a named pipe named as a side file is refused at once, never read.
TEST(Xiff, DevicesAndPipesAreRefusedAtOnce)
{
    const QString dir = testenv::freshDir("xiffdev");
    const QString link = dir + "/zero.xiff", fifo = dir + "/pipe.xiff";
    // Linking and mkfifo both fail on a name that already exists, hence the fresh directory.
    ASSERT_TRUE(QFile::link("/dev/zero", link));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {QStringLiteral("/dev/zero"), link, fifo}) {
        // Reading /dev/zero has no end, and opening a pipe for reading normally waits for a
        // writer. Both the direct open and the full load must return within the same second.
        QElapsedTimer t;
        t.start();
        clsFileEXIF f;
        EXPECT_FALSE(f.OpenForRead(path)) << path.toStdString();
        EXPECT_TRUE(f.fEof());
        Reports reports;
        Box box;
        subLoadEXIFFile(path, box);
        EXPECT_EQ(box.ImgExifValueByName("Make"), "");
        EXPECT_LT(t.elapsed(), 1000) << path.toStdString();
    }
}
