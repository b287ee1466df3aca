/*
 * Turns the basket list's events and the window's basket commands into calls on the command,
 * intake and output code. attach() connects the events; changes to the rows then go through
 * subImageBasketCommand or the intake functions, while previews and layout are asked of the host.
 * The handlers cooperate through the shared window flags: the active list tells a drop where its
 * rows come from, the selected count tells a click whether one row is meant, and the skip flag
 * holds back the preview. Most list handlers run inside ignoringErrors, so a failure ends that
 * event without reaching the caller.
 */
#include "mainwindow/basket/BasketHandlers.h"
#include "output/basket/BasketEntry.h"
#include "output/basket/BasketIntake.h"
#include "output/basket/BasketList.h"
#include "core/ErrorTrap.h"
#include "platform/imagebox/box/ImageBox.h"
#include "core/Interaction.h"
#include "core/KeyCodes.h"
#include "core/LongOperation.h"
#include "platform/listview/ListView.h"
#include "foundation/settings/Settings.h"
#include "platform/statusbar/StatusBar.h"
#include "mainwindow/basket/BasketCommands.h"
#include "output/basket/TiffPageSplit.h"
#include "foundation/files/FileHelpers.h"
#include "platform/filesystem/FileSystemObject.h"
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QCursor>
#include <QListWidget>
#include <QMenu>
#include <QTimer>

BasketHost::~BasketHost() = default;

// The control pointers are copied, but flags and host are kept as references and must outlive this
// object.
BasketHandlers::BasketHandlers(const BasketControls& controls, WindowFlags& flags, BasketHost& host, QObject* parent)
    : QObject(parent), m_c(controls), m_flags(flags), m_host(host)
{}

// To be called once: a second call would connect the signals again, and each event would run its
// handler twice. Without a basket list only dragging from the file list is enabled.
void BasketHandlers::attach()
{
    if (m_c.lvFolder)
        m_c.lvFolder->setDragEnabled(true);
    ListView* lv = m_c.lvPages;
    if (!lv)
        return;
    lv->setDragEnabled(true);
    lv->setDropEnabled(true);
    // Sorting, removing with Delete and drops change the basket: they pass the door of the long operations.
    connect(lv, &ListView::ColumnClick, this, commandgate::guarded([this](int c) { lvPages_ColumnClick(c); }));
    connect(lv, &ListView::GotFocus, this, &BasketHandlers::lvPages_GotFocus);
    connect(lv, &ListView::LostFocus, this, &BasketHandlers::lvPages_LostFocus);
    connect(lv, &ListView::ItemClick, this, &BasketHandlers::lvPages_ItemClick);
    connect(lv, &ListView::KeyPress, this, &BasketHandlers::lvPages_KeyPress);
    connect(lv, &ListView::KeyUp, this, &BasketHandlers::lvPages_KeyUp);
    connect(lv, &ListView::MouseUp, this, &BasketHandlers::lvPages_MouseUp);
    connect(lv, &ListView::OLEDragOver, this, &BasketHandlers::lvPages_OLEDragOver);
    connect(lv, &ListView::OLEDragDrop, this, commandgate::guarded([this](QPoint p) { lvPages_OLEDragDrop(p); }));
    lv->setFileDropEnabled(true);
    connect(lv, &ListView::FilesDropped, this,
            commandgate::guarded([this](const QStringList& paths, QPoint) { lvPages_FilesDropped(paths); }));
    // Titles (beside their thumbnails) and paths are read whole: new rows widen the columns to their texts,
    // within a bound, unless the user sized them.
    m_fitColumns = new QTimer(this);
    // With a zero interval the timer fires once control is back in the event loop. Each inserted
    // row restarts it, so a batch added in one go costs one fit instead of one per row.
    m_fitColumns->setSingleShot(true);
    m_fitColumns->setInterval(0);
    connect(m_fitColumns, &QTimer::timeout, this, [this] {
        ListView* pages = m_c.lvPages;
        if (!pages)
            return;
        // The first column may take two fifths of the list but its bound never drops below 200: a
        // width of 1000 gives 400, a width of 400 gives 160 and so 200.
        pages->fitColumnToContents(1, std::max(200, pages->width() * 2 / 5));
        for (int column = 2; column <= pages->ColumnCount(); ++column)
            pages->fitColumnToContents(column, column == pages->ColumnCount() ? 400 : 200);
    });
    // Bound to the model the list has at this moment; rows of a model set later would not start
    // the timer.
    connect(lv->model(), &QAbstractItemModel::rowsInserted, m_fitColumns, [this] { m_fitColumns->start(); });
}

void BasketHandlers::setSkipPreview(bool on) { m_flags.bSkipPreview = on; }

// Built afresh for each use, so the current thumbnail size and settings apply. Callers then add or
// replace what differs for them, such as the listed folder, the relayout callback or the source
// list.
BasketIntake BasketHandlers::intake(QProgressBar* progress)
{
    BasketIntake in;
    in.fileList = m_c.lvFolder;
    in.fileThumbs = m_c.ilFolder;
    in.basket = m_c.lvPages;
    in.basketThumbs = m_c.ilPages;
    in.progress = progress;
    in.status = m_c.sbMain;
    in.workImage = m_c.ibMain;
    in.basketThumbSize = m_host.basketThumbSize();
    in.fileSizeMode = FolderSettings.FileSize;
    in.pipeline = PipelineSettings;
    return in;
}

