/*
 * Writes the image basket and the task basket to record files through clsFile, and fills them
 * again from such files. A save collects or walks the rows, opens a temporary file, writes one
 * record per item and puts the file in place with closefile. Opening gathers the records in a
 * local vector first and touches the basket afterwards. For images each path then goes through
 * subAddEntryToListView, which makes the rows, thumbnails and page files; workImage is the shared
 * picture holder for TIFF pages. The work runs inside error traps, so callers get a plain result.
 */
#include "output/basketfiles/modSaveOpenImageList.h"
#include "output/basket/BasketEntry.h"
#include "output/basket/BasketIntake.h"
#include "output/basket/BasketList.h"
#include "core/ErrorTrap.h"
#include "foundation/files/FileHelpers.h"
#include "platform/filesystem/FileSystemObject.h"
#include "core/Globals.h"
#include "platform/imagebox/view/ImgView.h"
#include "core/Interaction.h"
#include "platform/listview/ListView.h"
#include "foundation/imaging/LoadPic.h"
#include "core/LongOperation.h"
#include "platform/statusbar/StatusBar.h"
#include "output/basket/TiffPageSplit.h"
#include "core/VbError.h"
#include "foundation/imaging/cGDIP.h"
#include "output/basketfiles/clsFile.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressBar>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// Appends ext when the name's last four characters, in any case, are not ext already.
void ensureExtension(QString& fileName, const QString& ext)
{
    // ext must be lower case and four characters long, dot included, or the comparison never
    // matches. "a.IBF" stays as it is, while "a.tif" becomes "a.tif.ibf".
    if (fileName.right(4).toLower() != ext)
        fileName += ext;
}

// Uses the shared FileSystem object when there is one, else a FileObject built for this path, so a
// null FileSystem is no obstacle.
QString typeNameOf(const QString& path)
{
    if (FileSystem)
        return FileSystem->GetFile(path)->Type();
    return FileObject(path).Type();
}

}

QString fncStripQuotes(const QString& text)
{
    // Two characters are the least that can lose both ends: "ab" gives an empty text. The
    // characters removed are not checked to be quotes.
    if (text.size() < 2)
        vbRaise(vb::errInvalidProcedureCall);
    return text.mid(1, text.size() - 2);
}

// The reason is kept per thread and reset by the next OpenForWrite, so call this on the saving
// thread before another save starts.
QString fncSaveFailureText(const QString& text) { return withSystemReason(text, clsFile::lastWriteFailure()); }

bool fncSaveImageBasket(int kind, QString& fileName, const ListView& basket, QStringList& uniquePaths)
{
    return runTrapped(QStringLiteral("modSaveOpenImageList.fncSaveImageBasket"), false, [&](ErrorTrap& t) {
        t.step(1);
        if (basket.Count() == 0)
            return false;
        t.step(2);
        uniquePaths.clear();
        std::vector<QString> descriptions;
        for (int i = 1; i <= basket.Count(); ++i) {
            const ListItem* row = basket.Item(i);
            const QString source = row->SubItem(basketcol::Source);
            // The page rows of a split TIFF share one Source, so three pages give one record, and
            // the first row's description is the one kept. Both lists grow together here because
            // the write loop pairs them by index.
            if (!uniquePaths.contains(source)) {
                uniquePaths << source;
                descriptions.push_back(row->SubItem(basketcol::Description));
            }
        }
        t.step(3);
        // fileName belongs to the caller and keeps the added extension even when the write then
        // fails.
        ensureExtension(fileName, kind == 1 ? QStringLiteral(".ibf") : QStringLiteral(".ibd"));
        t.step(4);
        clsFile file;
        if (!file.OpenForWrite(fileName))
            return false;
        t.step(5);
        for (qsizetype i = 0; i < uniquePaths.size(); ++i) {
            if (kind == 1)
                file.writeline(uniquePaths[i]);
            else
                file.write_ImageBasket(uniquePaths[i], descriptions[size_t(i)]);
        }
        t.step(6);
        // This call is what completes the save: clsFile's destructor discards a write that was not
        // closed. It raises when the target cannot be replaced, so success is returned only after
        // it.
        file.closefile();
        return true;
    });
}

