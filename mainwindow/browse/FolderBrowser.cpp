/*
 * Fills a list view with the picture files of a chosen folder, as thumbnail or detail rows, and
 * answers the list's events. A folder choice stores the path and starts a one-shot timer; its
 * tick, a refresh or the thumbnail button enters subShowFilesInFolder, which repeats listOnce
 * until no request is waiting. The listing yields to the event loop between files, so handlers can
 * run in the middle of it: m_listing, m_pending and bCancelProcess keep such calls from nesting.
 * The full path serves as row key, row tag and thumbnail key, which lets selections and icons be
 * found again later.
 */
#include "mainwindow/browse/FolderBrowser.h"
#include "core/ErrorTrap.h"
#include "foundation/files/FileHelpers.h"
#include "platform/filesystem/FileSystemObject.h"
#include "core/Globals.h"
#include "core/Interaction.h"
#include "core/KeyCodes.h"
#include "platform/listview/ListView.h"
#include "foundation/imaging/LoadPic.h"
#include "core/LongOperation.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/browse/ThumbnailPrefetch.h"
#include "core/VbError.h"
#include "foundation/imaging/clsImageHeaderInfo.h"
#include "platform/imagebox/state/ExifOrientation.h"
#include "foundation/imaging/cGDIP.h"
#include <tuple>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QLocale>
#include <QMimeDatabase>
#include <QPainter>
#include <QStyle>
#include <utility>

BrowseHost::~BrowseHost() = default;

// The default for a host that does not count pages: one page, the same value listFile starts from.
int32_t BrowseHost::filePageCount(const QString&) { return 1; }

namespace browse {

const QStringList& listedExtensions()
{
    static const QStringList l{"jpg", "jpeg", "jpe", "jfi",  "jfif", "tif", "tiff", "gif", "bmp", "dib", "rle",
                               "pcx", "png",  "wap", "wbm",  "wbmp", "psd", "psp",  "pic", "pix", "pxr", "xpm",
                               "dcx", "sgi",  "rgb", "rgba", "bw",   "wmf", "emf",  "pbm", "pgm", "ppm", "jng",
                               "mng", "koa",  "pcd", "ras",  "tga",  "vda", "vst",  "icb", "cut", "iff", "lbm"};
    return l;
}

// The comparison is case-sensitive, so callers lower the extension first: "JPG" would not be
// found.
bool isListedExtension(const QString& lowerExt) { return listedExtensions().contains(lowerExt); }

QStringList enumerateFiles(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    // The cap counts files of every type, because extensions are tested later in listFile. Of
    // 40,000 files the last 7,233 by name are not looked at, even if they are pictures.
    if (names.size() > kMaxFolderFiles)
        names = names.mid(0, kMaxFolderFiles);
    return names;
}

QString generalDateText(const QDateTime& when)
{
    // An unset date becomes an empty text, which leaves its cell blank.
    if (!when.isValid())
        return {};
    const QLocale loc = QLocale::system();
    // With "HH:mm:ss t" the first removal leaves "HH:mm:ss"; the second takes out a t that has no
    // space before it or remains from a longer run such as "tttt".
    QString timeFormat = loc.timeFormat(QLocale::LongFormat);
    // The long format may name the time zone; the general date shows the time alone.
    timeFormat.remove(QStringLiteral(" t")).remove(u't');
    return loc.toString(when.date(), QLocale::ShortFormat) + u' ' + loc.toString(when.time(), timeFormat.trimmed());
}

}  // namespace browse

namespace {
const QString kFileIconKey = QStringLiteral("file");

// The extension of the last path component, lower case ("" when it has none).
QString lowerExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}
}

FolderBrowser::FolderBrowser(ListView& lvFolder, ImageList& ilFolder, ImageList& illvFolder, ProgressSink& pbQueue,
                             FolderSettingsRecord& settings, BrowseHost& host, WindowFlags& flags, QObject* parent)
    : QObject(parent), m_lv(lvFolder), m_ilFolder(ilFolder), m_illvFolder(illvFolder), m_progress(pbQueue),
      m_settings(settings), m_host(host), m_flags(flags)
{
    // The single-shot wait of 200 ms is restarted by each choice, so walking quickly through a
    // tree lists only the folder where the user stops.
    m_timer.setInterval(200);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &FolderBrowser::timerShowFiles_Timer);
}

