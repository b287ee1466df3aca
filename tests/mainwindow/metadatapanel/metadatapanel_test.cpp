// The panel's commands on real files that exiftool wrote and reads back: only the tag asked for changes,
// the image data and the pages stay, and every write goes to the shown file.
#include "controls/datepicker/ucDateTimePicker.h"
#include "core/ErrorTrap.h"
#include "metadata/dialogs/frmExifEditAttribute.h"
#include "metadata/dialogs/frmExifNewAttribute.h"
#include "metadata/dialogs/frmIPTCCategory.h"
#include "metadata/dialogs/frmIPTCKeywords.h"
#include "tests/mainwindow/metadatapanel/metadatapanel_fixture.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

using namespace panelfixture;

namespace {
// Wraps answerDialog with onScreen false, so a test fills the dialog through its members and click
// handlers without putting it on the screen. The modal result handed back to the panel is whatever
// the fill left in d.result(), which is why each fill here ends with the dialog's OK or Cancel
// handler.
template <class D> std::function<int(QDialog&)> answer(std::function<void(D&)> fill)
{
    return answerDialog<D>(std::move(fill), false);
}

// The whole file, metadata included. Equal bytes before and after mean that a command left the
// file untouched, which is stricter than fixture::imageData, where the metadata may differ.
QByteArray bytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// exiftool's JSON holds an array for a list tag with several entries but a plain value for a
// single one, so both shapes are brought to a list here: one category "cat" gives {"cat"}, and a
// missing tag gives an empty list. Going through QVariant also turns entries that arrive as
// numbers into text.
QStringList strings(const QJsonValue& v)
{
    QStringList out;
    if (v.isArray())
        for (const QJsonValue& e : v.toArray())
            out << e.toVariant().toString();
    else if (!v.isUndefined())
        out << v.toVariant().toString();
    return out;
}
}

// The parameter is the file extension. It picks how makePhoto builds the file and which
// format-specific checks run: no new tag for png, a page count for tif.
class PanelCommands : public ::testing::TestWithParam<const char*> {};

