/*
 * Carries out the commands on the EXIF and IPTC lists. A command picks its list by the active tab,
 * gets the picture through shownImage(), changes the metadata through the attribute functions and
 * then brings the list in step. The attribute dialogs exchange their data through the globals
 * strEditAttributeName, strEditAttributeValue and blnEditAttributeOK, so these are filled before a
 * dialog opens and read right after it closes; the keyword and category dialogs answer through
 * callbacks instead. The longer commands run inside runTrappedSub, where t.step marks how far they
 * got, while the tab, sorting and double-click handlers run inside ignoringErrors.
 */
#include "mainwindow/metadatapanel/MetadataPanel.h"
#include "core/ErrorTrap.h"
#include "core/Globals.h"
#include "core/Interaction.h"
#include "core/VbError.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "metadata/attributes/Attributes.h"
#include "metadata/dates/MetadataDates.h"
#include "metadata/dialogs/frmExifEditAttribute.h"
#include "metadata/dialogs/frmExifNewAttribute.h"
#include "metadata/dialogs/frmIPTCCategory.h"
#include "metadata/dialogs/frmIPTCKeywords.h"
#include "metadata/lists/MetadataLists.h"
#include "metadata/nametables/MetadataGlobals.h"
#include "metadata/nametables/NameTables.h"
#include "metadata/xiff/ExifSideFile.h"
#include "metadata/xiff/SideFileDialog.h"
#include "platform/imagebox/control/ImageCore.h"
#include "platform/listview/ListView.h"
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>

MetadataPanelHost::~MetadataPanelHost() = default;

namespace {
// Copies the texts in row order, so the order the user sees in the dialog is the order handed on
// for writing.
QStringList entriesOf(const QListWidget& list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i)->text();
    return out;
}

// Takes what follows the last dot, in lower case: "a.b.JPG" gives "jpg", and a name without a dot
// gives an empty string.
QString lowerExtension(const QString& path) { return QFileInfo(path).suffix().toLower(); }

int question(const QString& prompt) { return MsgBox(prompt, vbmsg::vbYesNo | vbmsg::vbInformation, strAppTitle); }
}

namespace {
// Whether the settings hold a value of their own for the key (not the default of a first start).
bool storedSetting(const char* section, const char* key)
{
    // Passed as the default, so getting it back means that the key has no value of its own. It has
    // to stay a text that no real column width could equal.
    static const QString absent = QStringLiteral("\x01absent");
    try {
        return fncRegGetSetting(QString::fromLatin1(section), QString::fromLatin1(key), absent) != absent;
    } catch (...) {
        return true;  // an unreadable store: keep the widths as they are
    }
}

// The Attribute column is read whole: widened to its longest label, within most of the list's width.
void fitAttributeColumn(ListView& list) { list.fitColumnToContents(1, std::max(120, list.width() * 3 / 5)); }
}

MetadataPanel::MetadataPanel(MetadataPanelControls controls, MetadataPanelHost& host)
    : m_c(std::move(controls)), m_host(host)
{
    // With the panel's own byte as a fallback, the rest of the class can dereference the pointer
    // unchecked. The pointer then leads into this object, so a copy of the panel would still use
    // the original's byte.
    if (!m_c.bytMetadataTab)
        m_c.bytMetadataTab = &m_ownTab;
    // At the first start the Attribute columns fit their labels; from then on the stored width holds.
    m_fitExifAttributes = !storedSetting("metadata", "EXIFcolumnWidth1");
    // Both flags are decided once, here. While one is set, its column is fitted again after each
    // read through readExifInfo or readIptcInfo, even if a width is stored in the meantime.
    m_fitIptcAttributes = !storedSetting("metadata", "IPTCcolumnWidth1");
}

// The leading :: selects the free function of the same name; without it the method would call
// itself endlessly.
void MetadataPanel::subInitMetadataTables() { ::subInitMetadataTables(); }

// Only the value 1 means IPTC; any other value counts as EXIF. The byte may belong to the window,
// so it is read afresh at each call.
bool MetadataPanel::iptcTab() const { return *m_c.bytMetadataTab == 1; }

// The host is asked for the file at each call, so the metadata taken belongs to the file shown at
// that moment. New commands should get the picture here and not from m_c.ibMain, or they skip that
// step.
ImageCore& MetadataPanel::shownImage()
{
    fncTakeFileMetadata(*m_c.ibMain, m_host.shownFile());
    return *m_c.ibMain;
}

