// Every command of the metadata panel on files that other programs wrote (ImageMagick, exiftool, tiffcp),
// compared tag by tag with exiftool before and after: only the edited fields, their XMP counterparts and
// the IPTC digest may change, no new warning may appear, and the image data stays byte for byte.
#include "controls/datepicker/ucDateTimePicker.h"
#include "metadata/dialogs/frmExifEditAttribute.h"
#include "metadata/dialogs/frmExifNewAttribute.h"
#include "metadata/dialogs/frmIPTCCategory.h"
#include "metadata/dialogs/frmIPTCKeywords.h"
#include "tests/mainwindow/metadatapanel/metadatapanel_fixture.h"
#include "tests/support/PeerTools.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

using namespace panelfixture;

namespace {

// ---- the files other programs wrote

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Opening with WriteOnly truncates, so an existing file is replaced whole. A failed ASSERT
    // only leaves this helper, and the caller carries on; the test stops on it later through
    // HasFailure(). The destructor of f closes the file on return, so a tool started afterwards
    // sees all the bytes.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An IPTC-IIM dataset of record 2.
QByteArray dataset(int tag, const QByteArray& value)
{
    // The header is five bytes: the marker 0x1C, record 2, the tag, then the length with its high
    // byte first. dataset(90, "Town") gives 1C 02 5A 00 04 and the four letters. The two length
    // bytes hold a plain length only up to 32767, because the top bit marks the extended form.
    QByteArray d("\x1c\x02", 2);
    d.append(char(tag));
    d.append(char(value.size() >> 8));
    d.append(char(value.size() & 0xFF));
    return d + value;
}

// An XMP packet as Adobe's toolkit writes it: rdf:about, attributes and elements, a namespace exiv2 does
// not know, a time without a date.
const char* const kAdobePacket = R"(<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>
<x:xmpmeta xmlns:x="adobe:ns:meta/" x:xmptk="Adobe XMP Core 5.6-c140">
 <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
  <rdf:Description rdf:about="uuid:faf5bdd5-ba3d-11da-ad31-d33d75182f1b"
    xmlns:MicrosoftPhoto="http://ns.microsoft.com/photo/1.0"
    xmlns:exif="http://ns.adobe.com/exif/1.0/"
    xmlns:dc="http://purl.org/dc/elements/1.1/"
    xmlns:photoshop="http://ns.adobe.com/photoshop/1.0/"
    xmlns:vendor="http://example.org/vendor/1.0/"
    photoshop:City="Town">
   <MicrosoftPhoto:RatingPercent>75</MicrosoftPhoto:RatingPercent>
   <exif:GPSTimeStamp>14:05:09Z</exif:GPSTimeStamp>
   <vendor:Lens>Prime 35</vendor:Lens>
   <dc:description><rdf:Alt><rdf:li xml:lang="x-default">Old caption</rdf:li></rdf:Alt></dc:description>
   <dc:subject><rdf:Bag><rdf:li>one</rdf:li><rdf:li>two</rdf:li></rdf:Bag></dc:subject>
  </rdf:Description>
 </rdf:RDF>
</x:xmpmeta>
<?xpacket end='w'?>)";

// The suffix of name picks the file format. extra stands between the generated picture and the
// output path because convert applies its arguments in order. Every picture is 48 by 32, which the
// table relies on when it expects an ExifImageWidth of 48.
QString magick(const QString& dir, const QString& name, const QStringList& extra = {})
{
    const QString path = dir + "/" + name;
    fixture::run("convert", QStringList{"-size", "48x32", "gradient:red-blue"} + extra + QStringList{path});
    return path;
}

// Cases depend on these values. The time 14:05:09 must survive a change of date, and the maker
// note must come through each edit unchanged unless a case allows the MakerUnknown group.
const QStringList kCameraExif = {"-EXIF:Make=Foo",
                                 "-EXIF:Model=Cam 1",
                                 "-EXIF:Artist=Ann",
                                 "-EXIF:FocalLength=35",
                                 "-EXIF:DateTimeOriginal=2005:03:07 14:05:09",
                                 "-GPS:GPSLatitude=57.7",
                                 "-GPS:GPSLatitudeRef=N",
                                 "-GPS:GPSTimeStamp=14:05:09",
                                 "-MakerNoteUnknownText=hello maker"};

// JPEG by ImageMagick alone: JFIF at 300 dpi, no EXIF, IPTC or XMP.
QString jpegBare(const QString& dir) { return magick(dir, "bare.jpg", {"-units", "PixelsPerInch", "-density", "300"}); }

// JPEG with EXIF, IPTC (with Photoshop's digest) and XMP counterparts, all by exiftool.
QString jpegExiftool(const QString& dir)
{
    // The digest is asked for together with the IPTC fields, so it matches them at the start. Any
    // later IPTC edit makes it stale, which is why the cases on this file add kDigest to their
    // allowed changes. Repeating -IPTC:Keywords and -XMP-dc:Subject builds lists of two entries.
    const QString path = magick(dir, "exiftool.jpg");
    fixture::exiftoolWrite(
        path,
        kCameraExif
            + QStringList{"-IPTC:Caption-Abstract=Old caption", "-IPTC:City=Town", "-IPTC:Keywords=one",
                          "-IPTC:Keywords=two", "-IPTC:TimeCreated=14:05:09+02:00", "-XMP-dc:Description=Old caption",
                          "-XMP-dc:Subject=one", "-XMP-dc:Subject=two", "-XMP-photoshop:City=Town", "-IPTCDigest=new"});
    return path;
}