// Runs five edits in a row on one file and looks at it with exiftool before the first and after
// the last, so the closing comparison covers the effects of all of them together.
TEST_P(PanelCommands, EachCommandChangesOnlyItsTag)
{
    // Scripted answers are queued on this object before the click that needs them, because the
    // dialog or question opens and is answered inside that call.
    ScriptedInteraction seam;
    const QString ext = QString::fromLatin1(GetParam());
    const QString path = makePhoto(testenv::freshDir("cmd" + ext), ext);
    PanelRig rig;
    rig.show(path);
    // Stops here if the list was not filled: exifRow returns null for a missing tag, and the lines
    // below dereference its result.
    ASSERT_TRUE(rig.exifRow("Artist"));
    // The file holds 2005:03:07 14:05:09. The row shows it as month/day/year without leading zeros
    // and on a 12-hour clock, so 14 becomes 2 PM.
    EXPECT_EQ(rig.exifRow("DateTimeOriginal")->SubItem(1), "3/7/2005 2:05:09 PM");
    EXPECT_EQ(rig.exifRow("DateTimeOriginal")->Text(), "Date/Time Original");
    EXPECT_EQ(rig.exifRow("FNumber")->SubItem(1), "f/2.8");
    // The IPTC list has a fixed set of rows whether or not the photo has a value for them;
    // makePhoto fills just three. The EXIF list differs, as its rows come and go with the tags.
    EXPECT_EQ(rig.lvIPTC.Count(), 52);
    // A repeated IPTC tag shares one row, with its values joined by commas in file order.
    EXPECT_EQ(rig.iptcRow("Keywords")->SubItem(1), "one,two");

    // Both snapshots must be taken before the first command, as each command below writes to this
    // same file.
    const QJsonObject before = tagsOf(path);
    const QByteArray data = fixture::imageData(path);
    // Two empty results would compare equal at the end and prove nothing about the image.
    ASSERT_FALSE(data.isEmpty());

    // EXIF: edit Artist, add Copyright, delete Model.
    rig.selectExif("Artist");
    // The edit dialog opens with the row's present value, so "Ann" has to be there before it is
    // replaced.
    seam.modalHandlers.push_back(answer<frmExifEditAttribute>([](frmExifEditAttribute& d) {
        EXPECT_EQ(d.txtValue->text(), "Ann");
        d.txtValue->setText("Bea");
        d.cmdOK_Click();
    }));
    // The index picks the command of the bar. For EXIF, 0 edits the selected row, 1 adds a tag, 2
    // deletes the selected row, 3 clears all, 4 loads a side file and 5 saves one. The IPTC bar
    // uses a different order.
    rig.panel.cmdEXIFBar_Click(0);
    EXPECT_EQ(rig.exifRow("Artist")->SubItem(1), "Bea");

    if (ext != "png") {  // new tags are offered for JPEG and TIFF files only
        seam.modalHandlers.push_back(answer<frmExifNewAttribute>([](frmExifNewAttribute& d) {
            EXPECT_EQ(d.cmbAttribute->findText("Artist"), -1);  // already listed
            d.cmbAttribute->setCurrentIndex(d.cmbAttribute->findText("Copyright"));
            // The index was set from code, so the combo box's click handler is called explicitly
            // to play the user's choice.
            d.cmbAttribute_Click();
            // Choosing an attribute is not enough: OK stays disabled until there is a value as
            // well.
            EXPECT_FALSE(d.cmdOK->isEnabled());
            d.txtValue->setText("(c) Zed");
            EXPECT_TRUE(d.cmdOK->isEnabled());
            d.cmdOK_Click();
        }));
        rig.panel.cmdEXIFBar_Click(1);
        // The new row must exist before its text is read through the pointer.
        ASSERT_TRUE(rig.exifRow("Copyright"));
        EXPECT_EQ(rig.exifRow("Copyright")->Text(), "Copyright");
    }
    rig.selectExif("Model");
    rig.panel.cmdEXIFBar_Click(2);
    // A deleted EXIF tag loses its row, whereas a deleted IPTC value leaves an empty row behind,
    // as checked for City below.
    EXPECT_FALSE(rig.exifRow("Model"));

    // IPTC: edit the caption, delete the city.
    rig.selectIptc("Caption");
    seam.modalHandlers.push_back(answer<frmExifEditAttribute>([](frmExifEditAttribute& d) {
        d.txtValue->setText("New caption");
        d.cmdOK_Click();
    }));
    // On the IPTC bar, 0 edits the selected row, 1 loads a side file, 2 saves one, 3 deletes the
    // selected value and 4 clears all.
    rig.panel.cmdIPTCBar_Click(0);
    EXPECT_EQ(rig.iptcRow("Caption")->SubItem(1), "New caption");
    rig.selectIptc("City");
    rig.panel.cmdIPTCBar_Click(3);
    EXPECT_EQ(rig.iptcRow("City")->SubItem(1), "");
    // None of these commands may ask or report anything, deletion of a single tag included. The
    // prompts are printed on failure to show which box came up.
    EXPECT_TRUE(seam.messages.empty()) << seam.messagePrompts().join(" | ").toStdString();

    const QJsonObject after = tagsOf(path);
    EXPECT_EQ(after["IFD0:Artist"].toString(), "Bea");
    // Nobody edited this tag: a write through the panel puts its own Software value into the file.
    EXPECT_EQ(after["IFD0:Software"].toString(), "Velmora Tessivo");
    EXPECT_FALSE(after.contains("IFD0:Model"));
    if (ext != "png") {
        EXPECT_EQ(after["IFD0:Copyright"].toString(), "(c) Zed");
    }
    EXPECT_EQ(after["IPTC:Caption-Abstract"].toString(), "New caption");
    EXPECT_FALSE(after.contains("IPTC:City"));
    EXPECT_EQ(after["ExifIFD:MakerNoteUnknownText"].toString(), "hello maker");
    // Tags allowed to differ. Beside those edited above, a write itself touches the Software
    // stamp, IPTC's character set and record version, and PNG's modification dates. A tag that a
    // new command is meant to alter has to be added here.
    const QStringList changed = {"IFD0:Artist",
                                 "IFD0:Software",
                                 "IFD0:Model",
                                 "IFD0:Copyright",
                                 "IPTC:Caption-Abstract",
                                 "IPTC:City",
                                 "IPTC:CodedCharacterSet",
                                 "IPTC:ApplicationRecordVersion",
                                 "PNG:ModifyDate",
                                 "PNG:Datemodify"};
    for (const QString& k : before.keys()) {
        if (!changed.contains(k)) {
            // A tag that vanished yields an undefined value, which differs from the old one, so
            // losing a tag fails here just as altering it does.
            EXPECT_EQ(after.value(k), before.value(k)) << k.toStdString();
        }
    }
    // Metadata has to be rewritten around the existing image data, without encoding the picture
    // again.
    EXPECT_EQ(fixture::imageData(path), data);
    if (ext == "tif") {
        EXPECT_EQ(fixture::tiffPageCount(path), 3);
    }
}

