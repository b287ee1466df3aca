#pragma once
// The metadata panel: the EXIF and IPTC lists with their tab strip and toolbars, every command of the two
// toolbars (also reached from the hidden form's "EXIF" and "IPTC" menus), the ".ffo" IPTC files and the
// attribute, keyword and category dialogs (shown through the interaction seam). Works on the controls it
// is handed; what belongs to the rest of the window it asks of a MetadataPanelHost.
//
// What callers may rely on:
// - Every command writes to the shown file, as MetadataPanelHost::shownFile() names it, and writes only
//   the metadata into it.
// - A picture the preview handed over as a bitmap gets its file's metadata before the lists are read or
//   any command changes it, so a write never replaces the file's metadata with an empty set.
#include <QList>
#include <QString>
#include <cstdint>

class ImageCore;
class ListView;
class QListWidget;
class QPushButton;
class QWidget;
class TabStrip;

class MetadataPanelHost {
public:
    virtual ~MetadataPanelHost();
    // The full path of the file the preview shows ("" when none).
    virtual QString shownFile() = 0;
    // The owner of the panel's dialogs.
    virtual QWidget* dialogOwner() { return nullptr; }
    // subSortListViewByColumn.
    virtual void sortByColumn(ListView& /*list*/, int /*column*/) {}
};

struct MetadataPanelControls {
    ImageCore* ibMain = nullptr;
    ListView* lvExif = nullptr;
    ListView* lvIPTC = nullptr;
    TabStrip* tbsMetadata = nullptr;  // may be null
    QWidget* picEXIFBar = nullptr;
    QWidget* picIPTCBar = nullptr;
    QList<QPushButton*> cmdEXIFBar;     // 0..5
    QList<QPushButton*> cmdIPTCBar;     // 0..4
    uint8_t* bytMetadataTab = nullptr;  // 0 EXIF, 1 IPTC
};

class MetadataPanel {
public:
    MetadataPanel(MetadataPanelControls controls, MetadataPanelHost& host);

    // The name tables and the application title.
    void subInitMetadataTables();
    void cmdEXIFBar_Click(int16_t Index);
    void cmdIPTCBar_Click(int16_t Index);
    void tbsMetadata_Click();
    void lvExif_ColumnClick(int column);
    void lvIPTC_ColumnClick(int column);
    void lvExif_DblClick();
    void lvIPTC_DblClick();
    // What the keyword and category dialogs hand back on OK: the image's list is replaced, written into the
    // shown file and shown in the selected IPTC row.
    void subUpdateIPTC_Keywords(const QListWidget& lstKeywords);
    void subUpdateIPTC_Category(const QListWidget& lstSupCats, const QString& Urgency);

    // The preview's calls when it shows a file.
    void clearLists();
    void readExifInfo(const QString& path);
    void readIptcInfo(const QString& path);

    void subEditAttribute();
    void subAddExifAttribute();
    void subDeleteAttribute();
    void subClearAllAttributes();
    void subLoadIptcFile();
    void subSaveIptcFile();

private:
    bool iptcTab() const;
    // The shown image, with its file's metadata taken when the preview handed it over as a bitmap.
    ImageCore& shownImage();

    MetadataPanelControls m_c;
    MetadataPanelHost& m_host;
    uint8_t m_ownTab = 0;
    bool m_fitExifAttributes = false, m_fitIptcAttributes = false;
};