// JPEG whose IPTC is Latin-1 without a declared character set and a time without its zone, beside an
// Adobe XMP packet and the digest.
QString jpegLatin1(const QString& dir)
{
    const QString path = magick(dir, "latin1.jpg");
    // The first seven bytes are dataset 0 of record 2 with the two-byte value 4; their count is
    // passed explicitly because they contain zero bytes. toLatin1() stores "ö" as one byte, so
    // "Göteborg" takes 8 bytes where UTF-8 would need 9. No CodedCharacterSet dataset is written,
    // and dataset 60 ends after the seconds.
    writeFile(dir + "/latin1.iptc", QByteArray("\x1c\x02\x00\x00\x02\x00\x04", 7) + dataset(60, "140509")
                                        + dataset(90, QString("Göteborg").toLatin1())
                                        + dataset(116, QString("© 2004").toLatin1()) + dataset(120, "Old caption")
                                        + dataset(25, "one") + dataset(25, "two"));
    writeFile(dir + "/adobe.xmp", kAdobePacket);
    // The "<=" form takes each block from its file as it stands, so exiftool does not recode the
    // Latin-1 text or add a character set declaration.
    fixture::exiftoolWrite(path, {"-iptc<=" + dir + "/latin1.iptc", "-xmp<=" + dir + "/adobe.xmp", "-IPTCDigest=new",
                                  "-EXIF:Artist=Ann", "-EXIF:Model=Cam 1"});
    return path;
}

// JPEG with UTF-8 IPTC, declared.
QString jpegUtf8(const QString& dir)
{
    const QString path = magick(dir, "utf8.jpg");
    // The -charset option governs how the text is encoded, and CodedCharacterSet records that
    // inside the block; both are needed for text and declaration to agree. "Łódź" cannot be
    // written in Latin-1, so a fallback to that encoding would show as a changed keyword. There is
    // no XMP and no digest here, so an edit may touch the IPTC field alone.
    fixture::exiftoolWrite(path, {"-charset", "iptc=UTF8", "-IPTC:CodedCharacterSet=UTF8", "-IPTC:City=Göteborg",
                                  "-IPTC:Caption-Abstract=Zoë's caption", "-IPTC:Keywords=Łódź", "-EXIF:Artist=Ann",
                                  "-EXIF:Model=Cam 1"});
    return path;
}

// JPEG whose Photoshop segment holds two IPTC blocks (exiftool reads the second as "IPTC2").
QString jpegTwoIptcBlocks(const QString& dir)
{
    const QString path = magick(dir, "two.jpg");
    // Builds one Photoshop resource: signature, id 0x0404 for IPTC, an empty name padded to two
    // bytes, a four-byte size with the high byte first, then the data. Data of odd length gets a
    // zero byte after it that the size does not count. The first block below is 32 bytes and needs
    // none; the second is 25 and is padded to 26.
    auto resource = [](const QByteArray& data) {
        QByteArray r = QByteArray("8BIM\x04\x04\0\0", 8) + char(data.size() >> 24) + char((data.size() >> 16) & 0xFF)
                       + char((data.size() >> 8) & 0xFF) + char(data.size() & 0xFF) + data;
        return data.size() % 2 ? r + '\0' : r;
    };
    const QByteArray version("\x1c\x02\x00\x00\x02\x00\x04", 7);
    // The 14 counts the zero byte that ends the segment's signature. With the two resources of 12
    // + 32 and 12 + 26 bytes, the payload comes to 14 + 44 + 38 = 96 bytes.
    const QByteArray payload = QByteArray("Photoshop 3.0\0", 14)
                               + resource(version + dataset(120, "First block") + dataset(90, "Town"))
                               + resource(version + dataset(80, "Second author"));
    QFile f(path);
    // EXPECT is used because ASSERT needs a function returning void. The failure is still
    // recorded, and the test stops on it once the maker has returned.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray b = f.readAll();
    f.close();
    // A JPEG segment length counts its own two bytes but not the marker before it: 96 bytes of
    // payload give 98, written as 00 62. The sum has to stay within 65535 to fit.
    const int len = int(payload.size()) + 2;
    // Offset 2 is just behind the two-byte start-of-image marker, so the new segment becomes the
    // first one and the rest of the file moves back unchanged.
    b.insert(2, QByteArray("\xFF\xED", 2) + char(len >> 8) + char(len & 0xFF) + payload);
    writeFile(path, b);
    return path;
}

// PNG with EXIF and the XMP packet but no IPTC. The first caption edit therefore has to create the
// IPTC block, and its case allows ApplicationRecordVersion to appear as well.
QString pngExiftool(const QString& dir)
{
    const QString path = magick(dir, "exiftool.png");
    writeFile(dir + "/adobe.xmp", kAdobePacket);
    fixture::exiftoolWrite(path,
                           {"-EXIF:Make=Foo", "-EXIF:Model=Cam 1", "-EXIF:Artist=Ann", "-xmp<=" + dir + "/adobe.xmp"});
    return path;
}