// Covers the dialogs for tags with several values first, then a full cycle of export, clear and
// import. The side files therefore carry the values these dialogs wrote, not just those from
// makePhoto.
TEST_P(PanelCommands, ListAndFileCommandsKeepTheImage)
{
    ScriptedInteraction seam;
    const QString ext = QString::fromLatin1(GetParam());
    const QString dir = testenv::freshDir("files" + ext);
    const QString path = makePhoto(dir, ext);
    PanelRig rig;
    rig.show(path);
    const QByteArray data = fixture::imageData(path);

    rig.selectIptc("Keywords");
    seam.modalHandlers.push_back(answer<frmIPTCKeywords>([](frmIPTCKeywords& d) {
        // "one" is already in the list. The repeat must be kept and go to the end, which gives
        // one, two, one in the file.
        d.txtKeywordAdd->setText("one");
        d.cmdAddKeyword_Click();
        d.cmdOK_Click();
    }));
    rig.panel.cmdIPTCBar_Click(0);
    rig.selectIptc("Supplemental Categories");
    // This dialog edits two tags at once, the supplemental categories and the urgency.
    seam.modalHandlers.push_back(answer<frmIPTCCategory>([](frmIPTCCategory& d) {
        d.txtSupCatAdd->setText("cat");
        d.cmdAddSupCat_Click();
        d.cboUrgency->setCurrentIndex(d.cboUrgency->findText("2"));
        d.cmdOK_Click();
    }));
    rig.panel.cmdIPTCBar_Click(0);
    QJsonObject t = tagsOf(path);
    EXPECT_EQ(strings(t["IPTC:Keywords"]), (QStringList{"one", "two", "one"}));
    EXPECT_EQ(strings(t["IPTC:SupplementalCategories"]), QStringList{"cat"});
    EXPECT_EQ(t["ExifIFD:MakerNoteUnknownText"].toString(), "hello maker");

    // Export both side files, empty the image's IPTC and EXIF, and bring them back.
    seam.fileAnswers.push_back({dir + "/tags.xiff", 1});
    rig.panel.cmdEXIFBar_Click(5);
    seam.fileAnswers.push_back({dir + "/info.ffo", 1});
    rig.panel.cmdIPTCBar_Click(2);
    // The panel reads the current tab through a pointer to this field, so the test sets it
    // directly: 1 stands for IPTC and 0 for EXIF.
    rig.tab = 1;
    // Clearing asks first, so the Yes must be waiting before the click.
    seam.messageAnswers.push_back(vbmsg::vbYes);
    rig.panel.cmdIPTCBar_Click(4);
    rig.tab = 0;
    seam.messageAnswers.push_back(vbmsg::vbYes);
    rig.panel.cmdEXIFBar_Click(3);
    t = tagsOf(path);
    EXPECT_FALSE(t.contains("IFD0:Artist"));
    EXPECT_FALSE(t.contains("IPTC:Keywords"));
    EXPECT_EQ(fixture::imageData(path), data);

    seam.fileAnswers.push_back({dir + "/tags.xiff", 1});
    rig.panel.cmdEXIFBar_Click(4);  // the list is empty: no question
    rig.tab = 1;
    seam.fileAnswers.push_back({dir + "/info.ffo", 1});
    rig.panel.cmdIPTCBar_Click(1);  // the image has no IPTC now: no question
    t = tagsOf(path);
    EXPECT_EQ(t["IFD0:Artist"].toString(), "Ann");
    EXPECT_EQ(t["IFD0:Make"].toString(), "Foo");
    EXPECT_EQ(t["IPTC:Caption-Abstract"].toString(), "Old caption");
    // The order and the repeated "one" have to survive the trip through the side file.
    EXPECT_EQ(strings(t["IPTC:Keywords"]), (QStringList{"one", "two", "one"}));
    EXPECT_EQ(rig.iptcRow("Supplemental Categories")->SubItem(1), "cat");
    EXPECT_EQ(rig.exifRow("Artist")->SubItem(1), "Ann");
    // The two questions are those of the two clear commands. Both imports found nothing to
    // overwrite and asked nothing.
    EXPECT_TRUE(seam.messages.size() == 2u) << seam.messagePrompts().join(" | ").toStdString();
    EXPECT_EQ(fixture::imageData(path), data);
    if (ext == "tif") {
        EXPECT_EQ(fixture::tiffPageCount(path), 3);
    }
}