void BasketHandlers::cmdAddToQueue_Click()
{
    BasketIntake in = intake(m_c.pbAddToBasket);
    in.listedFolder = m_host.listedFolder();
    subAddSelectedFilesToBasket(in);
}

void BasketHandlers::cmdPages_Click(int16_t Index)
{
    BasketCommandTarget t;
    t.basket = m_c.lvPages;
    t.thumbnails = m_c.ilPages;
    t.status = m_c.sbMain;
    t.workImage = m_c.ibMain;
    t.progress = m_c.pbQueue;
    QStringList unique;
    t.uniquePaths = &unique;
    t.style.thumbSize = m_host.basketThumbSize();
    t.style.fileSizeMode = FolderSettings.FileSize;
    subImageBasketCommand(Index, t);
    // Save alone refreshes the window's path list. A cancelled save dialog returns with no paths,
    // which leaves the list empty.
    if (Index == basketcmd::SaveBasket && m_c.lstUniqueFiles) {
        m_c.lstUniqueFiles->clear();
        m_c.lstUniqueFiles->addItems(unique);
    }
}

void BasketHandlers::mnuContext_Click(int Index)
{
    ListView* lv = m_c.lvPages;
    if (!lv)
        return;
    switch (Index) {
    case basketmenu::SaveAsDocument:
    case basketmenu::SaveAsGreeting:
    case basketmenu::SaveAsScreensaver: {
        // Saving needs a row to show; without a current row there is nothing to save.
        ListItem* row = lv->currentItem();
        if (!row)
            return;
        // The save works on the preview, so the current row has to be in it first. Equal tags mean
        // it is already there and needn't be loaded again.
        if (!m_c.ibMain || row->Tag() != m_c.ibMain->Tag) {
            m_host.showItem(row);
            m_host.resize();
        }
        m_host.savePreviewAs(Index);
        break;
    }
    case basketmenu::RenameTitle: lv->StartLabelEdit(); break;
    case basketmenu::RemoveFromBasket: cmdPages_Click(basketcmd::RemoveSelected); break;
    default: break;
    }
}

void BasketHandlers::mnuContextFolder_Click() { cmdAddToQueue_Click(); }

void BasketHandlers::mnuSaveAs_Click(int Index) { subGenerateDocument(int16_t(Index)); }

// The leading :: is needed because this member hides the free function of the same name. Without a
// basket list the row count is 0, which the dispatcher refuses for outputs made from rows.
void BasketHandlers::subGenerateDocument(int16_t Index)
{
    ::subGenerateDocument(Index, m_c.lvPages ? m_c.lvPages->Count() : 0, m_targets);
}

void BasketHandlers::lvPages_ColumnClick(int column)
{
    ignoringErrors([&] { subSortListViewByColumn(*m_c.lvPages, column); });
}

// The drag handlers compare this name to tell a move within the basket from a drag out of the file
// list.
void BasketHandlers::lvPages_GotFocus() { m_flags.strActiveList = QStringLiteral("lvPages"); }

// Previews stay off until a click on an item with fewer than two rows selected turns them on
// again.
void BasketHandlers::lvPages_LostFocus() { setSkipPreview(true); }

void BasketHandlers::lvPages_ItemClick(ListItem*)
{
    ignoringErrors([&] {
        const int n = m_c.lvPages->SelectedCount();
        // Capped to fit 16 bits: 40000 rows are stored as 32767, where a plain cast would give
        // -25536 and pass for fewer than two.
        m_flags.intSelectedCount = int16_t(qMin(n, 32767));
        if (n < 2)
            setSkipPreview(false);
    });
}

void BasketHandlers::lvPages_KeyPress(int& KeyAscii)
{
    ignoringErrors([&] {
        if (m_c.lvPages->Count() > 0 && KeyAscii == vbkey::asciiCtrlA)
            m_c.lvPages->selectAll();
    });
}

void BasketHandlers::lvPages_KeyUp(int KeyCode, Qt::KeyboardModifiers)
{
    ignoringErrors([&] {
        if (m_c.lvPages->Count() == 0)
            return;
        if (KeyCode == vbkey::vbKeyDelete) {
            // KeyUp is connected without the guard so that arrow keys aren't held up by it; Delete
            // changes the basket and so asks at the gate itself.
            if (commandgate::admit())
                cmdPages_Click(basketcmd::RemoveSelected);
        } else if (vbkey::isArrowKey(KeyCode)) {
            if (!skipPreview()) {
                m_host.showItem(m_c.lvPages->currentItem());
                m_host.resize();
            }
        }
    });
}

