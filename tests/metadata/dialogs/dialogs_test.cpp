// The attribute dialogs hand back what the panel writes: nothing for an unchanged value, dates in the
// one fixed form.
#include "controls/datepicker/ucDateTimePicker.h"
#include "metadata/dialogs/frmExifEditAttribute.h"
#include "metadata/dialogs/frmExifNewAttribute.h"
#include "metadata/nametables/MetadataGlobals.h"
#include "metadata/nametables/NameTables.h"
#include "platform/listview/ListView.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QRegularExpression>
#include <QCoreApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {
// The dialog takes its attribute from these globals when it is built, so call this before
// constructing one. Clearing the flag keeps a true left by an earlier case from passing as this
// one's result.
void handOver(const QString& name, const QString& value)
{
    strEditAttributeName = name;
    strEditAttributeValue = value;
    blnEditAttributeOK = false;
}
}

TEST(EditAttributeDialog, TextValues)
{
    // Each row gives the typed text, the flag expected after OK and the value expected in the
    // global. "  Ann " is trimmed to "Ann", equals the old value and so counts as no change; " Bea
    // " comes back as "Bea"; an emptied box is a real change from "Ann" and hands back "".
    struct Case {
        const char* typed;
        bool ok;
        const char* value;
    } cases[] = {{"Ann", false, "Ann"}, {"  Ann ", false, "Ann"}, {" Bea ", true, "Bea"}, {"", true, ""}};
    for (const Case& c : cases) {
        // The globals are filled again on each pass, because the pass before may have left "Bea"
        // or an empty value in them.
        handOver("Artist", "Ann");
        frmExifEditAttribute d;
        EXPECT_EQ(d.windowTitle(), " Edit Attribute");
        EXPECT_FALSE(d.pickerInUse());
        EXPECT_EQ(d.txtAttribute->text(), "Artist");
        d.txtValue->setText(QString::fromLatin1(c.typed));
        d.cmdOK_Click();
        EXPECT_EQ(blnEditAttributeOK, c.ok) << c.typed;
        EXPECT_EQ(strEditAttributeValue, QString::fromLatin1(c.value)) << c.typed;
    }
    handOver("Artist", "Ann");
    // Set to true beforehand, so the check after Cancel shows that the dialog clears the flag and
    // does not merely leave it alone. The typed "Zed" must not reach the value.
    blnEditAttributeOK = true;
    frmExifEditAttribute d;
    d.txtValue->setText("Zed");
    d.cmdCancel_Click();
    EXPECT_FALSE(blnEditAttributeOK);
    EXPECT_EQ(strEditAttributeValue, "Ann");
}

// The attribute's name decides that the picker is used, in any case of letters: "Date Created" and
// "datetimeoriginal" both bring it up. The handed back text puts the month first, without leading
// zeros, on a 12-hour clock, so 2 January 2006 at midnight is "1/2/2006 12:00:00 AM".
TEST(EditAttributeDialog, DatesThroughThePicker)
{
    // An IPTC date shown without a time hands back midnight.
    handOver("Date Created", "3/7/2005");
    {
        frmExifEditAttribute d;
        EXPECT_TRUE(d.pickerInUse());
        EXPECT_EQ(d.ucDateTime->DateSelected().date(), QDate(2005, 3, 7));
        d.ucDateTime->setDateSelected(QDateTime(QDate(2006, 1, 2), QTime(0, 0)));
        d.cmdOK_Click();
        EXPECT_TRUE(blnEditAttributeOK);
        EXPECT_EQ(strEditAttributeValue, "1/2/2006 12:00:00 AM");
    }
    // The same day again is no change.
    handOver("DateTime", "3/7/2005 2:05:09 PM");
    {
        // OK is pressed with the picker untouched. The time of day has to survive the trip through
        // the picker, or the rebuilt text would differ from the old one and count as a change.
        frmExifEditAttribute d;
        d.cmdOK_Click();
        EXPECT_FALSE(blnEditAttributeOK);
    }
    // An empty date starts at today and hands back the date, a blank and no time.
    handOver("datetimeoriginal", "");
    {
        frmExifEditAttribute d;
        EXPECT_TRUE(d.pickerInUse());
        EXPECT_EQ(d.ucDateTime->DateSelected().date(), QDate::currentDate());
        d.cmdOK_Click();
        EXPECT_TRUE(blnEditAttributeOK);
        // Today's date differs from the empty value handed in, so OK alone is already a change.
        // The blank that separates date and time stays even though no time follows it.
        EXPECT_EQ(strEditAttributeValue, QDate::currentDate().toString("M/d/yyyy") + " ");
    }
}

