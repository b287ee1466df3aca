// The browse-and-preview concern of the main window (mainwindow/browsepreview): its controls, its host
// over the window, and the window's handlers forwarded to it.
#include "mainwindow/browsepreview/BrowsePreview.h"
#include "mainwindow/metadatapanel/MetadataPanel.h"
#include "mainwindow/shell/MainWindowGlobals.h"
#include "core/LongOperation.h"
#include "core/Interaction.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/browse/FolderBrowser.h"
#include <QPointer>
#include "foundation/forms/frmFrameDummy.h"
#include "mainwindow/shell/frmMain.h"

namespace {
// Ties the browse and preview code to the main window in both directions. subSetupBrowseAndPreview
// collects the window's widgets and menus in a struct and builds the BrowsePreview object from it.
// From then on the window's handlers pass straight through to that object, and the host class
// carries its requests back to the window. The setup has to come before the handlers, which use
// m_browsePreview without checking it.
class BrowsePreviewWindowHost : public BrowsePreviewHost {
public:
    explicit BrowsePreviewWindowHost(frmMain& w) : m_w(w) {}
    void resize() override { m_w.subResize(); }
    // A double click or Return in the file list adds to the basket: a command like the add button.
    void addToQueue() override
    {
        // The gate is asked here because this path bypasses the guarded click of the add button,
        // and the window's cmdAddToQueue_Click only forwards.
        if (commandgate::admit())
            m_w.cmdAddToQueue_Click();
    }
    void tbsMetadata_Click() override { m_w.tbsMetadata_Click(); }
    QSize folderThumbSize() override { return QSize(FolderThumbWidth, FolderThumbHeight); }
    ImageCore* taskScratchBox() override
    {
        // The scratch box is the one on the helper form, not the window's own ibTemp. Asking for
        // it creates that form on the first call, and a missing box comes back as null.
        frmFrameDummy* host = m_w.fncFrameDummy();
        return host ? host->ibTemp.get() : nullptr;
    }
    void readExifInfo(const QString& path) override { m_w.fncMetadataPanel()->readExifInfo(path); }
    void readIptcInfo(const QString& path) override { m_w.fncMetadataPanel()->readIptcInfo(path); }
    std::pair<bool, bool> thumbnailCacheUse() override { return {true, DesktopSettings.WriteThumbnailCache}; }

private:
    frmMain& m_w;
};
}

void frmMain::subSetupBrowseAndPreview()
{
    // A second call keeps the existing object, because replacing it would destroy the one the
    // window's accessors have already handed pointers from.
    if (m_browsePreview)
        return;
    // The pointers are taken as they stand at this moment, so subCompose must have created the
    // widgets and menus before.
    BrowsePreviewControls c;
    c.window = this;
    c.sbMain = sbMain;
    c.lvFolder = lvFolder;
    c.ilFolder = ilFolder;
    c.illvFolder = illvFolder;
    c.timerShowFiles = timerShowFiles;
    c.pbQueue = pbQueue;
    c.lvPages = lvPages;
    c.ibMain = ibMain;
    c.PicViewImage = PicViewImage;
    c.PicTiff = PicTiff;
    c.hsbView = hsbView;
    c.vsbView = vsbView;
    c.splView = splView;
    c.picView = picView;
    c.PicMetadata = PicMetadata;
    c.tbsMetadata = tbsMetadata;
    c.lvExif = lvExif;
    c.lvIPTC = lvIPTC;
    c.lvEditBatch = lvEditBatch;
    c.tasks = fncTaskBasket();
    c.lvEdit = lvEdit;
    c.lvEditPreview = lvEditPreview;
    c.cmdPreviewView = cmdPreviewView;
    c.cmdPreviewType = cmdPreviewType;
    c.cmdApply = cmdApply;
    c.cmdOK = cmdOK;
    c.mnuPreviewParent = mnuPreviewParent;
    c.mnuContextFolderParent = mnuContextFolderParent;
    c.mnuPreviewFit = mnuPreviewFit;
    c.mnuPreviewType = mnuPreviewType;
    c.outline = this;
    // The host is made first because the constructor on the next line takes it by reference.
    m_browsePreviewHost = std::make_unique<BrowsePreviewWindowHost>(*this);
    m_browsePreview = std::make_unique<BrowsePreview>(c, flags, *m_browsePreviewHost);
    // File dialogs that name no folder open in the folder the file list shows.
    dialogfolder::setListedFolderSource([w = QPointer<frmMain>(this)] {
        // The folder is looked up each time the source is called. The QPointer turns a destroyed
        // window into an empty path instead of a dangling pointer.
        return w && w->m_browsePreview ? w->m_browsePreview->browser().fileMainPath() : QString();
    });
}

FolderBrowser* frmMain::fncFolderBrowser() { return &m_browsePreview->browser(); }
// Answers null before the setup has run, whereas fncFolderBrowser and fncMouseTools require it to
// be done.
PreviewDisplay* frmMain::fncPreviewDisplay() { return m_browsePreview ? &m_browsePreview->preview() : nullptr; }
PreviewMouseTools* frmMain::fncMouseTools() { return &m_browsePreview->mouse(); }

void frmMain::subShowItem(ListItem* row) { m_browsePreview->subShowItem(row); }
void frmMain::subFixedSizeTiff() { m_browsePreview->subFixedSizeTiff(); }
void frmMain::subShowViewPanes(bool showPreview, bool showMetadata)
{
    m_browsePreview->subShowViewPanes(showPreview, showMetadata);
}
void frmMain::ftvBrowse_FolderSelected(const QString& path) { m_browsePreview->ftvBrowse_FolderSelected(path); }
void frmMain::cmdThumbnailFolder_Click() { m_browsePreview->cmdThumbnailFolder_Click(); }
void frmMain::cmdDetailFolder_Click() { m_browsePreview->cmdDetailFolder_Click(); }
void frmMain::cmdPreviewPrevious_Click() { m_browsePreview->cmdPreviewPrevious_Click(); }
void frmMain::cmdPreviewNext_Click() { m_browsePreview->cmdPreviewNext_Click(); }
void frmMain::cmdPreviewPrint_Click() { m_browsePreview->cmdPreviewPrint_Click(); }
void frmMain::mnuPreviewFit_Click(int Index) { m_browsePreview->mnuPreviewFit_Click(Index); }
void frmMain::mnuPreviewType_Click(int Index) { m_browsePreview->mnuPreviewType_Click(Index); }
void frmMain::subClearSelection() { m_browsePreview->subClearSelection(); }
