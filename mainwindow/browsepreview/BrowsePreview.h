#pragma once
// Folder browsing, the preview and the preview's mouse tools of the main window: the plain objects of
// mainwindow/browse, preview and mousetools, built over the controls they are handed, with the window
// answering through BrowsePreviewHost what belongs to its other concerns.
#include "mainwindow/browse/FolderBrowser.h"
#include "mainwindow/mousetools/PreviewMouseTools.h"
#include "mainwindow/preview/PreviewDisplay.h"
#include "mainwindow/windowflags/WindowFlags.h"
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <utility>

class ImageBox;
class ImageCore;
class ImageList;
class ListItem;
class ListView;
class PictureBox;
class QAction;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QTimer;
class SelectionOutline;
class Splitter;
class StatusBar;
class TabStrip;

// The main window's controls the concern works on (all owned by the window).
class TaskBasket;

struct BrowsePreviewControls {
    QWidget* window = nullptr;  // the task panels' labels and check boxes are found below it by name
    StatusBar* sbMain = nullptr;
    ListView* lvFolder = nullptr;
    ImageList* ilFolder = nullptr;
    ImageList* illvFolder = nullptr;
    QTimer* timerShowFiles = nullptr;
    QProgressBar* pbQueue = nullptr;  // the listing's progress
    ListView* lvPages = nullptr;
    ImageBox* ibMain = nullptr;
    PictureBox* PicViewImage = nullptr;
    PictureBox* PicTiff = nullptr;
    QScrollBar* hsbView = nullptr;
    QScrollBar* vsbView = nullptr;
    Splitter* splView = nullptr;
    PictureBox* picView = nullptr;
    PictureBox* PicMetadata = nullptr;
    TabStrip* tbsMetadata = nullptr;
    ListView* lvExif = nullptr;
    ListView* lvIPTC = nullptr;
    ListView* lvEditBatch = nullptr;    // the task records replayed by the "Optimized" preview
    const TaskBasket* tasks = nullptr;  // the task basket the lists show; read in place of lvEditBatch
    ListView* lvEdit = nullptr;
    ListView* lvEditPreview = nullptr;
    QPushButton* cmdPreviewView = nullptr;
    QPushButton* cmdPreviewType = nullptr;
    QPushButton* cmdApply = nullptr;
    QPushButton* cmdOK = nullptr;
    QMenu* mnuPreviewParent = nullptr;
    QMenu* mnuContextFolderParent = nullptr;
    QList<QAction*> mnuPreviewFit;
    QList<QAction*> mnuPreviewType;
    SelectionOutline* outline = nullptr;  // the outline the mouse crop draws
};

// What the concern asks of the main window.
class BrowsePreviewHost {
public:
    virtual ~BrowsePreviewHost();
    virtual void resize() = 0;      // subResize
    virtual void addToQueue() = 0;  // cmdAddToQueue_Click
    virtual void tbsMetadata_Click() = 0;
    // FolderThumbWidth x FolderThumbHeight, read at the start of every listing.
    virtual QSize folderThumbSize() = 0;
    // The scratch box of the task replay (frmFrameDummy's ibTemp); null when there is none.
    virtual ImageCore* taskScratchBox() = 0;
    // ReadFileEXIFInfo / ReadFileIPTCInfo: the metadata panel fills its lists from the shown file.
    virtual void readExifInfo(const QString& path) = 0;
    virtual void readIptcInfo(const QString& path) = 0;
    // Whether the listing reads (first) and writes (second) the desktop's shared thumbnail cache.
    virtual std::pair<bool, bool> thumbnailCacheUse() { return {false, false}; }
};

class BrowsePreview : public QObject {
    Q_OBJECT
public:
    // The controls must all be set; the file list's, preview box's and scroll bars' events are connected.
    // The window's shared flags are read and written by the file list, the preview and the mouse tools.
    BrowsePreview(const BrowsePreviewControls& controls, WindowFlags& flags, BrowsePreviewHost& host,
                  QObject* parent = nullptr);
    ~BrowsePreview() override;

    FolderBrowser& browser();
    PreviewDisplay& preview();
    PreviewMouseTools& mouse();

    // --- folder browsing
    void ftvBrowse_FolderSelected(const QString& path);
    void cmdThumbnailFolder_Click();
    void cmdDetailFolder_Click();
    // Files or folders from the command line or a drop (FolderBrowser::subOpenPaths); returns the folder.
    QString subOpenPaths(const QStringList& paths);
    void subRefresh();
    // --- preview
    // The fit mode and preview type taken from the checked menu entries (after the settings checked them).
    void subReadMenuChecks();
    void subShowItem(ListItem* row);
    void subFixedSizeTiff();
    void subShowViewPanes(bool showPreview, bool showMetadata);
    void cmdPreviewPrevious_Click();
    void cmdPreviewNext_Click();
    void cmdPreviewPrint_Click();
    void mnuPreviewFit_Click(int Index);
    void mnuPreviewType_Click(int Index);
    void subZoomStep(int direction);  // the zoom keys: +1 in, -1 out, 0 best fit
    // --- mouse tools
    void subClearSelection();

private:
    struct Parts;
    std::unique_ptr<Parts> m_p;
};
