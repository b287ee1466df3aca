/*
 * Takes a MetaBox through load, edit and save on real files and checks the result with exiftool,
 * tiffdump and pdfinfo, so that the control is not judged by its own reader alone. Edits change
 * the metadata held in the box; the file changes when ImgSaveMetadataToFile or metadataAfterSave
 * is called. Tests that write back take imageData after the file is prepared and before the save,
 * and demand the same bytes afterwards. Errors are compared by number through errorOf.
 */
#include "tests/platform/imagebox/metadata/metadata_fixture.h"
#include "platform/imagebox/metadata/MetadataFiles.h"
#include "tests/support/TestEnv.h"
#include "tests/support/ErrorOf.h"
#include <QFile>
#include <QJsonArray>
#include <QPdfWriter>
#include <QPainter>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace fixture;

namespace {
QStringList tagNames(const MetaBox& box)
{
    QStringList names;
    for (int i = 0; i < box.ImgExifCount(); ++i)
        names << box.ImgExifTagName(i);
    return names;
}
}

// The same tags go into three containers that store them differently, and each has to read back
// alike.
TEST(ImgMetadata, ReadsExifAndIptcWrittenByExiftool)
{
    const QString dir = testenv::freshDir("read");
    for (const char* ext : {"jpg", "png", "tif"}) {
        const QString file = makeImage(dir + "/a." + ext);
        exiftoolWrite(file, {"-EXIF:Make=Canon", "-EXIF:Model=EOS", "-EXIF:DateTimeOriginal=2005:03:07 14:05:09",
                             "-EXIF:FNumber=2.8", "-IPTC:Headline=Sunset", "-IPTC:Keywords=sea", "-IPTC:Keywords=sky",
                             "-IPTC:By-line=Ann", "-IPTC:DateCreated=2005:03:07"});
        MetaBox box;
        box.load(file);
        SCOPED_TRACE(ext);
        EXPECT_EQ(box.ImgExifValueByName("Make"), "Canon");
        EXPECT_EQ(box.ImgExifValueByName("Model"), "EOS");
        EXPECT_EQ(box.ImgExifValueByName("Artist"), "");  // a tag the image lacks
        EXPECT_EQ(box.ImgExifValueByName("DateTimeOriginal"), "2005:03:07 14:05:09");
        // The stored value is a fraction in lowest terms: 2.8 = 28/10 = 14/5.
        EXPECT_EQ(box.ImgExifValueByName("FNumber"), "14/5");
        // 5 is the EXIF type for an unsigned rational, 2 the one for ASCII text.
        EXPECT_EQ(box.ImgExifTagType("FNumber"), 5);
        EXPECT_EQ(box.ImgExifTagType("Make"), 2);
        EXPECT_DOUBLE_EQ(box.ImgExifRationalToDouble(box.ImgExifValueByName("FNumber")), 2.8);
        const QStringList names = tagNames(box);
        EXPECT_TRUE(names.contains("DateTimeOriginal"));
        // The TIFF certainly has this tag, but it describes the file's layout and stays out of the
        // list.
        EXPECT_FALSE(names.contains("StripOffsets"));
        const int i = static_cast<int>(names.indexOf("ExifVersion"));
        ASSERT_GE(i, 0);
        // Undefined bytes come as decimal numbers with commas: four of two digits and three commas
        // make 11 characters.
        EXPECT_EQ(box.ImgExifValue(i).size(), 11);  // "30,32,33,32"
        EXPECT_TRUE(box.ImgHasIptc());
        EXPECT_EQ(box.ImgIptcHeadline(), "Sunset");
        // Both getters read the one By-line dataset.
        EXPECT_EQ(box.ImgIptcAuthor(), "Ann");
        EXPECT_EQ(box.ImgIptcByAuthor(), "Ann");
        ASSERT_EQ(box.ImgIptcKeywordCount(), 2);
        EXPECT_EQ(box.ImgIptcKeyword(0), "sea");
        EXPECT_EQ(box.ImgIptcKeyword(1), "sky");
        // The date was written without a time, so it reads as midnight.
        EXPECT_EQ(box.ImgIptcDateCreated(), QDateTime(QDate(2005, 3, 7), QTime(0, 0)));
        // A date the file lacks gives the zero date instead of an error.
        EXPECT_EQ(box.ImgIptcDateReleased(), MetaBox::zeroDate());
        // Indexes run from 0, so the count itself is one too far and raises 9, subscript out of
        // range.
        EXPECT_EQ(errorOf([&] { box.ImgExifTagName(box.ImgExifCount()); }), 9);
    }
}