// The picker shows the date in the form its label gives ("mm/dd/yyyy", whatever the locale), and a date
// typed in that form is the date handed back.
TEST(EditAttributeDialog, ThePickerShowsTheLabelsForm)
{
    // A default-constructed QLocale is a copy of the current default, so it must be taken before
    // the German one is set.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The default locale is shared by the whole process; the destructor puts it back so that later
    // tests do not run in German. It is declared before the dialog, which is therefore destroyed
    // first, still under the German locale.
    struct Restore {
        QLocale l;
        ~Restore() { QLocale::setDefault(l); }
    } restore{saved};
    handOver("DateTimeOriginal", "4/20/2008 2:05:09 PM");
    frmExifEditAttribute d;
    EXPECT_EQ(d.lblDateFormat->text(), "mm/dd/yyyy");
    EXPECT_EQ(d.ucDateTime->Text1->text(), "04/20/2008");
    // The date is chosen to be ambiguous: read month first it is 5 April, read day first, as the
    // German locale would, it is 4 May.
    d.ucDateTime->Text1->setText("04/05/2009");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the key at once to the box, so the test needs neither a shown window nor
    // focus before it reads the date.
    QCoreApplication::sendEvent(d.ucDateTime->Text1, &enter);
    EXPECT_EQ(d.ucDateTime->DateSelected().date(), QDate(2009, 4, 5));
    EXPECT_EQ(d.ucDateTime->Text1->text(), "04/05/2009");
    d.cmdOK_Click();
    EXPECT_TRUE(blnEditAttributeOK);
    // Just the date was typed; the 2:05:09 PM handed in is carried over to the new day.
    EXPECT_EQ(strEditAttributeValue, "4/5/2009 2:05:09 PM");
    ListView none;
    frmExifNewAttribute added(none);
    EXPECT_EQ(added.ucDateTime->DescriptionFormat(), d.ucDateTime->DescriptionFormat());
}

TEST(NewAttributeDialog, OffersTheMissingEditableTagsInTableOrder)
{
    ListView lvExif;
    lvExif.AddColumn("Attribute");
    // Make is already in the list and must drop out of the offer. Software is not an editable tag,
    // so it would be absent with or without its row.
    lvExif.Add(0, "Make", "Make");
    lvExif.Add(0, {}, "Software");
    frmExifNewAttribute d(lvExif);
    EXPECT_EQ(d.windowTitle(), "Add New Attribute");
    QStringList offered;
    for (int i = 0; i < d.cmbAttribute->count(); ++i)
        offered << d.cmbAttribute->itemText(i);
    EXPECT_EQ(offered, (QStringList{"Model", "DateTime", "ImageDescription", "Artist", "Copyright", "DateTimeOriginal",
                                    "DateTimeDigitized", "UserComment", "PixelXDimension", "PixelYDimension"}));
    EXPECT_FALSE(d.cmdOK->isEnabled());

    d.cmbAttribute->setCurrentIndex(offered.indexOf("Artist"));
    // Picking a text attribute is not enough to enable OK: the value must hold something other
    // than blanks, so "   " keeps it off and " Ann " turns it on.
    d.cmbAttribute_Click();
    EXPECT_FALSE(d.cmdOK->isEnabled());
    d.txtValue->setText("   ");
    EXPECT_FALSE(d.cmdOK->isEnabled());
    d.txtValue->setText(" Ann ");
    EXPECT_TRUE(d.cmdOK->isEnabled());

    d.cmbAttribute->setCurrentIndex(offered.indexOf("DateTimeOriginal"));
    d.cmbAttribute_Click();
    // Moving from a text attribute to a date one brings up the picker, and OK is usable without
    // typing a date.
    EXPECT_TRUE(d.cmdOK->isEnabled());
    EXPECT_TRUE(d.pickerInUse());
    d.cmdOK_Click();
    EXPECT_TRUE(blnEditAttributeOK);
    EXPECT_EQ(strEditAttributeName, "DateTimeOriginal");
    // The test does not set a time, so just the shape of the text is checked here; the date part
    // is compared with today separately.
    static const QRegularExpression form("^\\d{1,2}/\\d{1,2}/\\d{4} \\d{1,2}:\\d\\d:\\d\\d (AM|PM)$");
    EXPECT_TRUE(form.match(strEditAttributeValue).hasMatch()) << strEditAttributeValue.toStdString();
    EXPECT_TRUE(strEditAttributeValue.startsWith(QDate::currentDate().toString("M/d/yyyy") + " "));
}

TEST(NewAttributeDialog, NothingLeftToAdd)
{
    ListView lvExif;
    lvExif.AddColumn("Attribute");
    // Every editable name is put in the list, which leaves the dialog nothing to offer. Its combo
    // box then holds a single notice, and both it and OK are disabled so that the notice cannot be
    // handed back as an attribute name.
    for (const char* name : arrEditableEXIF)
        lvExif.Add(0, name, name);
    frmExifNewAttribute d(lvExif);
    EXPECT_EQ(d.cmbAttribute->count(), 1);
    EXPECT_EQ(d.cmbAttribute->currentText(), "No editable attribute to add!");
    EXPECT_FALSE(d.cmbAttribute->isEnabled());
    EXPECT_FALSE(d.cmdOK->isEnabled());
}
