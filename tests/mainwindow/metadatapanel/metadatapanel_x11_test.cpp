// End to end on a real X server: the main window shows a photo, its caption and a date are edited through
// the dialogs, two keywords are added, and exiftool reads the new values back from the file with its
// image data unchanged. The filled EXIF list is saved as <build>/tests/metadata_exif_list_x11.png.
#include "controls/datepicker/ucDateTimePicker.h"
#include "mainwindow/shell/frmMain.h"
#include "metadata/dialogs/frmExifEditAttribute.h"
#include "metadata/dialogs/frmExifNewAttribute.h"
#include "metadata/dialogs/frmIPTCCategory.h"
#include "metadata/dialogs/frmIPTCKeywords.h"
#include "platform/filesystem/FileSystemObject.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "tests/mainwindow/metadatapanel/metadatapanel_fixture.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace panelfixture;

namespace {
// Draws a photo and then has exiftool tag it. It carries more EXIF than makePhoto's files, so that
// the list fills well for the screenshots, and no keywords, so the keyword dialog starts empty. A
// # after a tag name makes exiftool take the raw number instead of its printed text.
QString writePhoto(const QString& path)
{
    QImage img(800, 600, QImage::Format_RGB32);
    img.fill(QColor(30, 90, 200));
    QPainter p(&img);
    p.setBrush(Qt::yellow);
    p.drawEllipse(QRect(200, 150, 400, 300));
    // Painting has to be finished before the image is saved.
    p.end();
    img.save(path, "JPEG", 90);
    fixture::exiftoolWrite(path,
                           {"-EXIF:Make=Foo", "-EXIF:Model=Cam 1", "-EXIF:Orientation#=1", "-EXIF:XResolution=300",
                            "-EXIF:YResolution=300", "-EXIF:ResolutionUnit#=2", "-EXIF:ExposureTime=0.008",
                            "-EXIF:FNumber=2.8", "-EXIF:ISO=200", "-EXIF:ExposureProgram#=3", "-EXIF:MeteringMode#=5",
                            "-EXIF:Flash#=16", "-EXIF:FocalLength=5.8", "-EXIF:ColorSpace#=1", "-EXIF:WhiteBalance#=0",
                            "-EXIF:DateTimeOriginal=2005:03:07 14:05:09", "-EXIF:Artist=Ann",
                            "-MakerNoteUnknownText=hello maker", "-IPTC:Caption-Abstract=Old caption"});
    return path;
}

// The dialog as the user sees it, before OK: <build>/tests/metadata_<what>_x11.png.
void shot(QWidget& d, const QString& what)
{
    const QString shots = qEnvironmentVariable("VT_BINARY_DIR") + "/tests";
    // Saving a picture does not create missing folders, so the folder is made first.
    QDir().mkpath(shots);
    d.grab().save(shots + "/metadata_" + what + "_x11.png");
}

// Shows the dialog on the screen and lets a user's clicks and keys fill it.
template <class D> std::function<int(QDialog&)> byHand(std::function<void(D&)> fill)
{
    // With onScreen true, answerDialog shows the dialog and waits until it is exposed before the
    // fill runs, so the clicks and keys go to a visible window.
    return answerDialog<D>(std::move(fill), true);
}

// Selects the first row that matches; rows count from 1. The predicate lets EXIF rows be found by
// Tag and IPTC rows by Text. Without a match the test is marked as failed but goes on, with the
// former selection still in place.
void selectRow(ListView& list, const std::function<bool(ListItem*)>& match)
{
    for (int i = 1; i <= list.Count(); ++i)
        if (match(list.Item(i))) {
            list.setSelectedItem(list.Item(i));
            return;
        }
    ADD_FAILURE() << "no such row";
}
}