// PSD by ImageMagick with EXIF (with the PhotometricInterpretation Photoshop records), IPTC, the digest
// and an Adobe XMP packet added by exiftool.
QString psdWithXmp(const QString& dir)
{
    const QString path = magick(dir, "magick.psd", {"-depth", "8"});
    writeFile(dir + "/adobe.xmp", kAdobePacket);
    // The "#" makes exiftool take 2 as the raw value rather than as a printed name. The case that
    // loads a side file checks that this tag is still 2 afterwards. The digest is requested along
    // with the IPTC fields, so IPTC edits on this file must be allowed to change it.
    fixture::exiftoolWrite(path,
                           {"-EXIF:Make=Foo", "-EXIF:Model=Cam 1", "-EXIF:Artist=Ann",
                            "-IFD0:PhotometricInterpretation#=2", "-IPTC:Caption-Abstract=Old caption",
                            "-IPTC:City=Town", "-IPTC:Keywords=one", "-xmp<=" + dir + "/adobe.xmp", "-IPTCDigest=new"});
    return path;
}

// Three pages joined by tiffcp, the first with camera EXIF, IPTC and XMP from exiftool.
QString tiffMultipage(const QString& dir)
{
    // args collects the options and then the pages in order; the output path is appended last
    // because tiffcp takes its final argument as the target. Metadata is added only after joining,
    // so exiftool works on the finished file and nothing depends on what tiffcp carries over.
    QStringList args{"-c", "none"};
    const char* colours[] = {"gradient:red-blue", "gradient:green-yellow", "gradient:white-black"};
    // The test expects exactly three pages in every .tif after a command, so this count and that
    // check have to change together.
    for (int i = 0; i < 3; ++i) {
        const QString page = dir + QString("/p%1.tif").arg(i);
        fixture::run("convert", {"-size", "48x32", colours[i], "-compress", "none", page});
        args << page;
    }
    const QString path = dir + "/tiffcp.tif";
    fixture::run("tiffcp", args + QStringList{path});
    fixture::exiftoolWrite(path, kCameraExif
                                     + QStringList{"-IPTC:Caption-Abstract=Old caption", "-IPTC:City=Town",
                                                   "-IPTC:Keywords=one", "-XMP-dc:Description=Old caption",
                                                   "-XMP-photoshop:City=Town"});
    return path;
}

// ---- exiftool's view, tag by tag

struct TagView {
    // A list per key, because one tag can occur more than once in a group and each occurrence must
    // be compared.
    QMap<QString, QStringList> tags;  // "Group:Tag" -> values, in exiftool's order
    QStringList warnings;
};

// Runs exiftool and turns its listing into a map. -a keeps duplicate tags, -G1 names the exact
// directory (IFD0, ExifIFD), -s prints tag names, -n prints raw values, and -validate reports
// structural problems as warnings. A line such as "[IFD0] Make : Foo" becomes the key "IFD0:Make"
// with the value "Foo".
TagView view(const QString& path)
{
    const peer::Result r = peer::run("exiftool", {"-a", "-G1", "-s", "-n", "-validate", "-warning", "-all", path});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    TagView v;
    // Only one space after the colon is dropped, so leading spaces that belong to a value still
    // count in the comparison. Lines of any other shape are skipped by the caller.
    static const QRegularExpression line(QStringLiteral("^\\[([^\\]]+)\\]\\s+(\\S+)\\s*: ?(.*)$"));
    for (const QString& l : QString::fromUtf8(r.stdOut).split('\n')) {
        const auto m = line.match(l);
        if (!m.hasMatch())
            continue;
        const QString group = m.captured(1), tag = m.captured(2), value = m.captured(3);
        // Warnings are kept apart from the tags because they follow another rule: some may
        // disappear, but none may be added. Other lines of this group describe the tool, not the
        // photo.
        if (group == "ExifTool") {
            if (tag == "Warning")
                v.warnings << value;
            continue;
        }
        // These groups hold file system data, facts about the file as a whole and values computed
        // from other tags. They can differ after any rewrite, so comparing them would fail edits
        // that are correct.
        if (group == "System" || group == "File" || group == "Composite")
            continue;
        v.tags[group + ":" + tag] << value;
    }
    // Two empty views would compare as equal, so an empty listing has to count as a failure by
    // itself.
    EXPECT_FALSE(v.tags.isEmpty()) << r.out.toStdString();
    return v;
}

// An entry matches exactly or, when it ends in "*", as a prefix with the colon kept. "IFD0:*"
// becomes "IFD0:" and covers "IFD0:Make" but not "IFD1:Make"; likewise "IPTC:*" does not cover
// "IPTC2:By-line".
bool allowed(const QString& key, const QStringList& allow)
{
    for (const QString& a : allow)
        if (a == key || (a.endsWith('*') && key.startsWith(a.chopped(1))))
            return true;
    return false;
}

// Joins repeated values in order, so a change in their number or sequence shows up. A key that is
// missing gives an empty string, which lets the test compare tags that exist on one side only.
std::string value(const TagView& v, const QString& key) { return v.tags.value(key).join(" | ").toStdString(); }

// ---- the commands

struct Rig {
    // What a command needs to act as the user. The first two members are references to locals of
    // the test, so a Rig must not outlive it; dir is the case's own directory, where commands put
    // the side files they load.
    PanelRig& rig;
    ScriptedInteraction& seam;
    QString dir;
};

// D cannot be deduced from a lambda, so callers name the dialog type. Each fill passed in below
// presses the dialog's OK button itself after entering its values.
template <class D> std::function<int(QDialog&)> answer(std::function<void(D&)> fill)
{
    return answerDialog<D>(std::move(fill), false);
}