// ---- lists

void MetadataPanel::clearLists()
{
    m_c.lvExif->Clear();
    m_c.lvIPTC->Clear();
}

// The picture is prepared for the file the host names, while the list is read for path. The host
// must therefore already name the same file when this is called.
void MetadataPanel::readExifInfo(const QString& path)
{
    ReadFileEXIFInfo(shownImage(), *m_c.lvExif, path);
    // Fitted only after the rows are in, because the width comes from the labels in the list.
    if (m_fitExifAttributes)
        fitAttributeColumn(*m_c.lvExif);
}

void MetadataPanel::readIptcInfo(const QString& path)
{
    ReadFileIPTCInfo(shownImage(), *m_c.lvIPTC, path);
    if (m_fitIptcAttributes)
        fitAttributeColumn(*m_c.lvIPTC);
}

// The strip counts its tabs from 1 and the stored tab counts from 0, so selected item 1 is stored
// as 0 and any other as 1. Without a strip the EXIF list is shown. The byte is written last, after
// the lists and bars have been switched.
void MetadataPanel::tbsMetadata_Click()
{
    ignoringErrors([&] {
        const bool exif = !m_c.tbsMetadata || m_c.tbsMetadata->SelectedItem() == 1;
        m_c.lvExif->setVisible(exif);
        if (m_c.picEXIFBar)
            m_c.picEXIFBar->setVisible(exif);
        m_c.lvIPTC->setVisible(!exif);
        if (m_c.picIPTCBar)
            m_c.picIPTCBar->setVisible(!exif);
        *m_c.bytMetadataTab = exif ? 0 : 1;
    });
}

void MetadataPanel::lvExif_ColumnClick(int column)
{
    ignoringErrors([&] { m_host.sortByColumn(*m_c.lvExif, column); });
}

void MetadataPanel::lvIPTC_ColumnClick(int column)
{
    ignoringErrors([&] { m_host.sortByColumn(*m_c.lvIPTC, column); });
}

// subEditAttribute chooses its list by the stored tab, not by the list that was clicked, so the
// two must agree; tbsMetadata_Click keeps them together by showing only the list of the active
// tab.
void MetadataPanel::lvExif_DblClick()
{
    ignoringErrors([&] { subEditAttribute(); });
}
void MetadataPanel::lvIPTC_DblClick()
{
    ignoringErrors([&] { subEditAttribute(); });
}

// ---- toolbars

void MetadataPanel::cmdEXIFBar_Click(int16_t Index)
{
    // The button is only repainted, and only if it exists. The command below runs without it too,
    // so a caller with no buttons can still use the index.
    if (Index >= 0 && Index < m_c.cmdEXIFBar.size() && m_c.cmdEXIFBar[Index])
        m_c.cmdEXIFBar[Index]->update();
    switch (Index) {
    case 0: subEditAttribute(); break;
    case 1: subAddExifAttribute(); break;
    case 2: subDeleteAttribute(); break;
    case 3: subClearAllAttributes(); break;
    case 4: fncOpenEXIF(*m_c.lvExif, shownImage(), m_host.shownFile()); break;
    case 5: fncSaveEXIF(shownImage()); break;
    default: break;
    }
}

void MetadataPanel::cmdIPTCBar_Click(int16_t Index)
{
    if (Index >= 0 && Index < m_c.cmdIPTCBar.size() && m_c.cmdIPTCBar[Index])
        m_c.cmdIPTCBar[Index]->update();
    // The indexes differ from those of the EXIF bar: 2 deletes there but saves an .ffo file here,
    // where deleting is 3. Other indexes do nothing.
    switch (Index) {
    case 0: subEditAttribute(); break;
    case 1: subLoadIptcFile(); break;
    case 2: subSaveIptcFile(); break;
    case 3: subDeleteAttribute(); break;
    case 4: subClearAllAttributes(); break;
    default: break;
    }
}

// ---- attribute commands