// Each TEST_P above runs once per extension, six runs in all.
INSTANTIATE_TEST_SUITE_P(Files, PanelCommands, ::testing::Values("jpg", "png", "tif"));

// Writes must follow the file that the host reports as shown, not the path left in the list's Tag.
// The two are made to disagree here.
TEST(PanelWriteTarget, DeleteAfterACaptureWritesToTheShownFileOnly)
{
    ScriptedInteraction seam;
    const QString dir = testenv::freshDir("target");
    const QString earlier = makePhoto(dir, "jpg");
    const QString shown = dir + "/shown.jpg";
    // Both files start with the same bytes and hold the Artist tag, so a delete that went to the
    // wrong one would succeed there and show up in its bytes.
    QFile::copy(earlier, shown);
    PanelRig rig;
    rig.show(shown);
    rig.lvExif.Tag = earlier;  // what a capture leaves behind: the list still names an earlier file
    const QByteArray earlierBytes = bytes(earlier);
    rig.selectExif("Artist");
    rig.panel.cmdEXIFBar_Click(2);
    EXPECT_EQ(bytes(earlier), earlierBytes);
    EXPECT_FALSE(tagsOf(shown).contains("IFD0:Artist"));
    // A neighbouring tag is still there, so the delete took out Artist and not the whole EXIF
    // block.
    EXPECT_EQ(tagsOf(shown)["IFD0:Make"].toString(), "Foo");
}

// Exports from a JPEG and imports into a TIFF that has its own Artist, Make, size and compression,
// so that tags to be overwritten and tags to be kept are both present in the target.
TEST(PanelSideFiles, XiffRoundTripTakesOnlyEditableTags)
{
    ScriptedInteraction seam;
    const QString dir = testenv::freshDir("xiff");
    const QString source = makePhoto(dir, "jpg");
    PanelRig rig;
    rig.show(source);
    // Given without an extension; the export adds ".xiff", as the read below shows.
    const QString side = dir + "/tags";
    seam.fileAnswers.push_back({side, 1});
    rig.panel.cmdEXIFBar_Click(5);
    ASSERT_EQ(seam.fileRequests.back().title, "Save EXIF Information to file");
    const QByteArray written = bytes(side + ".xiff");
    // One tag per line: the name and the value in quotes, a comma between them, and CRLF at the
    // end.
    EXPECT_TRUE(written.contains("\"Artist\",\"Ann\"\r\n"));
    // Dates are exported in EXIF's own form, not in the form the list shows, which would be
    // 3/7/2005 2:05:09 PM.
    EXPECT_TRUE(written.contains("\"DateTimeOriginal\",\"2005:03:07 14:05:09\"\r\n"));
    // A layout tag in the side file: the target's own must stay.
    QFile f(side + ".xiff");
    ASSERT_TRUE(f.open(QIODevice::Append));
    // Both values differ from the target's own width of 40 and its LZW compression, so taking
    // either of them over would be noticed below.
    f.write("\"ImageWidth\",\"7\"\r\n\"Compression\",\"1\"\r\n");
    f.close();

    const QString target = fixture::makeMultipageTiff(testenv::freshDir("xifftarget"), 3);
    fixture::exiftoolWrite(target, {"-EXIF:Artist=Other", "-EXIF:Make=Bar"});
    rig.show(target);
    const QByteArray data = fixture::imageData(target);
    // The target already has EXIF rows, so loading asks before the file dialog opens. With an
    // empty list the question is left out.
    seam.messageAnswers.push_back(vbmsg::vbYes);
    seam.fileAnswers.push_back({side + ".xiff", 1});
    rig.panel.cmdEXIFBar_Click(4);
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].prompt,
              "Loading a .xiff will only overwrite user editable EXIF attributes!\nDo you want to continue?");
    const QJsonObject t = tagsOf(target);
    EXPECT_EQ(t["IFD0:Artist"].toString(), "Ann");
    // "Bar" gives way to the source's "Foo", because Make is one of the editable tags.
    EXPECT_EQ(t["IFD0:Make"].toString(), "Foo");
    EXPECT_EQ(t["ExifIFD:DateTimeOriginal"].toString(), "2005:03:07 14:05:09");
    EXPECT_EQ(t["IFD0:Software"].toString(), "Velmora Tessivo");
    // Still 40, not the 7 from the side file.
    EXPECT_EQ(t["IFD0:ImageWidth"].toInt(), 40);
    EXPECT_EQ(t["IFD0:Compression"].toString(), "LZW");
    EXPECT_EQ(fixture::imageData(target), data);
    EXPECT_EQ(fixture::tiffPageCount(target), 3);
    EXPECT_EQ(rig.exifRow("Artist")->SubItem(1), "Ann");  // the list was read again
}