// Without the row, the ASSERT leaves before any command runs. The handler must be queued before
// the button is clicked, because the dialog opens and is answered inside that click. If no dialog
// appears, the handler stays in the queue and the test reports it.
void editExif(Rig& r, const QString& tag, const QString& value)
{
    ASSERT_TRUE(r.rig.exifRow(tag)) << tag.toStdString();
    r.rig.selectExif(tag);
    r.seam.modalHandlers.push_back(answer<frmExifEditAttribute>([value](frmExifEditAttribute& d) {
        d.txtValue->setText(value);
        d.cmdOK_Click();
    }));
    r.rig.panel.cmdEXIFBar_Click(0);
}

// A date through the dialog's date picker; the time of day stays.
void editDate(Rig& r, bool iptc, const QString& name, QDate date)
{
    if (iptc)
        r.rig.selectIptc(name);
    else
        r.rig.selectExif(name);
    r.seam.modalHandlers.push_back(answer<frmExifEditAttribute>([date](frmExifEditAttribute& d) {
        // Confirms that the dialog offers its picker for this field, since the date is entered
        // through that control and not as text.
        EXPECT_TRUE(d.pickerInUse());
        // Midnight is passed on purpose as a time that must not reach the file: with 5 April 2006
        // on the TIFF, the table expects "2006:04:05 14:05:09".
        d.ucDateTime->setDateSelected(QDateTime(date, QTime(0, 0)));
        d.cmdOK_Click();
    }));
    if (iptc)
        r.rig.panel.cmdIPTCBar_Click(0);
    else
        r.rig.panel.cmdEXIFBar_Click(0);
}

// No row is selected for an addition, so the EXIF tab is set directly. The attribute is found by
// its displayed text; findText() gives -1 for a tag the list does not offer, which leaves nothing
// selected. The click handler is called before the value is entered, in the order a user would
// work.
void addExif(Rig& r, const QString& tag, const QString& value)
{
    r.rig.tab = 0;
    r.seam.modalHandlers.push_back(answer<frmExifNewAttribute>([tag, value](frmExifNewAttribute& d) {
        d.cmbAttribute->setCurrentIndex(d.cmbAttribute->findText(tag));
        d.cmbAttribute_Click();
        d.txtValue->setText(value);
        d.cmdOK_Click();
    }));
    r.rig.panel.cmdEXIFBar_Click(1);
}

// label is the panel's own row text, which can differ from exiftool's tag name: "By (Author)" is
// checked in the file as By-line. A row can be edited even when the file has no such field yet, as
// the cases on the bare JPEG do.
void editIptc(Rig& r, const QString& label, const QString& value)
{
    r.rig.selectIptc(label);
    r.seam.modalHandlers.push_back(answer<frmExifEditAttribute>([value](frmExifEditAttribute& d) {
        d.txtValue->setText(value);
        d.cmdOK_Click();
    }));
    r.rig.panel.cmdIPTCBar_Click(0);
}

// Empties the dialog's list and adds each keyword through its button, so the given list replaces
// the old one. Going from "one, two" to "one, three" tests a kept, a removed and an added entry at
// once.
void replaceKeywords(Rig& r, const QStringList& keywords)
{
    r.rig.selectIptc("Keywords");
    r.seam.modalHandlers.push_back(answer<frmIPTCKeywords>([keywords](frmIPTCKeywords& d) {
        d.lstKeywords->clear();
        for (const QString& k : keywords) {
            d.txtKeywordAdd->setText(k);
            d.cmdAddKeyword_Click();
        }
        d.cmdOK_Click();
    }));
    r.rig.panel.cmdIPTCBar_Click(0);
}

// Works like replaceKeywords, with the urgency set in the same dialog. The TIFF case picks "None"
// and does not allow any Urgency tag, so that choice must not write one.
void replaceCategories(Rig& r, const QStringList& categories, const QString& urgency)
{
    r.rig.selectIptc("Supplemental Categories");
    r.seam.modalHandlers.push_back(answer<frmIPTCCategory>([categories, urgency](frmIPTCCategory& d) {
        d.lstSupCats->clear();
        for (const QString& c : categories) {
            d.txtSupCatAdd->setText(c);
            d.cmdAddSupCat_Click();
        }
        d.cboUrgency->setCurrentIndex(d.cboUrgency->findText(urgency));
        d.cmdOK_Click();
    }));
    r.rig.panel.cmdIPTCBar_Click(0);
}

// The Yes is queued first because the confirmation is answered during the click. tab both sets the
// visible tab and picks the toolbar: 0 clears EXIF with button 3, and any other value clears IPTC
// with button 4.
void clearAll(Rig& r, uint8_t tab)
{
    r.rig.tab = tab;
    r.seam.messageAnswers.push_back(vbmsg::vbYes);
    if (tab == 0)
        r.rig.panel.cmdEXIFBar_Click(3);
    else
        r.rig.panel.cmdIPTCBar_Click(4);
}

// The file is closed before the click so that the panel reads complete records. Both the
// confirmation and the file choice are queued ahead, as the command asks for them while it runs.
void loadXiffRecords(Rig& r, const QByteArray& records)
{
    QFile f(r.dir + "/side.xiff");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(records);
    f.close();
    r.rig.tab = 0;
    r.seam.messageAnswers.push_back(vbmsg::vbYes);
    r.seam.fileAnswers.push_back({r.dir + "/side.xiff", 1});
    r.rig.panel.cmdEXIFBar_Click(4);
}