FolderBrowser::~FolderBrowser() = default;

void FolderBrowser::useTimer(QTimer* timer)
{
    // Passing the timer already in use is ignored; going on would also cut short a wait in
    // progress.
    if (!timer || timer == m_activeTimer)
        return;
    // The old timer is stopped and disconnected first, otherwise both could start listings. A wait
    // already running on it is not carried over, and the new timer is only pointed at, not owned,
    // so it has to outlive its use here.
    m_activeTimer->stop();
    disconnect(m_activeTimer, &QTimer::timeout, this, &FolderBrowser::timerShowFiles_Timer);
    m_activeTimer = timer;
    m_activeTimer->setInterval(200);
    m_activeTimer->setSingleShot(true);
    connect(m_activeTimer, &QTimer::timeout, this, &FolderBrowser::timerShowFiles_Timer);
}

void FolderBrowser::setDecodeThreads(int threads)
{
    m_threads = threads;
    // The thread count is given when the prefetch is built, so the old one is dropped and the next
    // thumbnail listing builds another. A listing in progress finds the pointer null and decodes
    // its remaining files in the loop.
    m_prefetch.reset();
}

void FolderBrowser::connectListSignals()
{
    // Call this once per browser: these connections are not unique, so a second call would make
    // each handler run twice per signal.
    connect(&m_lv, &ListView::ColumnClick, this, &FolderBrowser::lvFolder_ColumnClick);
    connect(&m_lv, &ListView::ItemClick, this, &FolderBrowser::lvFolder_ItemClick);
    connect(&m_lv, &ListView::DblClick, this, &FolderBrowser::lvFolder_DblClick);
    connect(&m_lv, &ListView::KeyPress, this, &FolderBrowser::lvFolder_KeyPress);
    connect(&m_lv, &ListView::KeyUp, this, [this](int code, Qt::KeyboardModifiers m) { lvFolder_KeyUp(code, int(m)); });
    connect(&m_lv, &ListView::MouseUp, this, [this](Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint p) {
        // Buttons become the numbers lvFolder_MouseUp expects: 2 for right, 4 for middle, and 1
        // for anything else.
        lvFolder_MouseUp(b == Qt::RightButton ? 2 : b == Qt::MiddleButton ? 4 : 1, int(m), p);
    });
    connect(&m_lv, &ListView::GotFocus, this, &FolderBrowser::lvFolder_GotFocus);
    connect(&m_lv, &ListView::OLEDragDrop, this, [this](QPoint) { lvFolder_OLEDragDrop(); });
}

// ---------------------------------------------------------------- folder choice and deferred refill

void FolderBrowser::ftvBrowse_FolderSelected(const QString& path)
{
    ignoringErrors([&] {
        if (path.isEmpty())
            return;
        // Asks a running listing to stop at its next check. When none runs, the flag is cleared as
        // the next listing begins its loop.
        bCancelProcess = -1;
        strCurrentFolder = path;
        // A selection waiting for another folder is dropped. Cleaned paths are compared, so
        // "/a/b/" and "/a/b" count as the same folder and a request just stored by subOpenFolder
        // survives.
        if (QDir::cleanPath(path) != m_after.folder)
            m_after = {};
        // A folder that does not exist still becomes strCurrentFolder and cancels the running
        // listing, but it does not start the wait.
        const bool exists = FileSystem ? FileSystem->FolderExists(path) : QFileInfo(path).isDir();
        if (exists)
            m_activeTimer->start();  // each choice restarts the wait
    });
}

void FolderBrowser::timerShowFiles_Timer()
{
    m_activeTimer->stop();
    // The browser's own listing is let through, since subShowFilesInFolder can queue the request.
    // Any other long command makes the timer try again after another interval.
    if (!m_listing && LongOperation::busy()) {
        // Another long command is yielding: come back when it may have ended.
        m_activeTimer->start();
        return;
    }
    subShowFilesInFolder(strCurrentFolder);
}