// Loads two side files into a photo with its own caption: first one without IPTC data, which must
// change nothing, then a real export, which replaces the IPTC block as a whole.
TEST(PanelSideFiles, FfoRoundTripAndAFileWithoutIptc)
{
    ScriptedInteraction seam;
    const QString dir = testenv::freshDir("ffo");
    const QString source = makePhoto(dir, "jpg");
    PanelRig rig;
    rig.show(source);
    // The extension is in capitals on purpose: it counts as present, and the file gets exactly
    // this name.
    seam.fileAnswers.push_back({dir + "/info.FFO", 1});
    rig.selectIptc("Caption");
    rig.panel.cmdIPTCBar_Click(2);
    EXPECT_TRUE(QFile::exists(dir + "/info.FFO"));

    const QString target = dir + "/target.jpg";
    fixture::makeImage(target);
    // "Mine" is there to be replaced, while the EXIF Artist must outlast an IPTC import.
    fixture::exiftoolWrite(target, {"-IPTC:Caption-Abstract=Mine", "-EXIF:Artist=Keep"});
    rig.show(target);
    const QByteArray data = fixture::imageData(target);

    // A file without IPTC data: nothing changes, and the user is told.
    QFile empty(dir + "/empty.ffo");
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write("no iptc here");
    empty.close();
    // Taken after the photo was shown and before the import, so any write by the rejected import
    // would be seen.
    const QByteArray targetBytes = bytes(target);
    seam.messageAnswers.push_back(vbmsg::vbYes);
    seam.fileAnswers.push_back({dir + "/empty.ffo", 1});
    rig.panel.cmdIPTCBar_Click(1);
    EXPECT_EQ(bytes(target), targetBytes);
    EXPECT_EQ(rig.iptcRow("Caption")->SubItem(1), "Mine");
    // The first message is the question whether to go on, the second the notice that nothing was
    // changed.
    ASSERT_EQ(seam.messages.size(), 2u);
    EXPECT_EQ(seam.messages[1].prompt, "The selected file holds no IPTC information; nothing was changed.");

    seam.messageAnswers.push_back(vbmsg::vbYes);
    seam.fileAnswers.push_back({dir + "/info.FFO", 1});
    rig.panel.cmdIPTCBar_Click(1);
    // The question is the last message, so an import that worked adds no message of its own.
    EXPECT_EQ(seam.messages.back().prompt,
              "Loading a .ffo file will replace all IPTC metadata of the current image.\nDo you want to continue?");
    const QJsonObject t = tagsOf(target);
    EXPECT_EQ(t["IPTC:Caption-Abstract"].toString(), "Old caption");
    // The target had no City before. It comes from the side file, along with the old caption.
    EXPECT_EQ(t["IPTC:City"].toString(), "Town");
    EXPECT_EQ(t["IFD0:Artist"].toString(), "Keep");
    EXPECT_EQ(rig.iptcRow("Caption")->SubItem(1), "Old caption");
    EXPECT_EQ(fixture::imageData(target), data);
}