void loadXiff(Rig& r)
{
    // ImageWidth describes the picture and must not be taken over from a side file. No case using
    // these records allows that tag to change, so writing the 7 would fail the comparison.
    loadXiffRecords(r, "\"Artist\",\"Side artist\"\r\n\"Copyright\",\"(c) side\"\r\n\"ImageWidth\",\"7\"\r\n");
}

// An ".ffo" the program saved from another photo, loaded into the shown one.
void loadFfo(Rig& r)
{
    // The source photo sits in its own subdirectory, away from the photo under test. A separate
    // ImageCore loads it and saves the IPTC, so the panel reads a file made by the program's own
    // writer. "Oslo" and "From the ffo" occur nowhere in the target, which proves where they came
    // from.
    const QString other = r.dir + "/other/source.jpg";
    QDir().mkpath(r.dir + "/other");
    fixture::makeImage(other);
    fixture::exiftoolWrite(other, {"-IPTC:Caption-Abstract=From the ffo", "-IPTC:City=Oslo", "-IPTC:Keywords=ffo"});
    ImageCore box;
    box.ImgLoadFile(other);
    box.ImgIptcSaveToFile(r.dir + "/other/info.ffo");
    r.rig.tab = 1;
    r.seam.messageAnswers.push_back(vbmsg::vbYes);
    r.seam.fileAnswers.push_back({r.dir + "/other/info.ffo", 1});
    r.rig.panel.cmdIPTCBar_Click(1);
}

// ---- the table

using Maker = std::function<QString(const QString&)>;
using Command = std::function<void(Rig&)>;
using Check = std::function<void(const TagView& before, const TagView& after)>;

// One row of the table. allow only permits tags to differ and does not demand it, so check has to
// prove that the edit really arrived. Anything outside allow must be identical before and after.
struct Case {
    const char* name;
    Maker make;
    Command command;
    QStringList allow;  // "Group:Tag", or "Group:*" for a whole group
    Check check;
};

// Kept apart from the field lists because only some sample files carry a digest; for the others a
// digest that appears counts as an unwanted change.
const QStringList kDigest = {"Photoshop:IPTCDigest"};
// What an EXIF block the program creates must hold besides the edited tag.
const QStringList kNewIfd0 = {"IFD0:XResolution", "IFD0:YResolution", "IFD0:ResolutionUnit", "IFD0:YCbCrPositioning"};
// For clearing EXIF in JPEG and PNG, where whole directories may vanish because the picture does
// not depend on them.
const QStringList kAllExif = {"IFD0:*", "ExifIFD:*", "GPS:*", "InteropIFD:*", "IFD1:*", "MakerUnknown:*"};
// In a TIFF, IFD0 also describes the image itself, with its size and the place of its strips. The
// removable tags are therefore named one by one, and every other IFD0 tag must survive a clear.
const QStringList kTiffExif = {"IFD0:Make",       "IFD0:Model",   "IFD0:Artist", "IFD0:Software", "IFD0:Orientation",
                               "IFD0:ExifOffset", "IFD0:GPSInfo", "ExifIFD:*",   "GPS:*",         "InteropIFD:*",
                               "MakerUnknown:*"};
// The XMP counterparts are listed singly, so unrelated XMP such as the vendor's lens entry or the
// rating must outlive a clear or a load of IPTC.
const QStringList kAllIptc = {"IPTC:*",         "Photoshop:IPTCDigest", "XMP-dc:Description",
                              "XMP-dc:Subject", "XMP-photoshop:City",   "XMP-photoshop:SupplementalCategories",
                              "XMP-dc:Creator", "XMP-photoshop:Urgency"};

// The strings are captured by value because the check is stored in the static table and runs long
// after this call. An empty want would also pass for a missing tag; absent() asks the map itself.
Check expect(const QString& key, const QString& want)
{
    return [key, want](const TagView&, const TagView& after) {
        EXPECT_EQ(value(after, key), want.toStdString()) << key.toStdString();
    };
}
// Runs every check even after one has failed, since they use EXPECT, so one run shows all the
// wrong tags.
Check expectAll(std::vector<Check> checks)
{
    return [checks](const TagView& b, const TagView& a) {
        for (const Check& c : checks)
            c(b, a);
    };
}
Check absent(const QString& key)
{
    return [key](const TagView&, const TagView& after) { EXPECT_FALSE(after.tags.contains(key)) << key.toStdString(); };
}

