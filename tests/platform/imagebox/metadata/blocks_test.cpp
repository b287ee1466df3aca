// The block editors on their own: IPTC datasets, Photoshop resources and EXIF entries change where the
// edit asks and nowhere else.
#include "platform/imagebox/metadata/ExifBlockEdit.h"
#include "platform/imagebox/metadata/IimRecords.h"
#include "platform/imagebox/metadata/PhotoshopResources.h"
#include "tests/platform/imagebox/metadata/metadata_fixture.h"
#include "tests/support/TestEnv.h"
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace {
// Builds one dataset: the marker 0x1C, record, tag, a two-byte length with the high byte first,
// then the value. ds(2, 25, "a") gives 1C 02 19 00 01 61. Values must stay below 32768 bytes,
// since the top bit of the length marks the extended form.
QByteArray ds(int record, int tag, const QByteArray& v)
{
    return QByteArray("\x1c", 1) + char(record) + char(tag) + char(v.size() >> 8) + char(v.size() & 0xFF) + v;
}
QByteArray md5(const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Md5); }
}

TEST(IimRecords, UntouchedDatasetsKeepTheirBytesAndLatin1Stays)
{
    // No dataset declares a character set, so the bytes F6 and A9 are to be read as Latin-1. The
    // version value needs its explicit size because it starts with a zero byte.
    const QByteArray latin =
        ds(2, 0, QByteArray("\0\4", 2)) + ds(2, 60, "140509") + ds(2, 90, "G\xF6teborg") + ds(2, 116, "\xA9 2004");
    iim::Block b(latin);
    ASSERT_TRUE(b.parsed());
    EXPECT_EQ(b.bytes(), latin);
    EXPECT_EQ(b.text(90), QString::fromUtf8("Göteborg"));
    EXPECT_EQ(b.text(116), QString::fromUtf8("© 2004"));
    b.setText(90, QString::fromUtf8("Malmö"));  // fits Latin-1: the block keeps its character set
    EXPECT_EQ(b.bytes(),
              ds(2, 0, QByteArray("\0\4", 2)) + ds(2, 60, "140509") + ds(2, 90, "Malm\xF6") + ds(2, 116, "\xA9 2004"));
    b.setText(120, QString::fromUtf8("Łódź"));  // does not: every text becomes UTF-8, declared
    EXPECT_TRUE(b.declaresUtf8());
    EXPECT_EQ(b.bytes(), ds(1, 90, "\x1b%G") + ds(2, 0, QByteArray("\0\4", 2)) + ds(2, 60, "140509")
                             + ds(2, 90, "Malm\xC3\xB6") + ds(2, 116, "\xC2\xA9 2004")
                             + ds(2, 120, QString::fromUtf8("Łódź").toUtf8()));
    EXPECT_EQ(iim::Block(b.bytes()).text(116), QString::fromUtf8("© 2004"));
}

TEST(IimRecords, RepeatsExtendedDatasetsAndDamage)
{
    iim::Block b(ds(2, 25, "a") + ds(2, 120, "c") + ds(2, 25, "b"));
    // The new keyword joins the end of the repeats, behind the caption that stands between them.
    b.addText(25, "d");
    EXPECT_EQ(b.texts(25), (QStringList{"a", "b", "d"}));
    b.setText(25, "x");  // the first keeps its place, the others go
    EXPECT_EQ(b.bytes(), ds(2, 25, "x") + ds(2, 120, "c"));
    b.ensureVersion();
    EXPECT_EQ(b.sets().front().tag, 0);

    // 40000 exceeds the 32767 bytes a plain two-byte length can state, so the extended form is
    // needed.
    const QByteArray big(40000, 'z');
    iim::Block e;
    e.setText(120, QString::fromLatin1(big));
    const QByteArray stream = e.bytes();
    // The top bit marks the extended form and the 4 says that four length bytes follow, here 00 00
    // 9C 40 for 40000.
    EXPECT_EQ(stream.mid(3, 2), QByteArray("\x80\x04", 2));
    EXPECT_EQ(iim::Block(stream).text(120).size(), 40000);
    EXPECT_EQ(iim::Block(stream).bytes(), stream);

    // The header announces 0x10 = 16 bytes but 5 follow, so the block must be refused instead of
    // being read past its end.
    EXPECT_FALSE(iim::Block(QByteArray("\x1c\x02\x78\x00\x10short", 10)).parsed());
    EXPECT_TRUE(iim::Block(ds(2, 5, "t") + QByteArray(3, '\0')).parsed());  // padding after the last one
}