QList<ListItem*> subAddEntryToListView(const QString& path, ListView& basket, ImgView& workImage, ImageList& thumbnails,
                                       const BasketRowStyle& style)
{
    // Declared outside the trapped body so that rows appended before an error are still returned.
    QList<ListItem*> added;
    runTrappedSub(QStringLiteral("subAddEntryToListView"), [&](ErrorTrap& t) {
        t.step(1);
        TrappingString = QStringLiteral("Opening image list from file!");
        t.step(2);
        const QString ext = fncGetExtension(fncGetFileName(path)).toLower();
        int pages = 1;
        if (ext == QLatin1String("tif") || ext == QLatin1String("tiff"))
            pages = workImage.ImgFilePageCount(path);
        t.step(3);
        const QString title = basketTitleOf(fncGetFileName(path));
        const QSize ts = style.thumbSize;
        // A page count of 0 also takes this branch, so the file is then tried as a single picture.
        if (pages < 2) {
            t.step(4);
            if (basketHasPath(basket, path))
                return;
            int32_t w = 0, h = 0;
            const QImage thumb = LoadPic(path, 2, ts.width(), ts.height(), kWhite, w, h);
            if (thumb.isNull())
                return;
            t.step(5);
            BasketEntry e;
            e.title = title;
            e.loadPath = path;
            e.resolution = basketResolutionText(w, h);
            e.size = fncFormatFileSize(QFileInfo(path).size(), style.fileSizeMode);
            e.type = typeNameOf(path);
            e.source = path;
            added << appendBasketRow(basket, thumbnails, e, thumb);
            return;
        }
        for (int n = 1; n <= pages; ++n) {
            t.step(6);
            // Pending events are handled between pages, so other handlers can run while the basket
            // is only partly filled.
            QCoreApplication::processEvents();
            // The page index is set before the load. The page must then stay in workImage until
            // its row is appended, since the thumbnail, the resolution and the fallback save all
            // take it from there.
            workImage.ImgPageIndex = n;
            workImage.ImgLoadFile(path);
            t.step(7);
            const QImage thumb =
                currentGdip().ResizePicture(workImage.ImgPicture(), workImage.ImgWidth(), workImage.ImgHeight(), 1,
                                            ts.width(), ts.height(), 2, kWhite, true);
            // A page without a thumbnail is passed over but keeps its number: if page 2 of 3
            // fails, the rows end in 1 and 3.
            if (thumb.isNull())
                continue;
            t.step(8);
            // copyTiffPage needs an existing target, so the file is created first. It is listed in
            // TempPageFiles before the copy, so a failed copy leaves no unlisted file.
            const QString pageFile = pagefiles::createPageFile(title, n);
            TempPageFiles << pageFile;
            try {
                pagefiles::copyTiffPage(path, n, pageFile);
            } catch (const VbError&) {
                workImage.ImgSaveFile(pageFile);  // a page whose data cannot be copied as it stands
            }
            t.step(9);
            BasketEntry e;
            e.title = title + QString::number(n);
            e.loadPath = pageFile;
            e.resolution = basketResolutionText(workImage.ImgWidth(), workImage.ImgHeight());
            e.size = fncFormatFileSize(QFileInfo(pageFile).size(), style.fileSizeMode);
            e.type = typeNameOf(pageFile);
            e.source = path;
            added << appendBasketRow(basket, thumbnails, e, thumb);
        }
    });
    return added;
}