// The table is built on the first call and then shared. A row's index is the test parameter and
// also names its directory, so inserting a row renumbers those after it but leaves the test names
// alone.
const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        // EXIF created in a file that had none carries what EXIF requires.
        {"jpeg-bare add EXIF", jpegBare, [](Rig& r) { addExif(r, "Copyright", "(c) Zed"); },
         QStringList{"IFD0:Copyright", "IFD0:Software"} + kNewIfd0,
         expectAll({expect("IFD0:Copyright", "(c) Zed"), expect("IFD0:XResolution", "300"),
                    expect("IFD0:ResolutionUnit", "2"), expect("IFD0:YCbCrPositioning", "1")})},
        {"jpeg-bare load xiff", jpegBare, loadXiff,
         QStringList{"IFD0:Artist", "IFD0:Copyright", "IFD0:Software"} + kNewIfd0,
         expectAll({expect("IFD0:Artist", "Side artist"), expect("IFD0:YResolution", "300")})},
        {"jpeg-bare load xiff with an EXIF directory", jpegBare,
         [](Rig& r) { loadXiffRecords(r, "\"DateTimeOriginal\",\"2005:03:07 14:05:09\"\r\n"); },
         QStringList{"IFD0:Software", "IFD0:ExifOffset", "ExifIFD:*"} + kNewIfd0,
         expectAll({expect("ExifIFD:DateTimeOriginal", "2005:03:07 14:05:09"), expect("ExifIFD:ExifImageWidth", "48"),
                    expect("ExifIFD:ExifVersion", "0232")})},
        {"jpeg-bare edit IPTC caption",
         jpegBare,
         [](Rig& r) { editIptc(r, "Caption", "Först"); },
         {"IPTC:Caption-Abstract", "IPTC:ApplicationRecordVersion", "IPTC:CodedCharacterSet"},
         expect("IPTC:Caption-Abstract", "Först")},
        {"jpeg-bare keywords",
         jpegBare,
         [](Rig& r) {
             // The file has no IPTC, so ApplicationRecordVersion may appear with the new block.
             // The keywords are plain ASCII and no character set declaration is allowed, unlike in
             // the caption case above with "Först". exiftool prints the two entries as "a, b".
             replaceKeywords(r, {"a", "b"});
         },
         {"IPTC:Keywords", "IPTC:ApplicationRecordVersion"},
         expect("IPTC:Keywords", "a, b")},

        {"jpeg-exiftool edit EXIF",
         jpegExiftool,
         [](Rig& r) { editExif(r, "Artist", "Bea"); },
         {"IFD0:Artist", "IFD0:Software"},
         expect("IFD0:Artist", "Bea")},
        {"jpeg-exiftool add EXIF",
         jpegExiftool,
         [](Rig& r) { addExif(r, "Copyright", "(c) Zed"); },
         {"IFD0:Copyright", "IFD0:Software"},
         expect("IFD0:Copyright", "(c) Zed")},
        {"jpeg-exiftool delete EXIF",
         jpegExiftool,
         [](Rig& r) {
             // Deletion works on the selected row and no dialog handler is queued for it.
             r.rig.selectExif("Model");
             r.rig.panel.cmdEXIFBar_Click(2);
         },
         {"IFD0:Model", "IFD0:Software"},
         absent("IFD0:Model")},
        {"jpeg-exiftool clear EXIF", jpegExiftool, [](Rig& r) { clearAll(r, 0); }, kAllExif, absent("IFD0:Make")},
        {"jpeg-exiftool edit caption", jpegExiftool, [](Rig& r) { editIptc(r, "Caption", "New caption"); },
         QStringList{"IPTC:Caption-Abstract", "XMP-dc:Description"} + kDigest,
         expectAll({expect("IPTC:Caption-Abstract", "New caption"), expect("XMP-dc:Description", "New caption")})},
        {"jpeg-exiftool delete city", jpegExiftool,
         [](Rig& r) {
             // Removing the IPTC field must also remove its XMP counterpart, or other programs
             // would still show the old city.
             r.rig.selectIptc("City");
             r.rig.panel.cmdIPTCBar_Click(3);
         },
         QStringList{"IPTC:City", "XMP-photoshop:City"} + kDigest,
         expectAll({absent("IPTC:City"), absent("XMP-photoshop:City")})},
        {"jpeg-exiftool edit author", jpegExiftool, [](Rig& r) { editIptc(r, "By (Author)", "Cy"); },
         QStringList{"IPTC:By-line", "XMP-dc:Creator"} + kDigest,
         expectAll({expect("IPTC:By-line", "Cy"), expect("XMP-dc:Creator", "Cy")})},
        {"jpeg-exiftool edit date created", jpegExiftool,
         [](Rig& r) { editDate(r, true, "Date Created", QDate(2011, 12, 24)); },
         QStringList{"IPTC:DateCreated", "XMP-photoshop:DateCreated"} + kDigest,
         expectAll({expect("IPTC:DateCreated", "2011:12:24"), expect("IPTC:TimeCreated", "14:05:09+02:00"),
                    expect("XMP-photoshop:DateCreated", "2011:12:24 14:05:09+02:00")})},
        {"jpeg-exiftool keywords", jpegExiftool,
         [](Rig& r) {
             // "one" stays, "two" goes and "three" is new; IPTC and XMP must end up with the same
             // list.
             replaceKeywords(r, {"one", "three"});
         },
         QStringList{"IPTC:Keywords", "XMP-dc:Subject"} + kDigest,
         expectAll({expect("IPTC:Keywords", "one, three"), expect("XMP-dc:Subject", "one, three")})},
        {"jpeg-exiftool categories", jpegExiftool, [](Rig& r) { replaceCategories(r, {"cat"}, "2"); },
         QStringList{"IPTC:SupplementalCategories", "IPTC:Urgency", "XMP-photoshop:SupplementalCategories",
                     "XMP-photoshop:Urgency"}
             + kDigest,
         expectAll({expect("IPTC:SupplementalCategories", "cat"), expect("XMP-photoshop:SupplementalCategories", "cat"),
                    expect("IPTC:Urgency", "2")})},
        {"jpeg-exiftool clear IPTC", jpegExiftool, [](Rig& r) { clearAll(r, 1); }, kAllIptc, absent("IPTC:City")},
        {"jpeg-exiftool load ffo", jpegExiftool, loadFfo, kAllIptc,
         expectAll({expect("IPTC:Caption-Abstract", "From the ffo"), expect("XMP-dc:Description", "From the ffo"),
                    expect("XMP-photoshop:City", "Oslo")})},
        {"jpeg-exiftool load xiff",
         jpegExiftool,
         loadXiff,
         {"IFD0:Artist", "IFD0:Copyright", "IFD0:Software"},
         expect("IFD0:Copyright", "(c) side")},

        // Latin-1 text stays readable; an edit outside Latin-1 converts the whole block to declared UTF-8.
        {"jpeg-latin1 edit city", jpegLatin1, [](Rig& r) { editIptc(r, "City", "Malmö"); },
         QStringList{"IPTC:City", "XMP-photoshop:City"} + kDigest,
         expectAll({expect("IPTC:City", "Malmö"), expect("XMP-photoshop:City", "Malmö"),
                    expect("IPTC:TimeCreated", "14:05:09"), absent("IPTC:CodedCharacterSet")})},
        {"jpeg-latin1 edit beyond Latin-1", jpegLatin1, [](Rig& r) { editIptc(r, "Caption", "Łódź"); },
         QStringList{"IPTC:Caption-Abstract", "IPTC:CodedCharacterSet", "XMP-dc:Description"} + kDigest,
         expectAll({expect("IPTC:Caption-Abstract", "Łódź"),
                    expect("IPTC:CodedCharacterSet", ".%G")})},  // exiftool shows ESC as "."
        {"jpeg-latin1 keywords", jpegLatin1, [](Rig& r) { replaceKeywords(r, {"två"}); },
         QStringList{"IPTC:Keywords", "XMP-dc:Subject"} + kDigest,
         expectAll({expect("IPTC:Keywords", "två"), expect("XMP-dc:Subject", "två")})},
        {"jpeg-latin1 edit EXIF",
         jpegLatin1,
         [](Rig& r) { editExif(r, "Artist", "Bea"); },
         {"IFD0:Artist", "IFD0:Software"},
         expect("IFD0:Artist", "Bea")},
        {"jpeg-latin1 image notes",
         jpegLatin1,
         [](Rig& r) { editIptc(r, "Image Notes", "note"); },
         {"XMP-vtiptc:ImageNotes"},
         expect("XMP-vtiptc:ImageNotes", "note")},

        {"jpeg-two-iptc edit caption",
         jpegTwoIptcBlocks,
         [](Rig& r) { editIptc(r, "Caption", "New caption"); },
         {"IPTC:Caption-Abstract"},
         expectAll({expect("IPTC:Caption-Abstract", "New caption"), expect("IPTC2:By-line", "Second author")})},
        {"jpeg-two-iptc keywords",
         jpegTwoIptcBlocks,
         [](Rig& r) { replaceKeywords(r, {"k"}); },
         {"IPTC:Keywords"},
         expect("IPTC:Keywords", "k")},

        {"jpeg-utf8 edit caption",
         jpegUtf8,
         [](Rig& r) { editIptc(r, "Caption", "Ærø"); },
         {"IPTC:Caption-Abstract"},
         expect("IPTC:Caption-Abstract", "Ærø")},
        {"jpeg-utf8 delete EXIF",
         jpegUtf8,
         [](Rig& r) {
             // This is an EXIF command on a file with declared UTF-8 IPTC. No IPTC tag is allowed
             // to change, so the text and its declaration must both survive the rewrite.
             r.rig.selectExif("Model");
             r.rig.panel.cmdEXIFBar_Click(2);
         },
         {"IFD0:Model", "IFD0:Software"},
         absent("IFD0:Model")},

        {"png edit EXIF",
         pngExiftool,
         [](Rig& r) { editExif(r, "Artist", "Bea"); },
         {"IFD0:Artist", "IFD0:Software"},
         expect("IFD0:Artist", "Bea")},
        {"png edit caption",
         pngExiftool,
         [](Rig& r) { editIptc(r, "Caption", "New caption"); },
         {"IPTC:Caption-Abstract", "IPTC:ApplicationRecordVersion", "XMP-dc:Description"},
         expectAll({expect("IPTC:Caption-Abstract", "New caption"), expect("XMP-dc:Description", "New caption")})},
        {"png clear EXIF", pngExiftool, [](Rig& r) { clearAll(r, 0); }, kAllExif, absent("IFD0:Artist")},

        {"psd edit EXIF",
         psdWithXmp,
         [](Rig& r) { editExif(r, "Artist", "Bea"); },
         {"IFD0:Artist", "IFD0:Software"},
         expect("IFD0:Artist", "Bea")},
        {"psd load xiff",
         psdWithXmp,
         loadXiff,
         {"IFD0:Artist", "IFD0:Copyright", "IFD0:Software"},
         expectAll({expect("IFD0:Copyright", "(c) side"), expect("IFD0:PhotometricInterpretation", "2")})},
        {"psd edit caption", psdWithXmp, [](Rig& r) { editIptc(r, "Caption", "New caption"); },
         QStringList{"IPTC:Caption-Abstract", "XMP-dc:Description"} + kDigest,
         expectAll({expect("IPTC:Caption-Abstract", "New caption"), expect("XMP-dc:Description", "New caption")})},
        {"psd keywords", psdWithXmp, [](Rig& r) { replaceKeywords(r, {"k"}); },
         QStringList{"IPTC:Keywords", "XMP-dc:Subject"} + kDigest, expect("XMP-dc:Subject", "k")},
        {"psd clear IPTC", psdWithXmp, [](Rig& r) { clearAll(r, 1); }, kAllIptc, absent("IPTC:City")},

        {"tiff edit EXIF",
         tiffMultipage,
         [](Rig& r) { editExif(r, "Artist", "Bea"); },
         {"IFD0:Artist", "IFD0:Software"},
         expect("IFD0:Artist", "Bea")},
        {"tiff add EXIF",
         tiffMultipage,
         [](Rig& r) { addExif(r, "Copyright", "(c) Zed"); },
         {"IFD0:Copyright", "IFD0:Software"},
         expect("IFD0:Copyright", "(c) Zed")},
        {"tiff edit DateTimeOriginal",
         tiffMultipage,
         [](Rig& r) { editDate(r, false, "DateTimeOriginal", QDate(2006, 4, 5)); },
         {"ExifIFD:DateTimeOriginal", "IFD0:Software"},
         expect("ExifIFD:DateTimeOriginal", "2006:04:05 14:05:09")},
        {"tiff clear EXIF", tiffMultipage, [](Rig& r) { clearAll(r, 0); }, kTiffExif, absent("IFD0:Make")},
        {"tiff edit caption",
         tiffMultipage,
         [](Rig& r) { editIptc(r, "Caption", "New caption"); },
         {"IPTC:Caption-Abstract", "XMP-dc:Description"},
         expectAll({expect("IPTC:Caption-Abstract", "New caption"), expect("XMP-dc:Description", "New caption")})},
        {"tiff categories",
         tiffMultipage,
         [](Rig& r) { replaceCategories(r, {"cat"}, "None"); },
         {"IPTC:SupplementalCategories", "XMP-photoshop:SupplementalCategories"},
         expect("IPTC:SupplementalCategories", "cat")},
        {"tiff load ffo", tiffMultipage, loadFfo, kAllIptc, expect("IPTC:City", "Oslo")},
    };
    return all;
}

