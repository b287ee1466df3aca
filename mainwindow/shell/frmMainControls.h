#pragma once
// The controls and fields of the main window, by the names every part of the program uses. frmMain
// inherits them; the composition (frmMain_Compose.cpp) creates every control, and the layout pass
// (frmMain_Resize.cpp) places them.
#include "mainwindow/windowflags/WindowFlags.h"
#include <QList>
#include <QString>
#include <cstdint>

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QTimer;
class ClickLabel;
class ExplorerBar;
class FlowBar;
class FolderTree;
class ImageBox;
class ImageList;
class ListView;
class PictureBox;
class Splitter;
class StatusBar;
class TabStrip;

struct frmMainControls {
    // --- window
    StatusBar* sbMain = nullptr;   // panels "filename", "pages", "resolution", "queue", "metadata", "folder", "status"
    Splitter* splMain = nullptr;   // horizontal bar: splRight above, splLeft below
    Splitter* splRight = nullptr;  // picBrowse | splView
    Splitter* splView = nullptr;   // picView | PicMetadata
    Splitter* splLeft = nullptr;   // picFolder | PicQueue

    // --- browse pane
    PictureBox* picBrowse = nullptr;
    ClickLabel* lblBrowse = nullptr;
    TabStrip* tbsBrowse = nullptr;
    PictureBox* picFileSystem = nullptr;
    FolderTree* ftvBrowse = nullptr;
    QTimer* timerShowFiles = nullptr;
    ListView* lvEdit = nullptr;
    PictureBox* picEditBar = nullptr;
    QList<QPushButton*> cmdEditBar;  // 0..5

    // --- preview pane
    PictureBox* picView = nullptr;
    ClickLabel* Label4 = nullptr;
    FlowBar* picToolbarPreview = nullptr;
    QPushButton* cmdPreviewSave = nullptr;
    QPushButton* cmdPreviewType = nullptr;
    QPushButton* cmdPreviewPrint = nullptr;
    QPushButton* cmdPreviewView = nullptr;
    QPushButton* cmdPreviewPrevious = nullptr;
    QPushButton* cmdPreviewNext = nullptr;
    QPushButton* CmdPreviewEdit = nullptr;
    PictureBox* PicViewImage = nullptr;
    ImageBox* ibMain = nullptr;
    ImageBox* ibTemp = nullptr;     // hidden scratch box of the writers and builders
    PictureBox* PicTiff = nullptr;  // hidden; Tag = the shown file
    QScrollBar* hsbView = nullptr;
    QScrollBar* vsbView = nullptr;
    ExplorerBar* eb = nullptr;             // task pane, edit view only
    PictureBox* picDialog = nullptr;       // host of the task option panels and the edit buttons
    PictureBox* picEditPreview = nullptr;  // edit-view task list and its bar
    ListView* lvEditPreview = nullptr;
    QList<QPushButton*> cmdEditPreview;  // 0..5
    PictureBox* picContrast = nullptr;
    PictureBox* picBrightness = nullptr;
    PictureBox* picSharpen = nullptr;
    PictureBox* picBlur = nullptr;
    PictureBox* picFlip = nullptr;
    PictureBox* picResize = nullptr;
    PictureBox* picRotate = nullptr;
    PictureBox* picCrop = nullptr;
    PictureBox* picWatermark = nullptr;
    PictureBox* picText = nullptr;
    PictureBox* picNothing = nullptr;
    PictureBox* picCanvas = nullptr;
    PictureBox* picFrame = nullptr;
    PictureBox* picMask = nullptr;
    PictureBox* picShadow = nullptr;
    PictureBox* picRedEye = nullptr;
    PictureBox* picEditPanel = nullptr;
    QPushButton* cmdApply = nullptr;  // "Preview"
    QPushButton* cmdOK = nullptr;     // "Confirm"
    QPushButton* cmdReset = nullptr;
    QPushButton* cmdOriginalImage = nullptr;
    QComboBox* cboMergeStyle = nullptr;
    QComboBox* ComboFilter = nullptr;
    QComboBox* cboPosition = nullptr;
    QComboBox* comboFontSize = nullptr;
    QComboBox* ComboFontFamily = nullptr;

    // --- metadata pane
    PictureBox* PicMetadata = nullptr;
    ClickLabel* lblMetadata = nullptr;
    TabStrip* tbsMetadata = nullptr;
    ListView* lvExif = nullptr;
    ListView* lvIPTC = nullptr;
    FlowBar* picEXIFBar = nullptr;
    FlowBar* picIPTCBar = nullptr;
    QList<QPushButton*> cmdEXIFBar;  // 0..5
    QList<QPushButton*> cmdIPTCBar;  // 0..4
    ImageList* ilMetadata = nullptr;