void BasketHandlers::lvPages_MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers, QPoint)
{
    ignoringErrors([&] {
        ListView* lv = m_c.lvPages;
        if (lv->Count() == 0)
            return;
        if (Button == Qt::RightButton) {
            // Uses the count stored by the last ItemClick rather than asking the list. The entries
            // in the loop act on one row and are disabled for more; removal takes the whole
            // selection and stays enabled.
            const bool single = selectedCount() < 2;
            for (int i : {basketmenu::SaveAsDocument, basketmenu::SaveAsGreeting, basketmenu::SaveAsScreensaver,
                          basketmenu::RenameTitle})
                if (i < m_c.mnuContext.size() && m_c.mnuContext[i])
                    m_c.mnuContext[i]->setEnabled(single);
            if (m_c.mnuContext.size() > basketmenu::RemoveFromBasket && m_c.mnuContext[basketmenu::RemoveFromBasket])
                m_c.mnuContext[basketmenu::RemoveFromBasket]->setEnabled(true);
            if (m_c.mnuContextBasket)
                ui().popupMenu(*m_c.mnuContextBasket, QCursor::pos());
            // A right click ends here, so it opens the menu without changing the preview.
            return;
        }
        // With previews held back the click just returns the focus to the list. Otherwise a single
        // row is shown, and with two or more selected the preview stays as it is.
        if (skipPreview()) {
            lv->setFocus();
        } else if (selectedCount() < 2) {
            m_host.showItem(lv->currentItem());
            m_host.resize();
            lv->setFocus();
        }
    });
}

void BasketHandlers::lvPages_OLEDragOver(QPoint pos)
{
    ignoringErrors([&] {
        // Only a move within the basket uses the drop position, so a drag from the file list gets
        // no highlight.
        if (m_c.ilPages && m_c.ilPages->Count() > 0 && activeList() == QLatin1String("lvPages"))
            m_c.lvPages->setDropHighlight(m_c.lvPages->HitTest(pos));
    });
}

void BasketHandlers::lvPages_FilesDropped(const QStringList& paths)
{
    ignoringErrors([&] {
        // The dropped files become rows as the listing makes them, in a list of their own, all selected
        // in the dropped order; the drop of file-list rows then takes them in as it takes those.
        ListView scratch;
        scratch.AddColumn(QStringLiteral("File Name"));
        auto addRow = [&](const QString& path) {
            const QFileInfo info(path);
            // The path is the row's key, so a file dropped twice, or once alone and once within
            // its folder under the same path, gives one row.
            if (!info.isFile() || scratch.find(path))
                return;
            ListItem* row = scratch.Add(0, path, info.fileName());
            row->setTag(path);
            row->setSubItem(2, fncFormatFileSize(info.size(), FolderSettings.FileSize));
            const QString ext = info.suffix().toLower();
            // Only TIFF files are opened for their page count, and a count of 0 is raised to 1.
            // Other files count as one page.
            row->setSubItem(
                3, QString::number(ext == u"tif" || ext == u"tiff" ? qMax(1, pagefiles::tiffPageCount(path)) : 1));
            // Has its own error trap: if the type can't be read, that cell is lost but the row and
            // the rest of the drop go on.
            if (FileSystem)
                ignoringErrors([&] { row->setSubItem(4, FileSystem->GetFile(path)->Type()); });
        };
        for (const QString& p : paths) {
            if (QFileInfo(p).isDir()) {
                // A dropped folder gives its files, by name.
                const QDir dir(p);
                // Takes only the files directly in the folder; subfolders are not entered.
                for (const QString& name : dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase))
                    addRow(dir.filePath(name));
            } else {
                addRow(p);
            }
        }
        // A drop without usable files stops here, before the preview flag is touched.
        if (scratch.Count() == 0)
            return;
        scratch.setSelectedItem(scratch.Item(1));
        // Rows count from 1 and the first is already selected, so the loop adds the others from 2
        // on.
        for (int i = 2; i <= scratch.Count(); ++i)
            scratch.Item(i)->setSelected(true);
        setSkipPreview(true);
        BasketIntake in = intake(m_c.pbQueue);
        // The list is local to this handler, so the intake must be done with it before the handler
        // returns.
        in.fileList = &scratch;
        // The window's file thumbnails belong to the rows of its own file list, not to these.
        in.fileThumbs = nullptr;
        in.relayout = [this] { m_host.resize(); };
        subDragFilesToNewControl_OwnImageList(in);
        subShowBasketCount(m_c.sbMain, *m_c.lvPages);
    });
}

void BasketHandlers::lvPages_OLEDragDrop(QPoint pos)
{
    ignoringErrors([&] {
        setSkipPreview(true);
        const QString active = activeList();
        // With any other active list the drop changes no rows, though previews are held back all
        // the same.
        if (active == QLatin1String("lvFolder")) {
            BasketIntake in = intake(m_c.pbQueue);
            in.relayout = [this] { m_host.resize(); };
            subDragFilesToNewControl_OwnImageList(in);
            subShowBasketCount(m_c.sbMain, *m_c.lvPages);
        } else if (active == QLatin1String("lvPages")) {
            subMoveDraggedItems(*m_c.lvPages, pos, m_c.lvPages->ColumnCount() - 1);
        }
    });
}
