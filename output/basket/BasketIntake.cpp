/*
 * Brings selected file rows into the basket by two roads that share their helpers: a file of fewer
 * than two pages becomes one row, a longer one becomes a page file and a row for each page. Each
 * road first collects the single-row files not yet in the basket, starts their thumbnails on
 * workers, then walks the rows in the same order and picks up each picture at its turn. Events are
 * processed between rows, so the window stays alive and the lists may change under way. A busy
 * guard keeps a second run out, and chosen errors cost just the file or page they occur in.
 */
#include "output/basket/BasketIntake.h"
#include "core/OutsideImageReader.h"
#include "output/basket/BasketEntry.h"
#include "core/ErrorTrap.h"
#include "foundation/files/FileHelpers.h"
#include "platform/filesystem/FileSystemObject.h"
#include "core/Globals.h"
#include "platform/imagebox/view/ImgView.h"
#include "platform/listview/ListView.h"
#include "foundation/imaging/LoadPic.h"
#include "foundation/imaging/CameraPictures.h"
#include "platform/sandbox/CameraFormats.h"
#include "core/LongOperation.h"
#include "platform/statusbar/StatusBar.h"
#include "output/basket/TiffPageSplit.h"
#include "core/VbError.h"
#include "foundation/imaging/cGDIP.h"
#include "output/pagerun/PipelineStart.h"
#include "platform/imagebox/view/ImageCodecs.h"
#include <memory>
#include <span>
#include <QCoreApplication>
#include <QFileInfo>
#include "platform/imagebox/state/ExifOrientation.h"
#include <QProgressBar>

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// Which entry point is running. It decides the errors passed over, the page titles and page file
// stems, and whether a split makes the thumbnail before or after the page file.
enum class Road { Intake, Drop };

void setFolderPanel(StatusBar* status, const QString& text)
{
    if (status)
        if (StatusPanel* p = status->find(QStringLiteral("folder")))
            p->setText(text);
}

void setBar(QProgressBar* bar, int max, int value)
{
    if (!bar)
        return;
    bar->setMaximum(max);
    // The cap matters when the list shrinks during a run: with 4 rows left and position 7 reached,
    // the bar shows 4 of 4.
    bar->setValue(std::min(value, max));
}

// The error numbers a road passes over (the drop only the first).
std::span<const int32_t> passedOver(Road road)
{
    // Static, so the returned span outlives the call. The first number must stay first, as the
    // drop takes a span of length 1.
    static constexpr int32_t numbers[] = {vb::errUnexpected, lvw::errIndexOutOfBounds};
    return std::span<const int32_t>(numbers, road == Road::Intake ? 2 : 1);
}

QString typeNameOf(const QString& path)
{
    if (FileSystem)
        return FileSystem->GetFile(path)->Type();
    return FileObject(path).Type();
}

// What the road needs of one file row, copied out before anything yields (the list may be refilled).
struct FileRow {
    QString key, path, name, resolution, size, type;
    int pages = 0;
};

FileRow readFileRow(const ListItem& row)
{
    FileRow f;
    f.key = row.Key();
    f.path = row.Tag();
    f.name = row.Text();
    f.resolution = row.SubItem(1);
    f.size = row.SubItem(2);
    // Blank or non-numeric text gives 0, which the test for fewer than two pages treats like a
    // single page.
    f.pages = row.SubItem(3).trimmed().toInt();
    f.type = row.SubItem(4);
    return f;
}

// Gives the text after the last dot in lower case, or the whole name when there is no dot:
// "Scan.TIF" gives "tif", "README" gives "readme".
QString lowerExtensionOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot < 0 ? name : name.mid(dot + 1)).toLower();
}