void MetadataPanel::subEditAttribute()
{
    TrappingString = QStringLiteral("Editing EXIF/IPTC Metadata");
    runTrappedSub(QStringLiteral("FrmMain.subEditAttribute"), [&](ErrorTrap& t) {
        t.step(1);
        const bool iptc = iptcTab();
        ListView& list = iptc ? *m_c.lvIPTC : *m_c.lvExif;
        if (list.Count() == 0)
            return;
        ListItem* row = list.SelectedItem();
        if (!row)
            return;
        t.step(2);
        // EXIF rows carry the attribute's name in their tag and need a key to be editable; IPTC
        // rows are identified by their text. Rows made by subAddExifAttribute get both key and tag
        // for this reason.
        if (!iptc) {
            if (row->Key().isEmpty())
                return;
            strEditAttributeName = row->Tag();
        } else {
            strEditAttributeName = row->Text();
        }
        // The attribute dialog receives neither name nor value as an argument: the globals carry
        // them in and bring the edited value back.
        strEditAttributeValue = row->SubItem(1);
        ImageCore& box = shownImage();
        t.step(3);
        // Keywords and supplemental categories are lists and have dialogs of their own. Their
        // results are written by the callbacks, not by the code below, hence the return after each
        // dialog.
        if (strEditAttributeName == QLatin1String("Supplemental Categories")) {
            frmIPTCCategory dialog([this](const QListWidget& l, const QString& u) { subUpdateIPTC_Category(l, u); },
                                   m_host.dialogOwner());
            dialog.subSetUp(box);
            ui().execModal(dialog);
            return;
        }
        if (strEditAttributeName == QLatin1String("Keywords")) {
            frmIPTCKeywords dialog([this](const QListWidget& l) { subUpdateIPTC_Keywords(l); }, m_host.dialogOwner());
            dialog.subSetUp(box);
            ui().execModal(dialog);
            return;
        }
        t.step(4);
        {
            // The inner block destroys the dialog before the write begins; from here on only the
            // globals hold its result.
            frmExifEditAttribute dialog(m_host.dialogOwner());
            ui().execModal(dialog);
        }
        if (!blnEditAttributeOK)
            return;
        blnEditAttributeOK = false;
        t.step(5);
        const QString shown = m_host.shownFile();
        bool raw = false;
        if (!iptc) {
            // The row changes only when the update reports success. After a failure it keeps the
            // old value, so the list does not claim something that was not written.
            if (fncUpdateAttribute(shown, mdkind::Exif, strEditAttributeName, strEditAttributeValue, box, raw))
                row->setSubItem(1, strEditAttributeValue);
        } else if (fncIsIPTCDateAttribute(strEditAttributeName)) {
            t.step(6);
            // The update gets the text as the dialog left it; only the row shows the parsed date
            // in its short form.
            const QDateTime date = mddates::parse(strEditAttributeValue);
            if (fncUpdateAttribute(shown, mdkind::Iptc, strEditAttributeName, strEditAttributeValue, box, raw))
                row->setSubItem(1, mddates::shortDate(date.date()));
        } else {
            if (fncUpdateAttribute(shown, mdkind::Iptc, strEditAttributeName, strEditAttributeValue, box, raw))
                row->setSubItem(1, strEditAttributeValue);
        }
    });
    // The early returns above leave only the lambda, so this line runs after them too. A flag left
    // set would make the next cancelled dialog look like an accepted one.
    blnEditAttributeOK = false;
}

void MetadataPanel::subAddExifAttribute()
{
    TrappingString = QStringLiteral("Adding new metadata attribute!");
    runTrappedSub(QStringLiteral("FrmMain.subAddExifAttribute"), [&](ErrorTrap& t) {
        t.step(1);
        const QString shown = m_host.shownFile();
        if (shown.isEmpty() || iptcTab())
            return;
        t.step(2);
        const QString ext = lowerExtension(shown);
        // Decided by the file name alone. "photo.JPG" passes because the extension was lowered,
        // while a "png" ends the command silently before the dialog opens.
        if (ext != QLatin1String("jpg") && ext != QLatin1String("jpeg") && ext != QLatin1String("tif")
            && ext != QLatin1String("tiff"))
            return;
        t.step(3);
        {
            frmExifNewAttribute dialog(*m_c.lvExif, m_host.dialogOwner());
            ui().execModal(dialog);
        }
        if (!blnEditAttributeOK)
            return;
        blnEditAttributeOK = false;
        t.step(4);
        bool raw = false;
        // A copy, so that key, text and tag of the new row agree even if the global changes during
        // the update.
        const QString name = strEditAttributeName;
        if (fncUpdateAttribute(shown, mdkind::Exif, name, strEditAttributeValue, shownImage(), raw)) {
            t.step(5);
            // The name serves as key, text and tag. Without the key subEditAttribute would refuse
            // the row, and without the tag editing and deleting would work on an empty name.
            ListItem* row = m_c.lvExif->Add(0, name, name, {}, QString::fromLatin1(kEditMarkIcon));
            row->setTag(name);
            row->setSubItem(1, strEditAttributeValue);
        }
    });
    blnEditAttributeOK = false;
}