// JPEG and PNG are rewritten in place twice: first with changed, added and deleted values, then
// with everything cleared. The image bytes must match after both saves.
TEST(ImgMetadata, WriteBackChangesOnlyMetadata)
{
    const QString dir = testenv::freshDir("writeback");
    for (const char* ext : {"jpg", "png"}) {
        SCOPED_TRACE(ext);
        const QString file = makeImage(dir + "/w." + ext);
        exiftoolWrite(file, {"-EXIF:Make=Canon", "-EXIF:Model=EOS", "-IPTC:Headline=Old", "-XMP-dc:Title=Kept"});
        // Taken after exiftool has finished with the file, so a difference later can come from the
        // box's save alone.
        const QByteArray before = imageData(file);
        MetaBox box;
        box.load(file);
        EXPECT_TRUE(box.ImgExifSet("Make", "Nikon"));
        EXPECT_TRUE(box.ImgExifSet("Artist", "Zoë"));
        EXPECT_TRUE(box.ImgExifSet("DateTimeOriginal", "2010:01:02 03:04:05"));
        EXPECT_TRUE(box.ImgExifDelete("Model"));
        // The first call removed the tag from the box, so there is nothing left to delete, even
        // though the file still has it.
        EXPECT_FALSE(box.ImgExifDelete("Model"));
        box.ImgIptcHeadline("New");
        box.ImgIptcLocalCaption("Local");
        // The image URL and the custom fields are looked for below in an XMP group, not in IPTC,
        // so this save has to write all three kinds of metadata.
        box.ImgIptcImageUrl("http://example.org/a");
        box.ImgIptcCustomField3("third");
        box.ImgIptcAddKeyword("k1");
        box.ImgIptcAddKeyword("k2");
        box.ImgIptcUrgency(3);
        box.ImgSaveMetadataToFile(file);

        const QJsonObject t = exiftool(file);
        EXPECT_EQ(t["IFD0:Make"].toString(), "Nikon");
        EXPECT_EQ(t["IFD0:Artist"].toString(), QString::fromUtf8("Zoë"));
        EXPECT_FALSE(t.contains("IFD0:Model"));
        EXPECT_EQ(t["ExifIFD:DateTimeOriginal"].toString(), "2010:01:02 03:04:05");
        EXPECT_EQ(t["IPTC:Headline"].toString(), "New");
        EXPECT_EQ(t["IPTC:LocalCaption"].toString(), "Local");
        EXPECT_EQ(t["IPTC:Urgency"].toVariant().toString(), "3");
        // exiftool returns an array for repeated datasets; a single keyword would not be one and
        // would give size 0.
        EXPECT_EQ(t["IPTC:Keywords"].toArray().size(), 2);
        EXPECT_EQ(t["XMP-vtiptc:CustomField3"].toString(), "third");
        EXPECT_EQ(t["XMP-vtiptc:ImageURL"].toString(), "http://example.org/a");
        // The box never touched this XMP title, so it has to survive next to the properties the
        // save added.
        EXPECT_EQ(t["XMP-dc:Title"].toString(), "Kept");
        EXPECT_EQ(imageData(file), before);

        // A new box can know these values from the file alone; the first one still holds its own
        // edits in memory.
        MetaBox again;
        again.load(file);
        EXPECT_EQ(again.ImgIptcCustomField3(), "third");
        EXPECT_EQ(again.ImgIptcUrgency(), 3);

        // Clearing empties the box, and the save must then remove the blocks from the file instead
        // of leaving the old ones there.
        box.ImgExifClear();
        box.ImgIptcClear();
        EXPECT_FALSE(box.ImgHasIptc());
        box.ImgSaveMetadataToFile(file);
        const QJsonObject c = exiftool(file);
        EXPECT_FALSE(c.contains("IFD0:Make"));
        EXPECT_FALSE(c.contains("IPTC:Headline"));
        EXPECT_FALSE(c.contains("XMP-vtiptc:CustomField3"));
        EXPECT_EQ(imageData(file), before);
    }
}