// Thumbnails of whole-file rows made on the page pipeline's workers ahead of the row being added. A
// worker takes only LoadPic's roads through the picture class and for camera photos, which give the same
// picture as LoadPic;
// any other file, and any file whose list row changed meanwhile, is loaded by LoadPic here as before.
class ThumbsAhead {
public:
    ThumbsAhead(const BasketIntake& in, const std::vector<std::pair<int, QString>>& rows)
    {
        // In the thumbnail view the pictures are taken from the file list itself, so no workers
        // are started and take() answers false for every row.
        const bool thumbView = in.fileThumbs && in.fileThumbs->Count() > 0;
        if (thumbView)
            return;
        // The two lists run in parallel, and the positions must ascend because take() only moves
        // forward through them.
        for (const auto& [at, path] : rows) {
            m_at.push_back(at);
            m_paths << path;
        }
        // Fetched once on the constructing thread; the workers share this pointer instead of
        // asking for the current object themselves.
        cGDIP* gdip = &currentGdip();
        pagerun::PipelineStart start;
        start.paths = m_paths;
        // The picture class and the codec library settle their one-time state on this thread.
        start.settle = [paths = m_paths] { imgcodecs::freeImageFormatFromContent(paths.first()); };
        const QSize t = in.basketThumbSize;
        m_pipe = pagerun::startPagePipeline(
            in.pipeline, start,
            [paths = m_paths, gdip, t](ImageCore& core, ImageCore&, int row, const std::vector<TaskRecord>*,
                                       pagerun::PreparedPage& out) {
                const QString& file = paths.at(row);
                const QString ext = lowerExtensionOf(file);
                // Phone and camera photos: LoadPic's own road for them, safe on any thread.
                const bool camera = cameraformats::isCameraExtension(ext);
                // Returning with loaded still unset is how a worker declines a file: take() then
                // answers false and the row's thumbnail comes from LoadPic.
                if (!camera && (!imaging::isGdipExtension(ext) || imgcodecs::freeImageFormatFromContent(file) < 0))
                    return;
                int32_t w = 0, h = 0;
                QImage pic = camera ? imaging::loadCameraPicture(*gdip, file, 2, t.width(), t.height(), kWhite, w, h)
                                    : gdip->LoadPictureGDIPlus(file, 2, t.width(), t.height(), kWhite, true, w, h);
                if (pic.isNull())
                    return;
                out.loaded = true;
                out.loadedPicture = std::move(pic);
                // The size travels as text beside the picture, for example "1200 800", and take()
                // splits it at the space.
                core.Tag = QString::number(w) + u' ' + QString::number(h);
            });
    }
    // The thumbnail made ahead for the row at list position `at` holding `path`; false when there is none.
    bool take(int at, const QString& path, QImage& thumb, int32_t& w, int32_t& h)
    {
        if (!m_pipe)
            return false;
        // Entries whose rows were passed without a request are skipped. With positions 2, 5 and 9,
        // a request for 5 skips the first entry and uses the second; a request for 6 then stops at
        // 9 and answers false, leaving that entry for later.
        while (m_next < int(m_at.size()) && m_at[size_t(m_next)] < at)
            ++m_next;
        // The path is compared as well, since a refilled list can hold another file at the same
        // position.
        if (m_next >= int(m_at.size()) || m_at[size_t(m_next)] != at || m_paths.at(m_next) != path)
            return false;
        // The index moves on even when the page turns out to have failed, so no entry is requested
        // twice.
        pagerun::PreparedPage page = m_pipe->take(m_next++);
        if (!page.loaded || page.error)
            return false;
        const QStringList size = page.tag.split(u' ');
        thumb = std::move(page.loadedPicture);
        w = size.value(0).toInt();
        h = size.value(1).toInt();
        return true;
    }

private:
    std::vector<int> m_at;
    QStringList m_paths;
    // Index of the first entry neither taken nor skipped; it never goes back.
    int m_next = 0;
    // Null when nothing was started, which take() tests before anything else.
    std::unique_ptr<pagerun::PagePipeline> m_pipe;
};