void MetadataPanel::subDeleteAttribute()
{
    TrappingString = QStringLiteral("Deleting metadata EXIF/IPTC attribute");
    runTrappedSub(QStringLiteral("FrmMain.subDeleteAttribute"), [&](ErrorTrap& t) {
        t.step(1);
        const QString shown = m_host.shownFile();
        if (!iptcTab()) {
            // An EXIF list with a single row is left alone as well, whereas the IPTC branch below
            // needs just one row.
            if (m_c.lvExif->Count() <= 1)
                return;
            ListItem* row = m_c.lvExif->SelectedItem();
            if (!row)
                return;
            t.step(2);
            strEditAttributeName = row->Tag();
            // The list is passed along, and no row is touched here afterwards. The IPTC branch
            // differs: it blanks the row's value itself.
            if (!fncDeleteAttribute(shown, strEditAttributeName, shownImage(), *m_c.lvExif))
                MsgBox(QStringLiteral("Error deleting attribute"), vbmsg::vbOKOnly | vbmsg::vbCritical, strAppTitle);
            return;
        }
        if (m_c.lvIPTC->Count() < 1)
            return;
        ListItem* row = m_c.lvIPTC->SelectedItem();
        // Deleting an IPTC attribute empties its value and keeps the row, so a row whose value is
        // already blank has nothing to delete.
        if (!row || row->SubItem(1).trimmed().isEmpty())
            return;
        t.step(3);
        strEditAttributeName = row->Text();
        bool ok = false;
        // The two list attributes have a delete function of their own; any other IPTC attribute is
        // deleted by updating it with an empty text.
        if (strEditAttributeName == QLatin1String("Keywords")
            || strEditAttributeName == QLatin1String("Supplemental Categories")) {
            ok = fncDeleteIPTC_Keywords_suppCat(shown, strEditAttributeName, shownImage());
        } else {
            bool raw = false;
            ok = fncUpdateAttribute(shown, mdkind::Iptc, strEditAttributeName, QString(), shownImage(), raw);
        }
        t.step(4);
        if (ok)
            row->setSubItem(1, QString());
        else
            MsgBox(QStringLiteral("Error deleting the attribute!"), vbmsg::vbOKOnly | vbmsg::vbCritical, strAppTitle);
    });
}

void MetadataPanel::subClearAllAttributes()
{
    TrappingString = QStringLiteral("Clear all EXIF/IPTC Metadata");
    runTrappedSub(QStringLiteral("FrmMain.subClearAllAttributes"), [&](ErrorTrap& t) {
        t.step(1);
        ImageCore& box = shownImage();
        bool yes = false;
        if (!iptcTab()) {
            if (m_c.lvExif->Count() == 0)
                return;
            if (question(QStringLiteral("All EXIF metadata available in the current image will be deleted!\n"
                                        "Do you want to continue?"))
                != vbmsg::vbYes)
                return;
            t.step(2);
            box.ImgExifClear();
            m_c.lvExif->Clear();
            yes = true;
        } else {
            if (m_c.lvIPTC->Count() == 0)
                return;
            if (question(QStringLiteral("All IPTC metadata available in the current image will be deleted!\n"
                                        "Do you want to continue?"))
                != vbmsg::vbYes)
                return;
            t.step(3);
            box.ImgIptcClear();
            // Rows are counted from 1. Unlike the EXIF rows they stay, with empty values, so that
            // the attributes can still be selected and filled in again.
            for (int i = 1; i <= m_c.lvIPTC->Count(); ++i)
                m_c.lvIPTC->Item(i)->setSubItem(1, QString());
            yes = true;
        }
        t.step(4);
        // So far only the picture in memory and the list have changed; this step carries the
        // cleared set into the file. Answering No returned earlier, before anything was cleared.
        if (yes && box.ImgHasImage())
            subWriteMetadataBack(box, m_host.shownFile());
    });
}