// Each page of a TIFF has its own directory. An edit to one page has to reach that directory and
// leave the others, the page count and the raw strips alone.
TEST(ImgMetadata, MultipageTiffKeepsEveryPageAndPixel)
{
    const QString dir = testenv::freshDir("tiff");
    const QString file = makeMultipageTiff(dir, 3);
    ASSERT_EQ(tiffPageCount(file), 3);
    exiftoolWrite(file, {"-EXIF:Make=First"});  // exiftool writes the first page
    // Serves as the reference for both saves below, since neither may alter a strip.
    const QByteArray before = imageData(file);

    MetaBox box;
    // Pages count from 0, so this is the second one.
    box.load(file, 1);
    // The first page's Make must not show through on a page that has none.
    EXPECT_EQ(box.ImgExifValueByName("Make"), "");
    EXPECT_TRUE(box.ImgExifSet("Make", "Second"));
    EXPECT_TRUE(box.ImgExifSet("DateTimeOriginal", "2011:11:11 11:11:11"));
    box.ImgIptcHeadline("Page two");
    box.ImgSaveMetadataToFile(file);

    EXPECT_EQ(tiffPageCount(file), 3);
    EXPECT_EQ(imageData(file), before);
    // tiffdump lists the directories of all pages, while exiftool's IFD0 below stands for the
    // first page.
    const QString dump = QString::fromLatin1(run("tiffdump", {file}));
    EXPECT_TRUE(dump.contains("Second"));
    // One box for each page, loaded after the save, shows that both directories can be read and
    // have not been mixed up.
    MetaBox page1, page2;
    page1.load(file, 0);
    page2.load(file, 1);
    EXPECT_EQ(page1.ImgExifValueByName("Make"), "First");
    EXPECT_EQ(page2.ImgExifValueByName("Make"), "Second");
    EXPECT_EQ(page2.ImgExifValueByName("DateTimeOriginal"), "2011:11:11 11:11:11");
    EXPECT_EQ(page2.ImgIptcHeadline(), "Page two");
    EXPECT_EQ(exiftool(file)["IFD0:Make"].toString(), "First");

    // Deleting a tag from the first page removes it there and nowhere else.
    page1.ImgExifDelete("Make");
    page1.ImgSaveMetadataToFile(file);
    EXPECT_FALSE(exiftool(file).contains("IFD0:Make"));
    // Loaded afresh, because page2 still holds what it read before this save.
    MetaBox check;
    check.load(file, 1);
    EXPECT_EQ(check.ImgExifValueByName("Make"), "Second");
    EXPECT_EQ(tiffPageCount(file), 3);
    EXPECT_EQ(imageData(file), before);
}