void FolderBrowser::subShowFilesInFolder(const QString& path)
{
    // Reached from inside a listing's yield. There is one waiting slot and a later request
    // overwrites an earlier one: if B and then C are asked for while A is being listed, A is
    // followed by C alone.
    if (m_listing) {
        m_pending = true;
        m_pendingPath = path;
        return;
    }
    m_listing = true;
    QString next = path;
    for (;;) {
        listOnce(next);
        // With another listing waiting, the stored selection is left for it instead of being
        // applied to rows about to be cleared.
        if (!m_pending)
            applyAfterListing();
        // Tested again because applyAfterListing calls the host; a request queued during that call
        // has to be served before m_listing falls, or it would be left waiting.
        if (!m_pending)
            break;
        m_pending = false;
        next = m_pendingPath;
    }
    m_listing = false;
}

void FolderBrowser::subOpenFolder(const QString& folder, const QStringList& select, const QString& show)
{
    // Stored before the folder is chosen, because ftvBrowse_FolderSelected keeps m_after only if
    // its folder matches. An empty show leaves the preview as it is.
    m_after = {QDir::cleanPath(folder), select, show, !show.isEmpty()};
    ftvBrowse_FolderSelected(folder);
}

QString FolderBrowser::subOpenPaths(const QStringList& paths)
{
    // The first path that exists decides. Given /p/gone.jpg, /p/a.jpg, /q/b.jpg and /p/c.jpg, the
    // folder is /p, a and c are selected, a is shown, and b is passed over.
    for (const QString& p : paths) {
        const QFileInfo first(p);
        if (first.isDir()) {
            const QString folder = first.absoluteFilePath();
            subOpenFolder(folder);
            return folder;
        }
        if (!first.isFile())
            continue;
        const QString folder = first.absolutePath();
        QStringList select;
        for (const QString& q : paths) {
            const QFileInfo f(q);
            if (f.isFile() && f.absolutePath() == folder)
                select << f.absoluteFilePath();
        }
        subOpenFolder(folder, select, first.absoluteFilePath());
        return folder;
    }
    return {};
}

void FolderBrowser::subRefresh()
{
    // The folder last listed goes before the one last chosen, which may still be waiting for its
    // timer.
    const QString folder = m_fileMainPath.isEmpty() ? strCurrentFolder : m_fileMainPath;
    if (folder.isEmpty())
        return;
    AfterListing after;
    after.folder = QDir::cleanPath(folder);
    // Keys are collected instead of row pointers, because the listing clears the list and the old
    // rows go with it.
    for (ListItem* r : m_lv.SelectedItems())
        after.select << r->Key();
    if (ListItem* cur = m_lv.currentItem())
        after.current = cur->Key();
    m_after = after;
    // Stops a waiting tick, so it does not list again right after this refresh.
    m_activeTimer->stop();
    subShowFilesInFolder(folder);
}

void FolderBrowser::applyAfterListing()
{
    // A request for another folder stays stored until that folder is listed or a different choice
    // drops it.
    if (m_after.folder.isEmpty() || QDir::cleanPath(m_fileMainPath) != m_after.folder)
        return;
    // Taken out before it is used, so a request stored while the host is being called is neither
    // overwritten nor lost.
    const AfterListing after = std::exchange(m_after, {});
    ignoringErrors([&] {
        // The current row is looked up by key, then the first selected path is tried. If neither
        // has a row any more, nothing is selected.
        ListItem* current = m_lv.find(after.current);
        if (!current && !after.select.isEmpty())
            current = m_lv.find(after.select.first());
        if (!current)
            return;
        m_lv.setSelectedItem(current);
        for (const QString& key : after.select)
            if (ListItem* r = m_lv.find(key))
                r->setSelected(true);
        current->EnsureVisible();
        const int n = m_lv.SelectedCount();
        // The shared counter holds 16 bits, so 40,000 selected rows are recorded as 32,767 instead
        // of wrapping to a negative number.
        m_flags.intSelectedCount = int16_t(qMin(n, 32767));
        if (after.showCurrent) {
            m_flags.bSkipPreview = false;
            m_host.showItem(current);
            m_host.resize();
        }
    });
}