    // --- folder pane
    PictureBox* picFolder = nullptr;
    ClickLabel* lblFolder = nullptr;
    FlowBar* PicToolbarFolder = nullptr;
    QPushButton* cmdBrowseSettings = nullptr;
    QPushButton* cmdBrowseAbout = nullptr;
    QPushButton* cmdThumbnailFolder = nullptr;
    QPushButton* cmdDetailFolder = nullptr;
    ListView* lvFolder = nullptr;
    ImageList* ilFolder = nullptr;    // thumbnails of the thumbnail view
    ImageList* illvFolder = nullptr;  // the generic file icon of the details view

    // --- basket pane
    PictureBox* PicQueue = nullptr;
    ClickLabel* lblQueue = nullptr;
    FlowBar* picLiveBar = nullptr;
    QPushButton* cmdAddToQueue = nullptr;
    QList<QPushButton*> cmdPages;  // 0..3
    ListView* lvPages = nullptr;
    FlowBar* PicToolBarQueue = nullptr;
    QPushButton* cmdBatchPrint = nullptr;
    QPushButton* cmdsaveAppend = nullptr;
    QPushButton* cmdCapture = nullptr;
    QPushButton* cmdTwainAcquire = nullptr;
    QPushButton* cmdSaveAs = nullptr;
    QProgressBar* pbQueue = nullptr;        // folder listing; a click asks it to stop
    QProgressBar* pbAddToBasket = nullptr;  // basket intake
    ImageList* ilPages = nullptr;
    QListWidget* lstUniqueFiles = nullptr;
    ListView* lvTemp = nullptr;

    // --- hidden window controls
    QListWidget* fileMain = nullptr;
    ListView* lvEditBatch = nullptr;  // the task records
    QLabel* pTemp = nullptr;
    QLabel* LTemp = nullptr;
    QLabel* imgQueue = nullptr;
    QLabel* imgMetadata = nullptr;
    QLabel* imgFolder = nullptr;
    ImageList* ilEdit = nullptr;  // task icons by task key

    // --- pictures of the picture buttons (hidden holders)
    QLabel* picSaveMultiPage = nullptr;
    QLabel* picDetailFolder = nullptr;
    QLabel* picThumbnailFolder = nullptr;
    QLabel* picAddToQueue = nullptr;
    QLabel* picBrowseSettings = nullptr;
    QLabel* picBrowseAbout = nullptr;
    QLabel* picPreviewView = nullptr;
    QLabel* picPreviewPrevious = nullptr;
    QLabel* picPreviewNext = nullptr;
    QLabel* picPreviewType = nullptr;
    QLabel* picPreviewSave = nullptr;
    QLabel* picBatchPrint = nullptr;
    QLabel* picMetadataEdit = nullptr;
    QLabel* picMetadataAdd = nullptr;
    QLabel* picPreviewEdit = nullptr;
    QLabel* picPreviewPrint = nullptr;
    QLabel* picTwainAcquire = nullptr;
    QLabel* picCapture = nullptr;
    QLabel* picSaveAppend = nullptr;
    QLabel* picMultiPage = nullptr;  // the task pane's special-group picture
    QList<QLabel*> IconEditbar;      // 0..5 (4 and 5: move up and down)
    QLabel* IconReset = nullptr;
    QLabel* IconOriginalImage = nullptr;

    // --- pop-up menus (never in a menu bar)
    QMenu* mnuPreviewParent = nullptr;
    QList<QAction*> mnuPreview;  // 0..5, separators at 1 and 5
    QMenu* mnuSavePreviewAsParent = nullptr;
    QList<QAction*> mnuSavePreviewAs;  // 0..2
    QMenu* mnuPreviewFitParent = nullptr;
    QList<QAction*> mnuPreviewFit;  // 0 "Best Fit", 1 "Actual Size"
    QMenu* mnuPreviewTypeParent = nullptr;
    QList<QAction*> mnuPreviewType;  // 0 "Original", 1 "Optimized"
    QMenu* mnuContextFolderParent = nullptr;
    QAction* mnuContextFolder = nullptr;
    QAction* mnuContextFolderRefresh = nullptr;  // "Refresh" (F5)
    QMenu* mnuContextBasket = nullptr;
    QList<QAction*> mnuContext;  // 0..5, separator at 3
    QMenu* mnuSaveAsParent = nullptr;
    QList<QAction*> mnuSaveAs;  // 0..3
    QMenu* mnuAboutParent = nullptr;
    QList<QAction*> mnuAbout;  // 0..4, separator at 2

    // --- fields
    WindowFlags flags;            // the ones the concerns share, handed to each by reference
    bool bSnapshotShown = false;  // the preview shows the last confirmed image
};