// Tags that describe how pixels are stored would make a file unreadable if edited, so setting them
// raises 380, invalid property value. The box has no file loaded, which shows that the refusal
// depends on the name alone.
TEST(ImgMetadata, StructuralTagsAreRefused)
{
    MetaBox box;
    for (const char* tag :
         {"ImageWidth", "ImageLength", "StripOffsets", "StripByteCounts", "Compression", "BitsPerSample",
          "PhotometricInterpretation", "PlanarConfiguration", "TileOffsets", "ExifTag"}) {
        EXPECT_EQ(errorOf([&] { box.ImgExifSet(tag, "1"); }), 380) << tag;
    }
    // An unknown name or a value that does not suit the tag's type returns false; it does not
    // raise as a structural tag does.
    EXPECT_FALSE(box.ImgExifSet("NoSuchTag", "x"));
    EXPECT_FALSE(box.ImgExifSet("ISOSpeedRatings", "fast"));
    EXPECT_TRUE(box.ImgExifSet("ISOSpeedRatings", "200"));
    // Decimal text is accepted for a rational tag and turned into a fraction, which the next line
    // converts back.
    EXPECT_TRUE(box.ImgExifSet("FNumber", "2.8"));
    EXPECT_DOUBLE_EQ(box.ImgExifRationalToDouble(box.ImgExifValueByName("FNumber")), 2.8);
    EXPECT_EQ(box.ImgExifValueByName("ISOSpeedRatings"), "200");
}

TEST(ImgMetadata, ExifDates)
{
    MetaBox box;
    const QDateTime when(QDate(2005, 3, 7), QTime(14, 5, 9));
    EXPECT_EQ(box.ImgExifDateString(when), "2005:03:07 14:05:09");
    // Blanks around the text are ignored.
    EXPECT_EQ(box.ImgExifDateValue(" 2005:03:07 14:05:09 "), when);
    // A date without a time counts as midnight.
    EXPECT_EQ(box.ImgExifDateValue("2005:03:07"), QDateTime(QDate(2005, 3, 7), QTime(0, 0)));
    // The last two have the right shape but name month 13 and 30 February, so checking the pattern
    // is not enough. 13 is type mismatch.
    for (const char* bad : {"", "yesterday", "2005:13:07 10:00:00", "2005:02:30 10:00:00"})
        EXPECT_EQ(errorOf([&] { box.ImgExifDateValue(bad); }), 13) << bad;
    EXPECT_EQ(errorOf([&] { box.ImgExifRationalToDouble("x/2"); }), 13);
    // A well-formed fraction with a zero denominator raises 11, division by zero, apart from the
    // 13 for text that is no number.
    EXPECT_EQ(errorOf([&] { box.ImgExifRationalToDouble("1/0"); }), 11);
}

// Saves the IPTC data of one box to a file of its own and loads it into another. The fields chosen
// cover plain datasets, a repeated one, non-ASCII text, a date and custom fields.
TEST(ImgMetadata, IptcFileRoundTripAndBadFiles)
{
    const QString dir = testenv::freshDir("ffo");
    MetaBox box;
    box.ImgIptcHeadline("Head");
    box.ImgIptcCaption(QString::fromUtf8("Café"));
    box.ImgIptcAddSupplementalCategory("c1");
    box.ImgIptcCustomField20("last");
    box.ImgIptcImageNotes("notes");
    box.ImgIptcReferenceDate(QDateTime(QDate(2001, 2, 3), QTime(0, 0)));
    const QString ffo = dir + "/info.ffo";
    box.ImgIptcSaveToFile(ffo);

    const QJsonObject t = exiftool(ffo);
    EXPECT_EQ(t["IPTC:Headline"].toString(), "Head");
    EXPECT_EQ(t["IPTC:Caption-Abstract"].toString(), QString::fromUtf8("Café"));
    // The custom field comes back from an XMP group, so the file carries more than the IPTC
    // datasets.
    EXPECT_EQ(t["XMP-vtiptc:CustomField20"].toString(), "last");

    MetaBox other;
    // Set beforehand to show that loading replaces what the box holds and does not add to it.
    other.ImgIptcHeadline("replaced");
    other.ImgIptcKeywordCount();
    other.ImgIptcLoadFromFile(ffo);
    EXPECT_EQ(other.ImgIptcHeadline(), "Head");
    EXPECT_EQ(other.ImgIptcCaption(), QString::fromUtf8("Café"));
    EXPECT_EQ(other.ImgIptcSupplementalCategory(0), "c1");
    EXPECT_EQ(other.ImgIptcCustomField20(), "last");
    EXPECT_EQ(other.ImgIptcImageNotes(), "notes");
    EXPECT_EQ(other.ImgIptcReferenceDate().date(), QDate(2001, 2, 3));

    // Bad files raise and leave the image's IPTC data as it was.
    QFile(dir + "/empty.ffo").open(QIODevice::WriteOnly);
    QFile junk(dir + "/junk.ffo");
    junk.open(QIODevice::WriteOnly);
    junk.write("this is not IPTC");
    junk.close();
    // A full copy, so the comparison at the end covers every field that a half-finished load could
    // have altered.
    const ImageMetadata kept = other.metadata;
    EXPECT_EQ(errorOf([&] { other.ImgIptcLoadFromFile(dir + "/empty.ffo"); }), vb::errUnexpected);
    EXPECT_EQ(errorOf([&] { other.ImgIptcLoadFromFile(dir + "/junk.ffo"); }), vb::errUnexpected);
    // A missing file raises 53, file not found, and is thereby told apart from one that exists but
    // holds nothing usable.
    EXPECT_EQ(errorOf([&] { other.ImgIptcLoadFromFile(dir + "/missing.ffo"); }), 53);
    EXPECT_EQ(other.metadata, kept);
}