// ---------------------------------------------------------------- the listing

void FolderBrowser::listOnce(const QString& path)
{
    // Counted before any check, so a listing refused by the steps below is included.
    ++m_listingsStarted;
    if (!prepareListing(path))
        return;

    bool exists = false;
    try {
        exists = fncPathExists(path, true);
    } catch (...) {
        return;  // a bad file name (52) or anything else: nothing to list
    }
    if (!exists)
        return;
    QStringList names;
    ignoringErrors([&] { names = browse::enumerateFiles(path); });
    // Set before the test for an empty folder, so that a folder without files also counts as
    // listed: subRefresh then returns to it and applyAfterListing recognises it.
    m_fileMainPath = path;
    if (names.isEmpty())
        return;

    LongOperation op;  // clears bCancelProcess and holds the busy guard while the listing yields
    ignoringErrors([&] {
        m_progress.setRange(int(names.size()));
        m_progress.setValue(0);
        m_progress.setBarVisible(true);
    });

    QString folder = path;
    fncAddBackslash(folder);
    // Read once, so that each row of this run is built the same way even if a view button changes
    // the setting during a yield.
    const bool thumbnails = m_settings.view == 0;
    // Has to come before startPrefetch, which hands the thumbnail size and the cache flags set
    // here to the workers.
    applyThumbnailSize(thumbnails);
    const std::vector<int> aheadIndex = startPrefetch(names, folder, thumbnails);

    const int count = int(names.size());
    for (int i = 0; i < count; ++i) {
        // The flag is tested before the yield, so a cancel raised while events run ahead of file 5
        // still lets file 5 be added and stops at file 6.
        if (bCancelProcess == -1) {
            bCancelProcess = 0;
            break;
        }
        QCoreApplication::processEvents();
        listFile(folder, names.at(i), i, count, thumbnails, aheadIndex[size_t(i)]);
    }
    // Reached after a cancel as well as after a full run, so the prefetch does not carry on for
    // rows that will not be added.
    if (m_prefetch)
        m_prefetch->stop();
    fitTextColumns();
    ignoringErrors([&] { m_progress.setBarVisible(false); });
    // A cancel raised during the last file meets no further test in the loop; clearing it here
    // keeps it from lingering after the listing.
    bCancelProcess = 0;
}

// The name (with its thumbnail or icon), the resolution and the other details are read whole: the
// columns widen to their texts, within a bound, unless the user sized them.
void FolderBrowser::fitTextColumns()
{
    ignoringErrors([&] {
        // The first column may take seven tenths of the list but never less than 220: a width of
        // 1000 allows 700, while a width of 200 would give 140 and so allows 220.
        m_lv.fitColumnToContents(1, std::max(220, m_lv.width() * 7 / 10));
        for (int column = 2; column <= m_lv.ColumnCount(); ++column)
            m_lv.fitColumnToContents(column, 200);
    });
}

// Preparation: the folder panel and an empty list. An error is dispatched by its number; false ends
// the listing.
bool FolderBrowser::prepareListing(const QString& path)
{
    const QString routine = QStringLiteral("FrmMain.subShowFilesInFolder");
    // True means go on with the next step.
    auto prep = [&](int32_t step, auto&& body) -> bool {
        try {
            body();
            return true;
        } catch (...) {
            int32_t number = 0;
            QString description;
            describeException(std::current_exception(), number, description);
            // Three outcomes: some errors end the listing quietly, errUnexpected counts the step
            // as passed, and unlisted numbers reset the flag and the bar before being reported
            // with their step number.
            switch (number) {
            case vb::errInvalidPropertyValue:
            case 68: return false;
            case vb::errUnexpected: return true;
            case vb::errOutOfMemory:
                MsgBox(QStringLiteral("The system is low on memory!\r\nPlease free up some memory and try running "
                                      "again."),
                       vbmsg::vbCritical);
                return false;
            default:
                bCancelProcess = 0;
                m_progress.setBarVisible(false);
                reportToGlobalErrorHandler(description, number, step, routine);
                return false;
            }
        }
    };
    // The chain stops at the first false. Rows are cleared and the view lets go of its image list
    // before that list is emptied, so the view does not refer to it while its images are removed.
    return prep(1, [&] { TrappingString = QStringLiteral("Showing files from selected folder"); })
           && prep(2, [&] { m_host.setFolderPanel(QStringLiteral("Current Folder - ") + path); })
           && prep(3, [&] { m_lv.Clear(); }) && prep(4, [&] { m_lv.setSmallIcons(nullptr); })
           && prep(5, [&] { m_ilFolder.Clear(); });
}

