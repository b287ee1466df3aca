// The metadata-panel concern of the main window (mainwindow/metadatapanel): its controls, its host over
// the window, and the window's handlers forwarded to it.
#include "mainwindow/metadatapanel/MetadataPanel.h"
#include "mainwindow/shell/MainWindowGlobals.h"
#include "core/LongOperation.h"
#include "mainwindow/shell/frmMain.h"
#include "output/basket/BasketList.h"
#include "platform/imagebox/box/ImageBox.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "platform/listview/ListView.h"

namespace {
class MetadataWindowHost : public MetadataPanelHost {
public:
    explicit MetadataWindowHost(frmMain& w) : m_w(w) {}
    // PicTiff's Tag: set by the preview after each successful read, cleared when it empties.
    QString shownFile() override { return m_w.PicTiff ? m_w.PicTiff->Tag : QString(); }
    QWidget* dialogOwner() override { return &m_w; }
    void sortByColumn(ListView& list, int column) override { subSortListViewByColumn(list, column); }

private:
    frmMain& m_w;
};
}

void frmMain::subSetupMetadataPanel()
{
    MetadataPanelControls c;
    c.ibMain = ibMain;
    c.lvExif = lvExif;
    c.lvIPTC = lvIPTC;
    c.tbsMetadata = tbsMetadata;
    c.picEXIFBar = picEXIFBar;
    c.picIPTCBar = picIPTCBar;
    c.cmdEXIFBar = cmdEXIFBar;
    c.cmdIPTCBar = cmdIPTCBar;
    c.bytMetadataTab = &bytMetadataTab;
    m_metadataHost = std::make_unique<MetadataWindowHost>(*this);
    m_metadata = std::make_unique<MetadataPanel>(c, *m_metadataHost);
    connect(lvExif, &ListView::ColumnClick, this, &frmMain::lvExif_ColumnClick);
    connect(lvIPTC, &ListView::ColumnClick, this, &frmMain::lvIPTC_ColumnClick);
    // A double click edits a tag of the file: a command, behind the door of the long operations.
    connect(lvExif, &ListView::DblClick, this, commandgate::guarded([this] { lvExif_DblClick(); }));
    connect(lvIPTC, &ListView::DblClick, this, commandgate::guarded([this] { lvIPTC_DblClick(); }));
}

void frmMain::cmdEXIFBar_Click(int16_t Index) { m_metadata->cmdEXIFBar_Click(Index); }
void frmMain::cmdIPTCBar_Click(int16_t Index) { m_metadata->cmdIPTCBar_Click(Index); }
void frmMain::subInitMetadataTables() { m_metadata->subInitMetadataTables(); }
void frmMain::tbsMetadata_Click() { m_metadata->tbsMetadata_Click(); }
void frmMain::lvExif_ColumnClick(int column) { m_metadata->lvExif_ColumnClick(column); }
void frmMain::lvIPTC_ColumnClick(int column) { m_metadata->lvIPTC_ColumnClick(column); }
void frmMain::lvExif_DblClick() { m_metadata->lvExif_DblClick(); }
void frmMain::lvIPTC_DblClick() { m_metadata->lvIPTC_DblClick(); }
void frmMain::subUpdateIPTC_Keywords(const QListWidget& lstKeywords)
{
    m_metadata->subUpdateIPTC_Keywords(lstKeywords);
}
void frmMain::subUpdateIPTC_Category(const QListWidget& lstSupCats, const QString& Urgency)
{
    m_metadata->subUpdateIPTC_Category(lstSupCats, Urgency);
}