// The metadata is set on a box that never loaded an image, and the hook that runs after a save is
// called directly on files made elsewhere.
TEST(ImgMetadata, SavedFilesCarryTheMetadata)
{
    const QString dir = testenv::freshDir("save");
    MetaBox box;
    box.ImgExifSet("Software", "Velmora Tessivo");
    box.ImgIptcHeadline("Saved");
    // A freshly written JPEG and TIFF (as the control's save leaves them) get the blocks.
    for (const char* ext : {"jpg", "tif"}) {
        const QString file = makeImage(dir + "/s." + ext);
        box.metadataAfterSave(file);
        const QJsonObject t = exiftool(file);
        EXPECT_EQ(t["IFD0:Software"].toString(), "Velmora Tessivo") << ext;
        EXPECT_EQ(t["IPTC:Headline"].toString(), "Saved") << ext;
    }
    // A PDF gets the "Software" value as its producer.
    const QString pdf = dir + "/s.pdf";
    {
        // The inner block ends the painter and then the writer, in that order, so the PDF is
        // complete on disk before the metadata step opens it.
        QPdfWriter w(pdf);
        QPainter p(&w);
        p.drawText(100, 100, "page");
    }
    box.metadataAfterSave(pdf);
    EXPECT_TRUE(QString::fromUtf8(run("pdfinfo", {pdf})).contains(QRegularExpression("Producer:\\s+Velmora Tessivo")));
}

TEST(ImgMetadata, WriteBackRefusedRaisesAndKeepsFile)
{
    const QString dir = testenv::freshDir("refused");
    MetaBox box;
    box.ImgExifSet("Make", "X");
    EXPECT_EQ(errorOf([&] { box.ImgSaveMetadataToFile(dir + "/missing.jpg"); }), vb::errUnexpected);
    // Permissions do not hold root back, so the second half would fail there without saying
    // anything about the code.
    if (geteuid() == 0)
        return;  // root writes anywhere: the refused folder cannot be made
    const QString file = makeImage(dir + "/ro.jpg");
    // Takes write permission from the folder, not from the picture, so the save must be refused
    // although the file itself is still writable.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(errorOf([&] { box.ImgSaveMetadataToFile(file); }), vb::errUnexpected);
    // Given back before the test ends, as files in a folder without write permission cannot be
    // deleted.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(exiftool(file).contains("IFD0:Make"));
}