// Whole file: one row. Returns the row, or nullptr when no thumbnail could be made.
ListItem* addWholeFile(const BasketIntake& in, FileRow& f, ListItem* fileRowNow, Road road, ThumbsAhead& ahead, int at)
{
    const QSize t = in.basketThumbSize;
    const bool thumbView = in.fileThumbs && in.fileThumbs->Count() > 0;
    QImage thumb;
    int32_t w = 0, h = 0;
    if (thumbView) {
        thumb = in.fileThumbs->Picture(f.key).toImage();
        // The drop brings the file list's picture to the basket's thumbnail size; the add command
        // uses it as it stands.
        if (road == Road::Drop && !thumb.isNull())
            thumb = currentGdip().ResizePicture(thumb, thumb.width(), thumb.height(), 1, t.width(), t.height(), 2,
                                                kWhite, true);
    } else if (!ahead.take(at, f.path, thumb, w, h)) {
        thumb = LoadPic(f.path, 2, t.width(), t.height(), kWhite, w, h);
    }
    // Leaving here, before the basket is touched, means a file without a picture gets no row at
    // all.
    if (thumb.isNull())
        return nullptr;

    if (f.resolution.trimmed().isEmpty()) {
        // The values w and h are filled only when the picture was loaded here or ahead; in the
        // thumbnail view they are still 0, so the size has to come from the file.
        if (!thumbView) {
            f.resolution = basketResolutionText(w, h);
            // The file list gets the text too. The pointer is null when the drop no longer finds
            // the row by its key.
            if (fileRowNow)
                fileRowNow->setSubItem(1, f.resolution);
        } else {
            // The listing found no size; the header tells it without decoding the image.
            const QSize s =
                exiforientation::uprightSize(OutsideImageReader(f.path).size(), exiforientation::ofFile(f.path));
            // When the header gives no valid size, the resolution stays blank and the row is added
            // all the same.
            if (s.isValid())
                f.resolution = basketResolutionText(s.width(), s.height());
        }
    }
    BasketEntry e;
    e.title = basketTitleOf(f.name);
    e.loadPath = f.path;
    e.resolution = f.resolution;
    e.size = f.size;
    e.type = f.type;
    e.source = f.path;
    return appendBasketRow(*in.basket, *in.basketThumbs, e, thumb);
}

// Writes page p of the multipage file into a new page file; the page's own data when it can be copied,
// else the page as the work image holds it.
QString writePageFile(const BasketIntake& in, const QString& stem, const QString& source, int p)
{
    const QString pageFile = pagefiles::createPageFile(stem, p);
    // Registered before anything is written, so the file is on the list even if both ways of
    // writing it fail.
    TempPageFiles << pageFile;
    try {
        pagefiles::copyTiffPage(source, p, pageFile);
    } catch (const VbError&) {
        // This saves whatever page the work image holds, so callers must have loaded page p before
        // they call.
        in.workImage->ImgSaveFile(pageFile);
    }
    return pageFile;
}