// The thumbnail size read anew, the file icon of the details view, and the empty thumbnail list sized.
void FolderBrowser::applyThumbnailSize(bool thumbnails)
{
    if (thumbnailSize) {
        // A size with a zero or negative side is ignored and the previous one stays in force.
        const QSize s = thumbnailSize();
        if (s.width() > 0 && s.height() > 0) {
            thumbWidth = s.width();
            thumbHeight = s.height();
        }
    }
    ensureFileIcon();
    // Reset first, so without a callback the shared cache is neither read nor written.
    m_cacheRead = m_cacheWrite = false;
    if (thumbnailCache)
        std::tie(m_cacheRead, m_cacheWrite) = thumbnailCache();
    // The size is changed only while the list holds no images, which is the state prepareListing
    // leaves behind.
    if (thumbnails && m_ilFolder.Count() == 0 && m_ilFolder.ImageSize() != QSize(thumbWidth, thumbHeight))
        ignoringErrors([&] { m_ilFolder.setImageSize(QSize(thumbWidth, thumbHeight)); });
}

// The thumbnails of the common formats are decoded ahead on worker threads, in file order. The result
// holds, per file, its place in the prefetch (-1: decoded in the loop).
std::vector<int> FolderBrowser::startPrefetch(const QStringList& names, const QString& folder, bool thumbnails)
{
    std::vector<int> aheadIndex(size_t(names.size()), -1);
    // A negative thread count switches the prefetch off, and each index stays -1.
    if (thumbnails && m_threads >= 0) {
        QStringList ahead;
        for (int i = 0; i < names.size(); ++i) {
            const QString ext = lowerExtension(names.at(i));
            if (browse::isListedExtension(ext) && ThumbnailPrefetch::decodedAhead(ext)) {
                // The place in the shorter ahead list, not in names. If jpg and png are decoded
                // ahead, a.jpg, b.txt and c.png give 0, -1 and 1.
                aheadIndex[size_t(i)] = int(ahead.size());
                ahead << folder + names.at(i);
            }
        }
        if (!ahead.isEmpty()) {
            // Built on first use and kept for later listings until setDecodeThreads drops it.
            if (!m_prefetch)
                m_prefetch = std::make_unique<ThumbnailPrefetch>(m_threads);
            m_prefetch->start(ahead, thumbWidth, thumbHeight, 0xFFFFFF, {m_cacheRead, m_cacheWrite});
        }
    }
    return aheadIndex;
}

// One file of the listing (index i of count): its row with the thumbnail or the file icon, the
// dimensions and the file's details. Files of unlisted types get no row.
void FolderBrowser::listFile(const QString& folder, const QString& name, int i, int count, bool thumbnails,
                             int aheadIndex)
{
    const QString full = folder + name;
    int32_t pages = 1;
    std::shared_ptr<FileObject> file;
    // If this fails, file stays null: the row takes its name from the directory listing, and its
    // size, type and dates stay blank.
    ignoringErrors([&] { file = FileSystem ? FileSystem->GetFile(full) : std::make_shared<FileObject>(full); });
    const QString ext = lowerExtension(name);
    // Leaves before the progress is set, so the bar waits at an unlisted file and catches up at
    // the next listed one: after two skipped files the third moves it from 0 to 3.
    if (!browse::isListedExtension(ext))
        return;
    TrappingString = QStringLiteral("Displaying files from selected folder - '") + QString::number(count)
                     + QStringLiteral("' ") + QStringLiteral(" - ") + name;
    QCoreApplication::processEvents();

    QString dimension;
    // Only TIFF files are asked for their page count; others keep 1, as does a TIFF whose count
    // fails.
    if (ext == u"tif" || ext == u"tiff")
        ignoringErrors([&] { pages = m_host.filePageCount(full); });

    ListItem* row = nullptr;
    if (!thumbnails)
        row = addDetailRow(full, name, ext, file.get(), dimension);
    else
        addThumbnailRow(full, name, file.get(), aheadIndex, dimension, row);

    // The row is null when adding it failed. No events are processed between adding and filling,
    // so the pointer cannot go stale through a nested handler.
    if (row)
        fillRowDetails(*row, full, dimension, file.get(), pages);
    ignoringErrors([&] { m_progress.setValue(i + 1); });
}