class ForeignFiles : public ::testing::TestWithParam<size_t> {};

// Each case builds its file, records exiftool's view and the image data, runs one command through
// the panel and compares again. Both recordings have to be made before the command, because it
// writes to that same file.
TEST_P(ForeignFiles, CommandChangesOnlyWhatTheUserEdited)
{
    const Case& c = cases()[GetParam()];
    SCOPED_TRACE(c.name);
    ScriptedInteraction seam;
    const QString dir = testenv::freshDir(QString("foreign%1").arg(GetParam()));
    const QString path = c.make(dir);
    // Makers note their failures without stopping, so this is where a broken sample ends the test
    // instead of giving misleading differences later.
    ASSERT_FALSE(HasFailure());
    const TagView before = view(path);
    const QByteArray pixels = fixture::imageData(path);
    ASSERT_FALSE(pixels.isEmpty());

    PanelRig rig;
    rig.show(path);
    Rig run{rig, seam, dir};
    c.command(run);
    // A handler left over means that an expected dialog never opened and the command did not do
    // its work.
    EXPECT_TRUE(seam.modalHandlers.empty());
    // Confirmations and notices are allowed; a message with the critical flag means that the
    // command reported an error.
    for (const auto& m : seam.messages) {
        EXPECT_EQ(m.style & vbmsg::vbCritical, 0) << m.prompt.toStdString();
    }

    const TagView after = view(path);
    // Keys from both views are needed: a tag that was lost exists only in before, and one that was
    // added only in after. Each then compares against an empty string and fails unless the case
    // allows it.
    QStringList keys = before.tags.keys() + after.tags.keys();
    keys.removeDuplicates();
    for (const QString& k : keys)
        if (!allowed(k, c.allow)) {
            EXPECT_EQ(value(after, k), value(before, k)) << k.toStdString();
        }
    // Warnings are compared by text. Those the sample had from the start may stay or disappear,
    // but a new one points to damage done by the rewrite.
    for (const QString& w : after.warnings) {
        EXPECT_TRUE(before.warnings.contains(w)) << "new warning: " << w.toStdString();
    }
    c.check(before, after);
    EXPECT_EQ(fixture::imageData(path), pixels);
    // Only tiffMultipage makes a .tif, so the page count applies to it alone and catches a rewrite
    // that keeps just the first page.
    if (path.endsWith(".tif")) {
        EXPECT_EQ(fixture::tiffPageCount(path), 3);
    }
}

// The end of Range is exclusive and taken from the table, so a new row becomes a test without any
// change here.
INSTANTIATE_TEST_SUITE_P(Table, ForeignFiles, ::testing::Range<size_t>(0, cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& i) {
                             // Test names may hold only letters, digits and underscores, so
                             // "jpeg-bare add EXIF" becomes "jpeg_bare_add_EXIF". Row names must
                             // stay distinct after this replacement, because GoogleTest rejects
                             // duplicates.
                             QString n = QString::fromLatin1(cases()[i.param].name);
                             n.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
                             return n.toStdString();
                         });

}