// Repeated entries are kept as they are in both lists; neither dialog removes duplicates.
TEST(PanelIptcLists, KeywordsAndCategoriesRoundTripWithRepeats)
{
    ScriptedInteraction seam;
    const QString path = makePhoto(testenv::freshDir("kw"), "jpg");
    PanelRig rig;
    rig.show(path);
    const QByteArray data = fixture::imageData(path);

    rig.selectIptc("Keywords");
    seam.modalHandlers.push_back(answer<frmIPTCKeywords>([](frmIPTCKeywords& d) {
        // ASSERT leaves this lambda, not the test, and does so before item(1) is dereferenced on a
        // list that is too short.
        ASSERT_EQ(d.lstKeywords->count(), 2);
        EXPECT_EQ(d.lstKeywords->item(1)->text(), "two");
        d.cmdAddKeyword_Click();  // empty text: nothing
        d.txtKeywordAdd->setText("two");
        d.cmdAddKeyword_Click();
        d.txtKeywordAdd->setText("three");
        d.cmdAddKeyword_Click();
        // Adding empties the text box, ready for the next keyword.
        EXPECT_EQ(d.txtKeywordAdd->text(), "");
        d.cmdOK_Click();
    }));
    rig.panel.cmdIPTCBar_Click(0);
    // The file's one and two come first, then the added two and three in the order they were
    // entered.
    EXPECT_EQ(rig.iptcRow("Keywords")->SubItem(1), "one,two,two,three");
    EXPECT_EQ(strings(tagsOf(path)["IPTC:Keywords"]), (QStringList{"one", "two", "two", "three"}));

    // Cancel after changes leaves the file alone.
    const QByteArray fileBefore = bytes(path);
    // The deletion happens in the dialog's own list and is dropped by Cancel.
    seam.modalHandlers.push_back(answer<frmIPTCKeywords>([](frmIPTCKeywords& d) {
        d.lstKeywords->setCurrentRow(0);
        d.cmdDelKeyword_Click();
        d.cmdCancel_Click();
    }));
    // No new selection is made: the Keywords row must still be selected after the write above.
    rig.panel.cmdIPTCBar_Click(0);
    EXPECT_EQ(bytes(path), fileBefore);

    rig.selectIptc("Supplemental Categories");
    seam.modalHandlers.push_back(answer<frmIPTCCategory>([](frmIPTCCategory& d) {
        EXPECT_EQ(d.lstSupCats->count(), 0);
        EXPECT_EQ(d.cboUrgency->currentText(), "None");
        // "None" and eight urgency values.
        EXPECT_EQ(d.cboUrgency->count(), 9);
        d.txtSupCatAdd->setText("c1");
        d.cmdAddSupCat_Click();
        d.txtSupCatAdd->setText("c1");
        d.cmdAddSupCat_Click();
        d.cboUrgency->setCurrentIndex(d.cboUrgency->findText("5"));
        d.cmdOK_Click();
    }));
    rig.panel.cmdIPTCBar_Click(0);
    EXPECT_EQ(rig.iptcRow("Supplemental Categories")->SubItem(1), "c1,c1");
    const QJsonObject t = tagsOf(path);
    EXPECT_EQ(strings(t["IPTC:SupplementalCategories"]), (QStringList{"c1", "c1"}));
    // exiftool may add a description after the number, as in "5 (normal urgency)", so just the
    // first character is compared.
    EXPECT_EQ(t["IPTC:Urgency"].toVariant().toString().left(1), "5");
    // Opened a second time to check that the stored urgency is preselected, then cancelled.
    seam.modalHandlers.push_back(answer<frmIPTCCategory>([](frmIPTCCategory& d) {
        EXPECT_EQ(d.cboUrgency->currentText(), "5");
        d.cmdCancel_Click();
    }));
    rig.panel.cmdIPTCBar_Click(0);

    // Deleting the keywords empties the list in the file; the row stays with an empty value.
    rig.selectIptc("Keywords");
    rig.panel.cmdIPTCBar_Click(3);
    EXPECT_EQ(rig.iptcRow("Keywords")->SubItem(1), "");
    EXPECT_FALSE(tagsOf(path).contains("IPTC:Keywords"));
    EXPECT_EQ(fixture::imageData(path), data);
}