TEST(PhotoshopResources, DigestFollowsTheBlockOnlyWhenItWasCurrent)
{
    const QByteArray oldIptc = ds(2, 120, "old");
    QList<irb::Resource> res;
    // An unrelated resource in front shows whether the edits below disturb their neighbours.
    irb::put(res, 0x03ED, QByteArray(16, '\1'));
    irb::put(res, irb::kIptc, oldIptc);
    irb::put(res, irb::kIptcDigest, md5(oldIptc));
    QList<irb::Resource> back;
    ASSERT_TRUE(irb::parse(irb::serialise(res), back));
    ASSERT_EQ(back.size(), 3);

    const QByteArray newIptc = ds(2, 120, "newer");
    // The stored digest matches the block being replaced, so it has to move on to the MD5 of the
    // new one.
    irb::putIptc(back, newIptc);
    EXPECT_EQ(irb::find(back, irb::kIptc), newIptc);
    EXPECT_EQ(irb::find(back, irb::kIptcDigest), md5(newIptc));
    EXPECT_EQ(irb::find(back, 0x03ED), QByteArray(16, '\1'));
    EXPECT_EQ(back[0].id, 0x03ED);  // order kept

    irb::put(back, irb::kIptcDigest, QByteArray(16, 'x'));  // stale: the XMP holds newer edits
    irb::putIptc(back, oldIptc);
    EXPECT_EQ(irb::find(back, irb::kIptcDigest), QByteArray(16, 'x'));

    // The digest is made current again first, so that the removal is tested on a matching pair. An
    // empty block takes both resources out, and find then gives a null array.
    irb::put(back, irb::kIptcDigest, md5(oldIptc));
    irb::putIptc(back, QByteArray());
    EXPECT_TRUE(irb::find(back, irb::kIptc).isNull());
    EXPECT_TRUE(irb::find(back, irb::kIptcDigest).isNull());
}

// exiftool writes a JPEG with a maker note; entries edited in its block leave the note where it was.
TEST(ExifBlockEdit, EditsLeaveOtherValuesWhereTheyAre)
{
    const QString dir = testenv::freshDir("exifedit");
    const QString jpg = fixture::makeImage(dir + "/a.jpg");
    fixture::exiftoolWrite(
        jpg, {"-EXIF:Make=Foo", "-EXIF:Artist=Ann", "-EXIF:FocalLength=35", "-MakerNoteUnknownText=hello maker"});
    const QByteArray exif = fixture::run("exiftool", {"-b", "-EXIF", jpg});
    ASSERT_TRUE(exifedit::valid(exif));
    const bool be = exifedit::bigEndian(exif);
    // The note's offset is the yardstick: maker notes may hold offsets of their own, which break
    // when the note moves.
    const qsizetype note = exif.indexOf("hello maker");
    ASSERT_GT(note, 0);

    QByteArray b = exif;
    const QByteArray longer = "A much longer artist name than before";
    // Type 2 is ASCII, whose count includes the closing zero byte.
    ASSERT_TRUE(exifedit::setEntry(b, 4, exifedit::Ifd::Image, 315, 2, longer.size() + 1, longer + '\0'));
    ASSERT_TRUE(exifedit::setEntry(b, 4, exifedit::Ifd::Image, 33432, 2, 4, "(c)\0"));  // a new entry
    QByteArray lat(8, '\0');
    // A rational is two 32-bit numbers, here 57 / 1. The low byte of each is its last byte in
    // big-endian order (3 and 7) and its first in little-endian order (0 and 4).
    lat[be ? 3 : 0] = 57;
    lat[be ? 7 : 4] = 1;
    ASSERT_TRUE(exifedit::setEntry(b, 4, exifedit::Ifd::Gps, 2, 5, 1, lat));  // a new directory
    ASSERT_TRUE(exifedit::removeEntry(b, 4, exifedit::Ifd::Image, 271));
    // The entry is already gone, so a second removal reports false.
    EXPECT_FALSE(exifedit::removeEntry(b, 4, exifedit::Ifd::Image, 271));
    // Looks within the original length, at the original offset; finding the note elsewhere would
    // not do.
    EXPECT_EQ(b.left(exif.size()).mid(note, 11), "hello maker");
    EXPECT_EQ(exifedit::entryType(b, 4, exifedit::Ifd::Gps, 2), 5);

    QFile f(dir + "/a.exif");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
    f.close();
    // With -n exiftool gives plain numbers, so the latitude can be compared as 57.0.
    const QJsonObject t = fixture::exiftool(dir + "/a.exif", {"-n"});
    EXPECT_EQ(t["IFD0:Artist"].toString(), QString::fromLatin1(longer));
    EXPECT_EQ(t["IFD0:Copyright"].toString(), "(c)");
    EXPECT_FALSE(t.contains("IFD0:Make"));
    EXPECT_EQ(t["GPS:GPSLatitude"].toDouble(), 57.0);
    EXPECT_EQ(t["ExifIFD:FocalLength"].toDouble(), 35.0);
    EXPECT_EQ(t["ExifIFD:MakerNoteUnknownText"].toString(), "hello maker");
    // exiftool adds a warning when it meets a damaged directory or offset, which the single values
    // above might not show.
    EXPECT_FALSE(t.contains("ExifTool:Warning")) << t["ExifTool:Warning"].toString().toStdString();
}