// Three edits are written one after another, then two dialogs are filled and cancelled, and
// finally the file is checked and shown again. The file checks thus cover all the edits together.
TEST(MetadataPanelX11, EditCaptionDateAndKeywordsOfAShownPhoto)
{
    ScriptedInteraction seam;
    const QString dir = testenv::freshDir("photos");
    const QString path = writePhoto(dir + "/photo.jpg");
    const QByteArray data = fixture::imageData(path);

    // The global file system object is set before the main window is built and a folder is opened
    // in it.
    FileSystem = filesystemobject::create();
    frmMain w;
    w.subSetupBrowseAndPreview();
    w.resize(1200, 860);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.subResize();
    w.ftvBrowse_FolderSelected(dir);
    // The folder list may fill after the call returns, so the test polls for up to five seconds.
    // The fresh folder holds one photo, hence one item.
    QTRY_COMPARE_WITH_TIMEOUT(w.lvFolder->Count(), 1, 5000);
    w.subShowItem(w.lvFolder->Item(1));
    // The box's Tag names the file on show. The metadata commands need it in place, so nothing is
    // edited before it matches.
    QTRY_COMPARE_WITH_TIMEOUT(w.ibMain->Tag, path, 5000);
    ASSERT_GT(w.lvExif->Count(), 10);
    ASSERT_EQ(w.lvIPTC->Count(), 52);

    // The date, through the date picker.
    selectRow(*w.lvExif, [](ListItem* r) { return r->Tag() == "DateTimeOriginal"; });
    seam.modalHandlers.push_back(byHand<frmExifEditAttribute>([](frmExifEditAttribute& d) {
        EXPECT_TRUE(d.ucDateTime->isVisible());
        // Just the date changes. The picker's midnight is ignored and 14:05:09 stays, as the check
        // of the file below shows.
        d.ucDateTime->setDateSelected(QDateTime(QDate(2011, 12, 24), QTime(0, 0)));
        shot(d, "date_dialog");
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    }));
    w.cmdEXIFBar_Click(0);

    // The caption, typed.
    w.tbsMetadata->setSelectedItem(2);
    w.tbsMetadata_Click();
    ASSERT_TRUE(w.lvIPTC->isVisible());
    selectRow(*w.lvIPTC, [](ListItem* r) { return r->Text() == "Caption"; });
    seam.modalHandlers.push_back(byHand<frmExifEditAttribute>([](frmExifEditAttribute& d) {
        // Selecting the old caption first makes the typed text replace it rather than join it.
        d.txtValue->selectAll();
        QTest::keyClicks(d.txtValue, "Harbour at dusk");
        shot(d, "caption_dialog");
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    }));
    w.cmdIPTCBar_Click(0);

    // Two keywords.
    selectRow(*w.lvIPTC, [](ListItem* r) { return r->Text() == "Keywords"; });
    seam.modalHandlers.push_back(byHand<frmIPTCKeywords>([](frmIPTCKeywords& d) {
        // This relies on the text box being emptied after each add; otherwise the second entry
        // would contain the first.
        for (const char* k : {"harbour", "evening"}) {
            QTest::keyClicks(d.txtKeywordAdd, k);
            QTest::mouseClick(d.cmdAddKeyword, Qt::LeftButton);
        }
        EXPECT_EQ(d.lstKeywords->count(), 2);
        shot(d, "keywords_dialog");
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    }));
    w.cmdIPTCBar_Click(0);
    EXPECT_TRUE(seam.messages.empty()) << seam.messagePrompts().join(" | ").toStdString();

    shot(*w.PicMetadata, "iptc_list");

    // The category dialog and the new-attribute dialog, looked at and cancelled.
    selectRow(*w.lvIPTC, [](ListItem* r) { return r->Text() == "Supplemental Categories"; });
    seam.modalHandlers.push_back(byHand<frmIPTCCategory>([](frmIPTCCategory& d) {
        QTest::keyClicks(d.txtSupCatAdd, "Travel");
        QTest::mouseClick(d.cmdAddSupCat, Qt::LeftButton);
        shot(d, "category_dialog");
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    }));
    w.cmdIPTCBar_Click(0);
    w.tbsMetadata->setSelectedItem(1);
    w.tbsMetadata_Click();
    seam.modalHandlers.push_back(byHand<frmExifNewAttribute>([](frmExifNewAttribute& d) {
        d.cmbAttribute->setCurrentIndex(d.cmbAttribute->findText("Copyright"));
        d.cmbAttribute_Click();
        QTest::keyClicks(d.txtValue, "(c) Ann");
        shot(d, "new_attribute_dialog");
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    }));
    w.cmdEXIFBar_Click(1);
    // One title per dialog opened: date, caption, keywords, category and new attribute. A command
    // that failed to open its dialog would leave the count short.
    EXPECT_EQ(seam.modalTitles.size(), 5);

    const QJsonObject t = tagsOf(path);
    EXPECT_EQ(t["IPTC:Caption-Abstract"].toString(), "Harbour at dusk");
    EXPECT_EQ(t["ExifIFD:DateTimeOriginal"].toString(), "2011:12:24 14:05:09");
    // Two keywords arrive from exiftool as an array, so it can be compared as a list directly.
    EXPECT_EQ(t["IPTC:Keywords"].toArray().toVariantList(), (QVariantList{"harbour", "evening"}));
    EXPECT_EQ(t["IFD0:Artist"].toString(), "Ann");
    EXPECT_EQ(t["ExifIFD:MakerNoteUnknownText"].toString(), "hello maker");
    EXPECT_EQ(fixture::imageData(path), data);

    // The EXIF list as the user sees it, read again from the file.
    w.tbsMetadata->setSelectedItem(1);
    w.tbsMetadata_Click();
    w.PicTiff->Tag.clear();  // so that showing the same row reads the file again
    w.subShowItem(w.lvFolder->Item(1));
    // Waiting for the box's Tag to equal the path, as above, could succeed at once, since the same
    // photo is shown again. A fixed delay is used instead.
    QTest::qWait(300);
    bool stamped = false;
    // Looks for the Software row that the panel's own writes add; writePhoto does not set this
    // tag, so finding it shows that the list was read from the edited file.
    for (int i = 1; i <= w.lvExif->Count(); ++i)
        stamped =
            stamped || (w.lvExif->Item(i)->Tag() == "Software" && w.lvExif->Item(i)->SubItem(1) == "Velmora Tessivo");
    EXPECT_TRUE(stamped);
    const QString shots = qEnvironmentVariable("VT_BINARY_DIR") + "/tests";
    QDir().mkpath(shots);
    // These two pictures are part of the test: unlike in shot, a failed save counts as a failure.
    EXPECT_TRUE(w.PicMetadata->grab().save(shots + "/metadata_exif_list_x11.png"));
    EXPECT_TRUE(w.grab().save(shots + "/metadata_window_x11.png"));
    w.close();
}