// Split: one row per page. Returns the row of the last page added.
ListItem* addSplitFile(const BasketIntake& in, const FileRow& f, Road road)
{
    const QSize t = in.basketThumbSize;
    const QString base = basketTitleOf(f.name);
    // For page 2 of "scan.tif" the add command uses the file stem "scan.tif" and the title
    // "scan2", while the drop uses the stem "scan" and the title "scan(2)".
    const QString stem = road == Road::Intake ? f.name : base;
    const QString what = road == Road::Intake ? QStringLiteral("file") : QStringLiteral("document");
    ListItem* last = nullptr;
    setBar(in.progress, f.pages, 0);
    for (int p = 1; p <= f.pages; ++p) {
        QCoreApplication::processEvents();
        // The pointers are tested again after events have run. Stopping here keeps the rows added
        // so far and returns the last of them.
        if (!in.basket || !in.workImage)
            return last;
        setFolderPanel(in.status, QStringLiteral("Please wait... extracting multipage %1 - '%2' Pages %3 of %4")
                                      .arg(what, f.name)
                                      .arg(p)
                                      .arg(f.pages));
        bool leftOut = false;  // a page without a thumbnail: no row, and the bar stays where it was
        // Each page has its own trap: a passed-over error costs this page its row, the loop goes
        // on with the next page, and the bar still advances because leftOut stays false.
        passOverErrors(passedOver(road), [&] {
            // The page number has to be set before the load, which takes no page argument of its
            // own.
            in.workImage->ImgPageIndex = p;
            in.workImage->ImgLoadFile(f.path);
            QImage thumb;
            QString pageFile;
            int32_t w = in.workImage->ImgWidth(), h = in.workImage->ImgHeight();
            if (road == Road::Intake) {
                // The add command makes the thumbnail from the picture in memory, so a page
                // without one is left out before any page file is created.
                thumb = currentGdip().ResizePicture(in.workImage->ImgPicture(), w, h, 1, t.width(), t.height(), 2,
                                                    kWhite, true);
                if ((leftOut = thumb.isNull()))
                    return;
                pageFile = writePageFile(in, stem, f.path, p);
            } else {
                // The drop writes the page file first and reads the thumbnail back from it;
                // LoadPic also replaces w and h. A page left out after this still has its file,
                // which TempPageFiles lists.
                pageFile = writePageFile(in, stem, f.path, p);
                if (in.relayout)
                    in.relayout();
                thumb = LoadPic(pageFile, 2, t.width(), t.height(), kWhite, w, h);
                if ((leftOut = thumb.isNull()))
                    return;  // a page without a picture is left out, as the add command does
            }
            BasketEntry e;
            e.title = road == Road::Intake ? base + QString::number(p) : base + u'(' + QString::number(p) + u')';
            e.loadPath = pageFile;
            e.resolution = basketResolutionText(w, h);
            // Size and type describe the new page file, while the source column keeps naming the
            // multipage document.
            e.size = fncFormatFileSize(QFileInfo(pageFile).size(), in.fileSizeMode);
            e.type = typeNameOf(pageFile);
            e.source = f.path;
            last = appendBasketRow(*in.basket, *in.basketThumbs, e, thumb);
        });
        if (in.progress && !leftOut)
            in.progress->setValue(p);
    }
    return last;
}

// The busy guard of long operations, keeping the cancel flag as the user left it: neither road reads or
// resets it.
struct IntakeOperation {
    // Declared before op on purpose: members are initialised in declaration order, so the flag is
    // read before the LongOperation is constructed and put back in the constructor body.
    int16_t kept = bCancelProcess;
    LongOperation op;
    IntakeOperation() { bCancelProcess = kept; }
};

}

QString basketTitleOf(const QString& fileName)
{
    // Only the last extension goes: "a.b.tif" gives "a.b". A name whose only dot comes first, such
    // as ".tif", gives an empty title.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? fileName : fileName.left(dot);
}