// The details view's row: the file icon, and the dimensions read from the header of the formats that
// have a header reader.
ListItem* FolderBrowser::addDetailRow(const QString& full, const QString& name, const QString& ext, FileObject* file,
                                      QString& dimension)
{
    ListItem* row = nullptr;
    ignoringErrors([&] {
        clsImageHeaderInfo header;
        if (ext == u"tiff" || ext == u"tif" || ext == u"jpeg" || ext == u"jpg" || ext == u"png") {
            header.ReadJPEG_TIFF_PNG_Header(full);
            // The upright size, as the thumbnail, the preview and every output show a turned photo.
            const QSize upright =
                exiforientation::uprightSize(QSize(header.Width(), header.Height()), exiforientation::ofFile(full));
            // A photo stored as 4000 by 3000 at 24 bits with a quarter turn is listed as "3000 X
            // 4000 X 24". The text is set only after the header was read, so a failed read leaves
            // it empty.
            dimension = QStringLiteral("%1 X %2 X %3")
                            .arg(upright.width())
                            .arg(upright.height())
                            .arg(int(header.BitsPerPixel()));
        } else if (ext == u"bmp" || ext == u"gif") {
            header.ReadGIF_BMP_Header(full);
            dimension =
                QStringLiteral("%1 X %2 X %3").arg(header.Width()).arg(header.Height()).arg(int(header.BitsPerPixel()));
        }
    });
    ignoringErrors([&] {
        // prepareListing detached the image list, so the first row attaches it again and later
        // rows find it in place.
        if (m_lv.SmallIcons() != &m_illvFolder)
            m_lv.setSmallIcons(&m_illvFolder);
    });
    ignoringErrors([&] { row = m_lv.Add(0, full, file ? file->Name() : name, {}, fileIconKey()); });
    return row;
}