namespace {
// The XMP packet of a JPEG: the payload of its APP1 segment named by the XMP namespace ("" when none).
QByteArray jpegXmpSegment(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray b = f.readAll();
    // 28 characters and the zero byte that ends the name; the explicit size keeps that zero in the
    // comparison.
    static const QByteArray ns("http://ns.adobe.com/xap/1.0/\0", 29);
    qsizetype i = 2;
    // Starts behind the two-byte start marker and stops at the start of scan, after which there
    // are no more segment lengths to follow.
    while (i + 4 <= b.size() && uchar(b[i]) == 0xFF && uchar(b[i + 1]) != 0xDA) {
        const int len = uchar(b[i + 2]) << 8 | uchar(b[i + 3]);
        if (uchar(b[i + 1]) == 0xE1 && b.mid(i + 4, ns.size()) == ns)
            return b.mid(i + 4 + ns.size(), len - 2 - ns.size());
        i += 2 + len;
    }
    return {};
}
}

// A save normally merges its edits into the XMP packet, which needs the packet parsed. When that
// fails, EXIF and IPTC still have to be written and the packet must come through unchanged.
TEST(ImgMetadata, AnXmpPacketTheToolkitCannotParseIsCarriedOverByteForByte)
{
    const QString dir = testenv::freshDir("badxmp");
    const QString file = makeImage(dir + "/dup.jpg");
    // Runs before the packet goes in, so exiftool has no chance to rewrite it.
    exiftoolWrite(file, {"-EXIF:Make=Canon", "-IPTC:Headline=Old"});
    // One property twice in one description: exiv2 reads it with "Duplicate property or field node".
    const QByteArray packet =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
        "<xmp:CreatorTool>Editor 1</xmp:CreatorTool><xmp:CreatorTool>Editor 2</xmp:CreatorTool>"
        "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray b = f.readAll();
        f.close();
        const QByteArray payload = QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + packet;
        // The length field counts itself but not the two marker bytes.
        const int len = int(payload.size()) + 2;
        // Goes in directly behind the start marker, ahead of the segments already there. The
        // length is stored high byte first.
        b.insert(2, QByteArray("\xFF\xE1", 2) + char(len >> 8) + char(len & 0xFF) + payload);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
    }
    // Proves the preparation: if the packet were not found now, the comparisons after the saves
    // would mean nothing.
    ASSERT_EQ(jpegXmpSegment(file), packet);
    const QByteArray pixels = imageData(file);

    MetaBox box;
    box.load(file);
    EXPECT_TRUE(box.ImgExifSet("Make", "Nikon"));
    box.ImgIptcHeadline("New");
    box.ImgIptcCustomField3("third");  // kept in the XMP packet: that edit cannot be made here
    // Must not raise, although the custom field has no place to go.
    box.ImgSaveMetadataToFile(file);

    const QJsonObject t = exiftool(file);
    EXPECT_EQ(t["IFD0:Make"].toString(), "Nikon");
    EXPECT_EQ(t["IPTC:Headline"].toString(), "New");
    EXPECT_EQ(jpegXmpSegment(file), packet);
    EXPECT_EQ(imageData(file), pixels);

    // Clearing is held to the same rule: the IPTC block disappears, the unreadable packet stays.
    box.ImgIptcClear();
    box.ImgSaveMetadataToFile(file);
    EXPECT_FALSE(exiftool(file).contains("IPTC:Headline"));
    EXPECT_EQ(jpegXmpSegment(file), packet);
}

// failureText joins what failed with the library's reason. The step, its third argument, appears
// when there is no reason to give.
TEST(ImgMetadata, NoFailureMessageEndsInAnEmptyReason)
{
    EXPECT_EQ(mdfiles::failureText("Cannot write the metadata", "", "writing the metadata segments"),
              QStringLiteral("Cannot write the metadata: no reason given while writing the metadata segments"));
    // Blanks alone count as no reason.
    EXPECT_EQ(mdfiles::failureText("Cannot write the metadata", "  ", "x"),
              QStringLiteral("Cannot write the metadata: no reason given while x"));
    // With a reason at hand the step is left out.
    EXPECT_EQ(mdfiles::failureText("Cannot read the file", "Not a TIFF file", "x"),
              QStringLiteral("Cannot read the file: Not a TIFF file"));
}