// ---- IPTC files

void MetadataPanel::subLoadIptcFile()
{
    // The trap carries the name of the toolbar handler, and subSaveIptcFile uses the same one, so
    // that name alone does not tell loading from saving.
    runTrappedSub(QStringLiteral("FrmMain.cmdIPTCBar_Click"), [&](ErrorTrap& t) {
        t.step(1);
        if (m_c.lvIPTC->Count() == 0)
            return;
        ImageCore& box = shownImage();
        // The question is asked only when there is IPTC data to lose; a picture without any goes
        // straight to the file dialog.
        if (box.ImgHasImage() && box.ImgHasIptc()
            && question(QStringLiteral("Loading a .ffo file will replace all IPTC metadata of the current image.\n"
                                       "Do you want to continue?"))
                   == vbmsg::vbNo)
            return;
        t.step(2);
        const QString chosen =
            fncAskOpenSideFile(QStringLiteral("Open IPTC .ffo file"), QStringLiteral("IPTC File Info (*.ffo)|*.ffo"));
        if (chosen.isEmpty())
            return;
        t.step(3);
        try {
            box.ImgIptcLoadFromFile(chosen);
        } catch (const VbError& e) {
            // Only this error number is turned into a message. Others are thrown on to the
            // surrounding trap.
            if (e.number() != vb::errUnexpected)
                throw;
            // The control leaves the image's IPTC data as it was: the list and the file stay in step.
            MsgBox(QStringLiteral("The selected file holds no IPTC information; nothing was changed."),
                   vbmsg::vbOKOnly | vbmsg::vbInformation, strAppTitle);
            return;
        }
        t.step(4);
        // If the picture has no IPTC data after loading, neither the file nor the list is touched.
        if (!box.ImgHasIptc())
            return;
        const QString shown = m_host.shownFile();
        // The file is written before the list is rebuilt, so an exception during the write leaves
        // the old rows standing. The list is then read anew as a whole, since the .ffo file can
        // change many attributes at once.
        subWriteMetadataBack(box, shown);
        t.step(5);
        m_c.lvIPTC->Clear();
        ReadFileIPTCInfo(box, *m_c.lvIPTC, shown);
    });
}

void MetadataPanel::subSaveIptcFile()
{
    runTrappedSub(QStringLiteral("FrmMain.cmdIPTCBar_Click"), [&](ErrorTrap& t) {
        t.step(1);
        ImageCore& box = shownImage();
        // Checked before the file dialog, so the user is not asked for a name when there is
        // nothing to save.
        if (m_c.lvIPTC->Count() == 0 || !box.ImgHasImage())
            return;
        t.step(2);
        const QString name = fncAskSaveSideFile(QStringLiteral("Save IPTC Information"),
                                                QStringLiteral("IPTC File Info (*.ffo)|*.ffo"), QStringLiteral(".ffo"));
        if (name.isEmpty())
            return;
        t.step(3);
        // Saves the picture's own IPTC data, not the texts of the list rows.
        box.ImgIptcSaveToFile(name);
    });
}

// ---- what the keyword and category dialogs hand back

void MetadataPanel::subUpdateIPTC_Keywords(const QListWidget& lstKeywords)
{
    QString joined;
    // The replacement comes first and fills joined with the text to show. If no row is selected,
    // the metadata is still replaced and only the display is left as it was.
    if (fncReplaceIptcKeywords(m_host.shownFile(), entriesOf(lstKeywords), shownImage(), joined))
        if (ListItem* row = m_c.lvIPTC->SelectedItem())
            row->setSubItem(1, joined);
}

// Works like subUpdateIPTC_Keywords, except that the urgency goes into the same call as the
// categories, so both are replaced together.
void MetadataPanel::subUpdateIPTC_Category(const QListWidget& lstSupCats, const QString& Urgency)
{
    QString joined;
    if (fncReplaceIptcCategories(m_host.shownFile(), entriesOf(lstSupCats), Urgency, shownImage(), joined))
        if (ListItem* row = m_c.lvIPTC->SelectedItem())
            row->setSubItem(1, joined);
}