namespace {
// The thumbnail of a file no picture can be made of: its type's icon centred on white, so the thumbnail
// view lists every file the details view lists.
QImage placeholderThumbnail(const QString& full, int w, int h)
{
    // At least one pixel each way, since a QImage with a zero side would be null and could not be
    // painted on.
    QImage out(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    out.fill(Qt::white);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(full);
    // Tries the theme's icon for the exact type, then its generic one; the style's plain file icon
    // is the last resort.
    QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    // Leaves a margin of two pixels on the shorter side: a 55 by 40 thumbnail asks for a 36 pixel
    // icon, drawn at 9, 2 if it comes in that size.
    const int side = std::max(1, std::min(out.width(), out.height()) - 4);
    const QPixmap pm = icon.pixmap(side, side);
    QPainter p(&out);
    p.drawPixmap((out.width() - pm.width()) / 2, (out.height() - pm.height()) / 2, pm);
    return out;
}

// "w x h" from the header reader, for a file without a thumbnail; empty when the header gives no size.
QString headerDimension(const QString& full)
{
    const QString ext = lowerExtension(full);
    clsImageHeaderInfo header;
    try {
        if (ext == u"tiff" || ext == u"tif" || ext == u"jpeg" || ext == u"jpg" || ext == u"png")
            header.ReadJPEG_TIFF_PNG_Header(full);
        else if (ext == u"bmp" || ext == u"gif")
            header.ReadGIF_BMP_Header(full);
    } catch (...) {
        return {};
    }
    if (header.Width() <= 0 || header.Height() <= 0)
        return {};
    return QStringLiteral("%1 x %2").arg(header.Width()).arg(header.Height());
}
}

// The thumbnail view's row: the picture decoded ahead or here, or the type's placeholder when no
// picture can be made (false then).
bool FolderBrowser::addThumbnailRow(const QString& full, const QString& name, FileObject* file, int aheadIndex,
                                    QString& dimension, ListItem*& row)
{
    QImage picture;
    int32_t w = 0, h = 0;
    bool known = false;
    if (m_prefetch && aheadIndex >= 0) {
        ThumbnailPrefetch::Result r = m_prefetch->take(aheadIndex);
        // known means the outcome is settled, even if the picture is null. A file found
        // undecodable ahead therefore goes straight to the placeholder without a second attempt.
        if (r.known) {
            known = true;
            picture = std::move(r.picture);
            w = r.width;
            h = r.height;
        }
    }
    // Covers files without a settled prefetch result, and only when the cache may be read or
    // written; the function passed in decodes the picture itself.
    if (!known && (m_cacheRead || m_cacheWrite)) {
        ThumbnailPrefetch::Result r = ThumbnailPrefetch::throughCache(
            currentGdip(), full, thumbWidth, thumbHeight, 0xFFFFFF, {m_cacheRead, m_cacheWrite},
            [&full](int fw, int fh, int32_t& aw, int32_t& ah) { return LoadPic(full, 1, fw, fh, 0xFFFFFF, aw, ah); });
        if (r.known) {
            known = true;
            picture = std::move(r.picture);
            w = r.width;
            h = r.height;
        }
    }
    // The last source, used when neither the prefetch nor the cache settled the file. It also
    // fills in w and h.
    if (!known)
        picture = LoadPic(full, 2, thumbWidth, thumbHeight, 0xFFFFFF, w, h);
    const bool made = !picture.isNull();
    if (!made) {
        picture = placeholderThumbnail(full, thumbWidth, thumbHeight);
        dimension = headerDimension(full);
    } else if (w > 0 && h > 0) {
        dimension = QStringLiteral("%1 x %2").arg(w).arg(h);
    }
    // The image goes in before the row, because the row names it by the same full path as its icon
    // key.
    ignoringErrors([&] { m_ilFolder.Add(full, QPixmap::fromImage(picture)); });
    ignoringErrors([&] {
        if (m_lv.SmallIcons() != &m_ilFolder)
            m_lv.setSmallIcons(&m_ilFolder);
    });
    ignoringErrors([&] { row = m_lv.Add(0, full, file ? file->Name() : name, {}, full); });
    // Tells whether a real picture was made, not whether the row was added; that shows in row,
    // which stays null on failure.
    return made;
}

// The row's tag and sub-items: dimensions, size, pages, type and the three dates.
void FolderBrowser::fillRowDetails(ListItem& row, const QString& full, const QString& dimension, FileObject* file,
                                   int32_t pages)
{
    // Each cell is guarded on its own, so an error in one, such as an unreadable date, leaves only
    // that cell blank.
    ignoringErrors([&] { row.setTag(full); });
    ignoringErrors([&] { row.setSubItem(1, dimension); });
    if (file) {
        ignoringErrors([&] { row.setSubItem(2, fncFormatFileSize(file->Size(), m_settings.FileSize)); });
        ignoringErrors([&] { row.setSubItem(3, QString::number(pages)); });
        ignoringErrors([&] { row.setSubItem(4, file->Type()); });
        ignoringErrors([&] { row.setSubItem(5, browse::generalDateText(file->DateCreated())); });
        ignoringErrors([&] { row.setSubItem(6, browse::generalDateText(file->DateLastModified())); });
        ignoringErrors([&] { row.setSubItem(7, browse::generalDateText(file->DateLastAccessed())); });
    } else {
        ignoringErrors([&] { row.setSubItem(3, QString::number(pages)); });
    }
}

// ---------------------------------------------------------------- view buttons

QString FolderBrowser::fileIconKey() const { return m_illvFolder.Count() > 0 ? m_illvFolder.Key(1) : QString(); }

void FolderBrowser::ensureFileIcon()
{
    ignoringErrors([&] {
        // An empty key also leads to a rebuild, because fileIconKey returns the first image's key
        // and rows need it to find their icon.
        if (m_illvFolder.Count() == 0 || m_illvFolder.Key(1).isEmpty()) {
            m_illvFolder.Clear();
            const QSize s = m_illvFolder.ImageSize();
            m_illvFolder.Add(kFileIconKey, QApplication::style()->standardIcon(QStyle::SP_FileIcon).pixmap(s));
        }
    });
}

void FolderBrowser::cmdDetailFolder_Click()
{
    ignoringErrors([&] {
        // Only the icons change here. Texts stay as the last listing wrote them, so a thumbnail
        // listing's "w x h" is kept until the folder is listed again.
        m_settings.view = 3;
        ensureFileIcon();
        m_lv.setSmallIcons(&m_illvFolder);
        const QString icon = fileIconKey();
        for (int i = 1; i <= m_lv.Count(); ++i)
            m_lv.Item(i)->setSmallIcon(icon);
    });
    fitTextColumns();
}

void FolderBrowser::cmdThumbnailFolder_Click()
{
    bool relist = false;
    ignoringErrors([&] {
        m_settings.view = 0;
        // Thumbnails from an earlier thumbnail listing are still held, and each row's key is its
        // image's key, so switching back needs no decoding. A details listing left the list empty,
        // so the folder has to be listed anew.
        if (m_ilFolder.Count() > 0) {
            m_lv.setSmallIcons(&m_ilFolder);
            for (int i = 1; i <= m_lv.Count(); ++i) {
                ListItem* row = m_lv.Item(i);
                row->setSmallIcon(row->Key());
            }
        } else {
            relist = true;
        }
    });
    // Runs outside the guarded block. If a listing is in progress, this request is queued behind
    // it.
    if (relist)
        subShowFilesInFolder(m_fileMainPath);
    else
        fitTextColumns();
}

// ---------------------------------------------------------------- file-list events

void FolderBrowser::lvFolder_ColumnClick(int column)
{
    ignoringErrors([&] { m_host.sortByColumn(m_lv, column); });
}

void FolderBrowser::lvFolder_ItemClick(ListItem*)
{
    ignoringErrors([&] {
        const int n = m_lv.SelectedCount();
        m_flags.intSelectedCount = int16_t(qMin(n, 32767));
        // One selected row or none allows previews again, which ends the suppression set by a
        // drop; with a larger selection the flag keeps its value.
        if (n < 2)
            m_flags.bSkipPreview = false;
    });
}

void FolderBrowser::lvFolder_DblClick()
{
    ignoringErrors([&] { m_host.addToQueue(); });
}

void FolderBrowser::lvFolder_KeyPress(int& keyAscii)
{
    ignoringErrors([&] {
        // In an empty list Return must not reach the add command, as there is nothing to add.
        if (m_lv.Count() == 0)
            return;
        if (keyAscii == vbkey::asciiReturn)
            m_host.addToQueue();
        else if (keyAscii == vbkey::asciiCtrlA)
            m_lv.selectAll();
    });
}

void FolderBrowser::lvFolder_KeyUp(int keyCode, int)
{
    ignoringErrors([&] {
        // Only the arrow keys move the preview along; the selected row is read on release, after
        // the list has moved it.
        if (!vbkey::isArrowKey(keyCode))
            return;
        if (m_flags.bSkipPreview)
            return;
        if (ListItem* row = m_lv.SelectedItem())
            m_host.showItem(row);
        m_host.resize();
    });
}

void FolderBrowser::lvFolder_MouseUp(int button, int, QPoint)
{
    ignoringErrors([&] {
        if (m_lv.Count() == 0)
            return;
        // A right click opens the menu and returns, leaving the preview and the focus untouched.
        if (button == 2) {
            m_host.popupFolderMenu();
            return;
        }
        // After a drop the flag is set and the release skips the preview, but the list still takes
        // the focus.
        if (!m_flags.bSkipPreview) {
            if (ListItem* row = m_lv.SelectedItem())
                m_host.showItem(row);
            m_host.resize();
        }
        m_lv.setFocus();
    });
}

void FolderBrowser::lvFolder_GotFocus() { m_flags.strActiveList = QStringLiteral("lvFolder"); }

void FolderBrowser::lvFolder_OLEDragDrop() { m_flags.bSkipPreview = true; }