void subAddSelectedFilesToBasket(const BasketIntake& in)
{
    // Tested before the guard is built, because the guard itself starts a long operation.
    if (LongOperation::busy() || !in.fileList || !in.basket || !in.basketThumbs)
        return;
    IntakeOperation guard;
    // Set at the end of the trapped body. If an error ends the body early it stays false, and the
    // basket's selection is left as it was.
    bool finished = false;
    runTrappedSub(QStringLiteral("FrmMain.cmdAddToQueue_Click"), [&](ErrorTrap& t) {
        t.step(1);
        TrappingString = QStringLiteral("Adding selected files to basket!");
        if (in.fileList->Count() > 0) {
            t.step(2);
            if (in.progress) {
                setBar(in.progress, in.fileList->Count(), 0);
                in.progress->setVisible(true);
            }
            // Positions here are 1-based rows of the file list, the same numbering the loop below
            // hands to addWholeFile. The filter must match that loop's own tests, or thumbnails
            // would be made for rows that never ask for them.
            std::vector<std::pair<int, QString>> whole;
            for (int i = 1; i <= in.fileList->Count(); ++i) {
                const ListItem* row = in.fileList->Item(i);
                if (row->Selected() && row->SubItem(3).trimmed().toInt() < 2 && !basketHasPath(*in.basket, row->Tag()))
                    whole.emplace_back(i, row->Tag());
            }
            ThumbsAhead ahead(in, whole);
            for (int i = 1; i <= in.fileList->Count(); ++i) {
                t.step(3);
                QCoreApplication::processEvents();
                if (i > in.fileList->Count())
                    break;  // the list was refilled meanwhile
                ListItem* row = in.fileList->Item(i);
                // Selection and basket are checked again at the row's turn, since both may have
                // changed during the events, and a path listed twice is already in the basket the
                // second time.
                if (row->Selected() && !basketHasPath(*in.basket, row->Tag())) {
                    FileRow f = readFileRow(*row);
                    setFolderPanel(in.status, QStringLiteral("Adding file to basket - '%1'").arg(f.name));
                    // The trap is per file, so an error passed over ends this file and the loop
                    // continues with the next row.
                    passOverErrors(passedOver(Road::Intake), [&] {
                        t.step(4);
                        if (f.pages < 2)
                            addWholeFile(in, f, row, Road::Intake, ahead, i);
                        else
                            addSplitFile(in, f, Road::Intake);
                    });
                }
                // The count is read afresh, because a split processes events of its own and the
                // list may have changed length.
                setBar(in.progress, in.fileList->Count(), i);
            }
            t.step(5);
            setFolderPanel(in.status, in.listedFolder);
            if (in.progress)
                in.progress->setVisible(false);
            subShowBasketCount(in.status, *in.basket);
        }
        finished = true;
    });
    if (finished)
        in.basket->clearSelection();
}

void subDragFilesToNewControl_OwnImageList(const BasketIntake& in)
{
    if (LongOperation::busy() || !in.fileList || !in.basket || !in.basketThumbs)
        return;
    IntakeOperation guard;
    runTrappedSub(QStringLiteral("subDragFilesToNewControl_OwnImageList"), [&](ErrorTrap& t) {
        t.step(1);
        // Without a current row the drop does nothing, even if rows are selected.
        if (!in.fileList->currentItem())
            return;
        // The rows are copied by value, so a refill of the file list during the loop neither
        // changes nor ends the drop.
        std::vector<FileRow> rows;
        for (ListItem* r : in.fileList->SelectedItems())
            rows.push_back(readFileRow(*r));
        t.step(2);
        std::vector<std::pair<int, QString>> whole;
        // Positions here are 0-based indexes into the copied rows, not list positions;
        // addWholeFile is given the same index.
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].pages < 2 && !basketHasPath(*in.basket, rows[i].path))
                whole.emplace_back(int(i), rows[i].path);
        ThumbsAhead ahead(in, whole);
        if (in.progress) {
            setBar(in.progress, int(rows.size()), 0);
            in.progress->setVisible(true);
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            t.step(3);
            QCoreApplication::processEvents();
            FileRow& f = rows[i];
            if (!basketHasPath(*in.basket, f.path)) {
                passOverErrors(passedOver(Road::Drop), [&] {
                    t.step(4);
                    ListItem* added = nullptr;
                    // The file row is looked up by key at this moment, since a pointer kept from
                    // before the events might no longer be valid.
                    if (f.pages < 2)
                        added = addWholeFile(in, f, in.fileList->find(f.key), Road::Drop, ahead, int(i));
                    else
                        added = addSplitFile(in, f, Road::Drop);
                    if (added)
                        added->setSelected(true);
                });
            }
            setBar(in.progress, int(rows.size()), int(i + 1));
        }
        t.step(5);
        // The drop leaves the folder panel empty, where the add command puts the listed folder
        // back.
        setFolderPanel(in.status, QString());
        if (in.progress)
            in.progress->setVisible(false);
    });
}