// Answers No first and Yes second, so the same command is seen both leaving the data alone and
// clearing it.
TEST(PanelClearAll, ClearsEveryTagButNotTheImage)
{
    ScriptedInteraction seam;
    const QString path = makePhoto(testenv::freshDir("clear"), "jpg");
    PanelRig rig;
    rig.show(path);
    const QByteArray data = fixture::imageData(path);
    rig.tab = 1;
    seam.messageAnswers.push_back(vbmsg::vbNo);
    rig.panel.cmdIPTCBar_Click(4);
    EXPECT_EQ(rig.iptcRow("City")->SubItem(1), "Town");
    seam.messageAnswers.push_back(vbmsg::vbYes);
    rig.panel.cmdIPTCBar_Click(4);
    // Clearing empties the values and keeps the 52 rows. The EXIF list, by contrast, ends up with
    // no rows at all.
    EXPECT_EQ(rig.lvIPTC.Count(), 52);
    EXPECT_EQ(rig.iptcRow("City")->SubItem(1), "");
    rig.tab = 0;
    seam.messageAnswers.push_back(vbmsg::vbYes);
    rig.panel.cmdEXIFBar_Click(3);
    EXPECT_EQ(rig.lvExif.Count(), 0);
    EXPECT_EQ(seam.messages.back().prompt,
              "All EXIF metadata available in the current image will be deleted!\nDo you want to continue?");
    const QJsonObject t = tagsOf(path);
    EXPECT_FALSE(t.contains("IFD0:Make"));
    EXPECT_FALSE(t.contains("IPTC:City"));
    EXPECT_EQ(fixture::imageData(path), data);
}

TEST(PanelDates, EditingADateThroughThePicker)
{
    // The texts do not follow the locale: a German one would write 07.03.05 and read it back wrongly.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Puts the default locale back when the test ends, also when an assertion leaves it early. The
    // locale belongs to the whole process, so later tests would otherwise run in German.
    struct Restore {
        QLocale l;
        ~Restore() { QLocale::setDefault(l); }
    } restore{saved};
    ScriptedInteraction seam;
    const QString path = makePhoto(testenv::freshDir("date"), "jpg");
    PanelRig rig;
    rig.show(path);
    rig.selectExif("DateTimeOriginal");
    seam.modalHandlers.push_back(answer<frmExifEditAttribute>([](frmExifEditAttribute& d) {
        // Date tags are edited with the date picker instead of the text box.
        EXPECT_TRUE(d.pickerInUse());
        EXPECT_EQ(d.ucDateTime->DateSelected().date(), QDate(2005, 3, 7));
        // The picker is given midnight, yet 14:05:09 must remain: just the date is taken from it,
        // and the time comes from the old value.
        d.ucDateTime->setDateSelected(QDateTime(QDate(2011, 12, 24), QTime(0, 0)));
        d.cmdOK_Click();
    }));
    rig.panel.cmdEXIFBar_Click(0);
    EXPECT_EQ(rig.exifRow("DateTimeOriginal")->SubItem(1), "12/24/2011 2:05:09 PM");
    EXPECT_EQ(tagsOf(path)["ExifIFD:DateTimeOriginal"].toString(), "2011:12:24 14:05:09");

    rig.selectIptc("Date Created");
    seam.modalHandlers.push_back(answer<frmExifEditAttribute>([](frmExifEditAttribute& d) {
        EXPECT_TRUE(d.pickerInUse());
        // This row was empty so far, and the picker is used all the same. The IPTC date has no
        // time part, so a leap day checks the date alone.
        d.ucDateTime->setDateSelected(QDateTime(QDate(2020, 2, 29), QTime(0, 0)));
        d.cmdOK_Click();
    }));
    rig.panel.cmdIPTCBar_Click(0);
    EXPECT_EQ(rig.iptcRow("Date Created")->SubItem(1), "2/29/2020");
    EXPECT_EQ(tagsOf(path)["IPTC:DateCreated"].toString(), "2020:02:29");

    // Deleting a date row: an empty date is no date; the error is reported and the row keeps its value.
    QStringList reports;
    // The hook refers to the local list of reports, so it has to be taken out again before that
    // list goes away.
    setGlobalErrorHandlerHook([&](const QString&, int32_t, int32_t, const QString& r) { reports << r; });
    rig.panel.cmdIPTCBar_Click(3);
    setGlobalErrorHandlerHook({});
    EXPECT_EQ(reports, QStringList{"modMetadata.fncUpdateAttribute"});
    EXPECT_EQ(seam.messages.back().prompt, "Error deleting the attribute!");
    EXPECT_EQ(rig.iptcRow("Date Created")->SubItem(1), "2/29/2020");
}