bool fncOpenImageBasket(const QString& fileName, ListView& basket, ImageList& thumbnails, ImgView& workImage,
                        QProgressBar* progress, const BasketRowStyle& style)
{
    // Every record is read and checked before the basket changes.
    std::vector<std::pair<QString, QString>> records;
    // 0 means the file was read whole; otherwise the 1-based number of the record cut short, kept
    // outside the trap for the message at the end.
    int cutInsideRecord = 0;
    const bool read = runTrapped(QStringLiteral("modSaveOpenImageList.fncOpenImageBasket"), false, [&](ErrorTrap& t) {
        t.step(1);
        clsFile file;
        if (!file.OpenForRead(fileName))
            return false;
        t.step(2);
        const QString ext = fileName.right(4).toLower();
        if (ext != QLatin1String(".ibf") && ext != QLatin1String(".ibd"))
            return false;  // not a basket file name
        // readRecord lets go of the gathered record before parsing it, so fEof in the handler
        // tells whether anything follows the failing record.
        try {
            while (!file.fEof()) {
                QString path, description;
                if (ext == QLatin1String(".ibf"))
                    path = file.readLine();
                else
                    file.read_ImageBasket(path, description);
                records.emplace_back(path, description);
            }
        } catch (const VbError& e) {
            // Only a file that ends inside its last record keeps the complete records before it; a record
            // short of fields in mid-file is not a basket file of ours.
            if (e.number() != vb::errInputPastEndOfFile || !file.fEof() || records.empty())
                throw;
            // With three complete records read, this is 4, and the message names record 4 and 3
            // complete ones.
            cutInsideRecord = int(records.size()) + 1;
        }
        t.step(3);
        file.closefile();
        // A saved basket always holds a record: an empty file is not one.
        return !records.empty();
    });
    if (!read) {
        if (progress)
            progress->setVisible(false);
        return false;
    }

    // From here the old rows are gone and nothing below restores them, so any check that may
    // refuse the file belongs above this line.
    basket.setSmallIcons(nullptr);
    basket.Clear();
    thumbnails.Clear();
    if (progress) {
        progress->setMaximum(int(records.size()));
        progress->setValue(1);
        progress->setVisible(true);
    }
    for (size_t i = 0; i < records.size(); ++i) {
        const auto& [path, description] = records[i];
        if (QFileInfo(path).isFile()) {
            // Every page row of a split TIFF gets the same description; for ".ibf" records it is
            // empty.
            for (ListItem* row : subAddEntryToListView(path, basket, workImage, thumbnails, style))
                row->setSubItem(basketcol::Description, description);
        }
        if (progress)
            progress->setValue(int(i + 1));
    }
    if (progress)
        progress->setVisible(false);
    if (cutInsideRecord > 0)
        MsgBox(QStringLiteral("The image basket file ends inside record %1.\nThe files of the %2 complete "
                              "record(s) before it were opened.")
                   .arg(cutInsideRecord)
                   .arg(cutInsideRecord - 1),
               vbmsg::vbInformation);
    return true;
}

bool fncSaveTaskBasket(QString& fileName, const TaskBasket& tasks)
{
    return runTrapped(QStringLiteral("modSaveOpenImageList.fncSaveTaskBasket"), false, [&](ErrorTrap& t) {
        t.step(1);
        if (tasks.count() == 0)
            return false;
        t.step(2);
        ensureExtension(fileName, QStringLiteral(".tbf"));
        t.step(3);
        clsFile file;
        if (!file.OpenForWrite(fileName))
            return false;
        t.step(4);
        // Rows are written in order with duplicates kept, unlike the image basket's paths.
        for (const TaskRecord& r : tasks.rows())
            file.write_EditingList(r);
        t.step(5);
        file.closefile();
        return true;
    });
}

bool fncOpenTaskBasket(const QString& fileName, TaskBasket& tasks)
{
    return runTrapped(QStringLiteral("modSaveOpenImageList.fncOpenTaskBasket"), false, [&](ErrorTrap& t) {
        t.step(1);
        clsFile file;
        if (!file.OpenForRead(fileName))
            return false;
        t.step(2);
        std::vector<TaskRecord> records;
        // A record cut short raises out of this loop, so no partial list reaches replaceAll.
        while (!file.fEof()) {
            TaskRecord r;
            file.read_EditingList(r);
            bool whole = false;
            // " 12 " passes, while "", "1.5", "12a" and numbers beyond int do not. Only the test
            // trims; the record keeps strId as read.
            r.strId.trimmed().toInt(&whole);
            if (!whole)
                vbRaise(vb::errTypeMismatch);
            records.push_back(std::move(r));
        }
        t.step(3);
        file.closefile();
        t.step(4);
        return tasks.replaceAll(std::move(records));
    });
}
