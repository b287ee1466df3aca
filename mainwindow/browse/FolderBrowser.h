#pragma once
// Folder browsing of the main window: the deferred refill after a folder choice, the listing of a
// folder into the file list (thumbnail or details rows), the two view buttons and the file list's
// events. Works on the list view, the two image lists and a progress sink it is given, and asks the
// window for the rest through BrowseHost, so a test drives it without the window.
//
// What callers may rely on:
// - A row's Key and Tag are the file's exact path; Text is its name as the file system reports it.
// - A listing never starts inside a running listing's yield: a refill (or a relisting by the
//   thumbnail button) that comes due meanwhile runs once that listing has returned.
// - Cancelling (bCancelProcess = -1, set by a folder choice or a click on the bar) keeps the rows so far.
#include "mainwindow/windowflags/WindowFlags.h"
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class FileObject;
class ImageList;
class ListItem;
class ListView;
class ProgressSink;
class ThumbnailPrefetch;
struct FolderSettingsRecord;

// What the listing and the list events need of the main window.
class BrowseHost {
public:
    virtual ~BrowseHost();
    virtual void setFolderPanel(const QString& /*text*/) {}
    // Pages of a file on disk (the preview box's ImgFilePageCount); may raise.
    virtual int32_t filePageCount(const QString& path);
    virtual void showItem(ListItem* /*row*/) {}                       // subShowItem
    virtual void resize() {}                                          // subResize
    virtual void addToQueue() {}                                      // cmdAddToQueue_Click
    virtual void sortByColumn(ListView& /*list*/, int /*column*/) {}  // subSortListViewByColumn
    virtual void popupFolderMenu() {}                                 // mnuContextFolderParent at the pointer
};

namespace browse {
// The 44 listed extensions, lower case.
const QStringList& listedExtensions();
bool isListedExtension(const QString& lowerExt);
// The visible files of a folder, by name (case ignored), at most the first 32,767.
QStringList enumerateFiles(const QString& folder);
// A date and time in the locale's general format: short date and time with seconds.
QString generalDateText(const QDateTime& when);
constexpr int kMaxFolderFiles = 32767;
}

class FolderBrowser : public QObject {
    Q_OBJECT
public:
    FolderBrowser(ListView& lvFolder, ImageList& ilFolder, ImageList& illvFolder, ProgressSink& pbQueue,
                  FolderSettingsRecord& settings, BrowseHost& host, WindowFlags& flags, QObject* parent = nullptr);
    ~FolderBrowser() override;

    // Thumbnail size of the rows (FolderThumbWidth x FolderThumbHeight).
    int thumbWidth = 55;
    int thumbHeight = 40;
    // When set, read at the start of every listing (the window's working copies may change meanwhile).
    std::function<QSize()> thumbnailSize;
    // When set, read at the start of every listing: whether thumbnails are read from and written to the
    // desktop's shared thumbnail cache (none when unset).
    std::function<std::pair<bool, bool>()> thumbnailCache;
    // Worker threads that decode thumbnails ahead (0: one per core less one; -1: none, all on this thread).
    void setDecodeThreads(int threads);

    // --- events
    void ftvBrowse_FolderSelected(const QString& path);
    void timerShowFiles_Timer();
    void cmdThumbnailFolder_Click();
    void cmdDetailFolder_Click();
    void lvFolder_ColumnClick(int column);
    void lvFolder_ItemClick(ListItem* row);
    void lvFolder_DblClick();
    void lvFolder_KeyPress(int& keyAscii);
    void lvFolder_KeyUp(int keyCode, int shift);
    void lvFolder_MouseUp(int button, int shift, QPoint pos);
    void lvFolder_GotFocus();
    void lvFolder_OLEDragDrop();
    // Connects the list view's signals to the handlers above and the timer to its tick.
    void connectListSignals();

    void subShowFilesInFolder(const QString& path);
    // Lists the folder (after the same short wait as a folder choice), then selects the rows of the
    // exact paths in `select`, makes `show` current and shows it in the preview. A folder chosen
    // meanwhile drops the selection.
    void subOpenFolder(const QString& folder, const QStringList& select = {}, const QString& show = {});
    // Paths from the command line or a drop: the first one's folder (a folder itself, or a file's folder
    // with the given files of that folder selected and the first shown). Returns that folder ("" when
    // no path names an existing file or folder).
    QString subOpenPaths(const QStringList& paths);
    // Lists the shown folder again at once (F5, "Refresh"), keeping the selected rows that are still there.
    void subRefresh();

    QString strCurrentFolder;
    // The folder last pointed at by the listing (the hidden file list's path).
    const QString& fileMainPath() const { return m_fileMainPath; }
    QTimer& timerShowFiles() { return *m_activeTimer; }
    // Drives the deferred refill by the window's own timer instead of the browser's.
    void useTimer(QTimer* timer);
    bool listing() const { return m_listing; }
    // Listings that ran to their loop or stopped before it (for tests and the benchmark).
    int listingsStarted() const { return m_listingsStarted; }

private:
    // One listing of a folder, in the steps below.
    void listOnce(const QString& path);
    bool prepareListing(const QString& path);
    void applyThumbnailSize(bool thumbnails);
    std::vector<int> startPrefetch(const QStringList& names, const QString& folder, bool thumbnails);
    void listFile(const QString& folder, const QString& name, int i, int count, bool thumbnails, int aheadIndex);
    ListItem* addDetailRow(const QString& full, const QString& name, const QString& ext, FileObject* file,
                           QString& dimension);
    void fitTextColumns();
    bool addThumbnailRow(const QString& full, const QString& name, FileObject* file, int aheadIndex, QString& dimension,
                         ListItem*& row);
    void fillRowDetails(ListItem& row, const QString& full, const QString& dimension, FileObject* file, int32_t pages);
    void ensureFileIcon();
    void applyAfterListing();
    QString fileIconKey() const;

    ListView& m_lv;
    ImageList& m_ilFolder;
    ImageList& m_illvFolder;
    ProgressSink& m_progress;
    FolderSettingsRecord& m_settings;
    BrowseHost& m_host;
    WindowFlags& m_flags;  // strActiveList, intSelectedCount, bSkipPreview: shared with the basket list
    QTimer m_timer;
    QTimer* m_activeTimer = &m_timer;
    QString m_fileMainPath;
    bool m_listing = false;
    bool m_cacheRead = false, m_cacheWrite = false;
    bool m_pending = false;
    QString m_pendingPath;
    int m_listingsStarted = 0;
    int m_threads = 0;
    std::unique_ptr<ThumbnailPrefetch> m_prefetch;
    // What subOpenFolder or subRefresh asked for once that folder has been listed.
    struct AfterListing {
        QString folder;  // clean path; "" when nothing is asked
        QStringList select;
        QString current;
        bool showCurrent = false;
    };
    AfterListing m_after;
};