// The image box gets decoded pixels here instead of loading the file itself. Reading and editing
// must still work on the file on disk, keeping its remaining metadata and its compressed image.
TEST(PanelBitmap, APictureHandedOverAsABitmapKeepsItsFilesMetadata)
{
    ScriptedInteraction seam;
    const QString dir = testenv::freshDir("jpe");
    const QString path = dir + "/photo.jpe";
    QFile::rename(makePhoto(dir, "jpg"), path);
    // With -n exiftool takes the value as given, without its usual conversion. Its CreateDate is
    // the tag the panel lists as DateTimeDigitized.
    fixture::exiftoolWrite(path, {"-n", "-EXIF:CreateDate=0000:00:00 00:00:00"});
    const QByteArray data = fixture::imageData(path);
    PanelRig rig;
    // What the preview does with a ".jpe": the picture loader reads it and hands the bitmap over.
    rig.box.ImgBitmapHandle(QImage(path, "JPEG"));
    rig.box.Tag = path;
    rig.host.shown = path;
    rig.panel.clearLists();
    rig.panel.readExifInfo(path);
    rig.panel.readIptcInfo(path);
    ASSERT_TRUE(rig.exifRow("Artist"));
    EXPECT_EQ(rig.exifRow("Artist")->SubItem(1), "Ann");
    EXPECT_EQ(rig.exifRow("DateTimeDigitized")->SubItem(1), "");  // EXIF's "unknown"
    EXPECT_EQ(rig.iptcRow("City")->SubItem(1), "Town");

    rig.selectIptc("Caption");
    seam.modalHandlers.push_back(answer<frmExifEditAttribute>([](frmExifEditAttribute& d) {
        d.txtValue->setText("Jpe caption");
        d.cmdOK_Click();
    }));
    rig.panel.cmdIPTCBar_Click(0);
    const QJsonObject t = tagsOf(path);
    EXPECT_EQ(t["IPTC:Caption-Abstract"].toString(), "Jpe caption");
    EXPECT_EQ(t["IPTC:City"].toString(), "Town");
    EXPECT_EQ(t["IFD0:Artist"].toString(), "Ann");
    EXPECT_EQ(t["ExifIFD:MakerNoteUnknownText"].toString(), "hello maker");
    // The file's own JPEG data is kept; it is not encoded anew from the bitmap.
    EXPECT_EQ(fixture::imageData(path), data);
}

// Covers two failures, a metadata write to a photo that is gone and an export into a folder that
// does not exist. Each must give exactly one message.
TEST(PanelFailures, RefusedWritesAreToldAndChangeNoRow)
{
    ScriptedInteraction seam;
    const QString dir = testenv::freshDir("refused");
    const QString path = makePhoto(dir, "jpg");
    PanelRig rig;
    rig.show(path);
    // Removed after show, so the rows are filled and the edit can get as far as the write.
    QFile::remove(path);  // the file went away under the panel: the write-back is refused
    rig.selectExif("Artist");
    seam.modalHandlers.push_back(answer<frmExifEditAttribute>([](frmExifEditAttribute& d) {
        d.txtValue->setText("Bea");
        d.cmdOK_Click();
    }));
    rig.panel.cmdEXIFBar_Click(0);
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].prompt,
              "You don't seem to have adequate permission to save file in that selected folder!\n\n"
              "Please select a folder with write permission or run this application as administrator.");
    // The row keeps the old value, because the list must not show something that never reached the
    // file.
    EXPECT_EQ(rig.exifRow("Artist")->SubItem(1), "Ann");

    // An export that cannot be written says so.
    seam.fileAnswers.push_back({dir + "/no/such/folder/tags.xiff", 1});
    rig.panel.cmdEXIFBar_Click(5);
    ASSERT_EQ(seam.messages.size(), 2u);
    // Just the start of the text is compared, as what follows the colon is not fixed here.
    EXPECT_TRUE(seam.messages[1].prompt.startsWith("The EXIF file could not be written:"))
        << seam.messages[1].prompt.toStdString();
}
