/*
 * Loads the file behind a list row into the preview box and keeps the status texts, metadata
 * panes, scroll bars and zoom in line with it. A row goes through subShowItem, which calls
 * fncReadFile for the picture and then fills in whatever depends on it. The path tag is the shared
 * mark of what is on display: it is cleared before a load, set once the picture is in the box, and
 * tested by the fit and zoom commands. Window work goes through the host interface, and most steps
 * ignore their own errors so that one failure does not stop the rest.
 */
#include "mainwindow/preview/PreviewDisplay.h"
#include "core/Conversions.h"
#include "core/ErrorTrap.h"
#include "foundation/files/FileHelpers.h"
#include "platform/filesystem/FileSystemObject.h"
#include "core/Globals.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "foundation/imaging/LoadPic.h"
#include "core/VbError.h"
#include "foundation/input/ViewHelpers.h"
#include "tasks/record/TaskValues.h"
#include <QScrollBar>

PreviewHost::~PreviewHost() = default;

namespace {

QString lowerExtension(const QString& path) { return fncGetExtension(fncGetFileName(path)).toLower(); }

// Expects a lower-case extension, as lowerExtension delivers it.
bool isExifType(const QString& ext)
{
    return ext == u"tif" || ext == u"tiff" || ext == u"jpg" || ext == u"jpeg" || ext == u"jpe";
}

}  // namespace

PreviewDisplay::PreviewDisplay(PreviewControls controls, WindowFlags& flags, PreviewHost& host)
    : m_c(controls), m_flags(flags), m_host(host)
{
    // Falls back to a tag of its own when the caller has none, so the other methods can use the
    // pointer without a check.
    if (!m_c.picTiffTag)
        m_c.picTiffTag = &m_ownTag;
}

const QStringList& PreviewDisplay::fitCaptions()
{
    static const QStringList l{"Best Fit", "Actual Size"};
    return l;
}

const QStringList& PreviewDisplay::typeCaptions()
{
    static const QStringList l{"Original", "Optimized"};
    return l;
}

QString PreviewDisplay::zoomText(double zoom)
{
    return QString::number(static_cast<qint64>(conv::roundHalfEven(zoom))) + u'%';
}

// Both tags go together. With the path tag empty, subShowItem no longer takes the same file for
// already shown and loads it again.
void PreviewDisplay::clearShown()
{
    m_c.picTiffTag->clear();
    if (m_c.ibMain)
        m_c.ibMain->Tag.clear();
}

void PreviewDisplay::setScrollBars()
{
    if (!m_c.ibMain || !m_c.PicViewImage || !m_c.hsbView || !m_c.vsbView)
        return;
    ImageBoxPreview view(*m_c.ibMain);
    subSetScrollBars(m_c.PicViewImage, view, m_c.hsbView, m_c.vsbView);
}

// ---------------------------------------------------------------- showing a row

ListItem* PreviewDisplay::RowRef::resolve() const
{
    // A row with a key is looked up by that key, so it is found even after it has moved. A row
    // without one counts only if the same address still stands at the same index; once moved it is
    // treated as gone.
    if (!list || !row)
        return nullptr;
    if (!key.isEmpty())
        return list->find(key);
    // Compared as addresses only: a removed row is never read.
    return index >= 1 && index <= list->Count() && list->Item(index) == row ? row : nullptr;
}

void PreviewDisplay::subShowItem(ListItem* row)
{
    if (!row || !m_c.ibMain)
        return;
    ImageBox& box = *m_c.ibMain;
    const QString path = row->Tag();
    // Selecting the row already on display costs nothing and keeps the current zoom and scroll
    // position.
    if (path == *m_c.picTiffTag)
        return;
    ignoringErrors([&] {
        box.ImgClear();
        clearShown();
    });
    ignoringErrors([&] { m_host.clearMetadataLists(); });
    // Set before the read because fncReadFile resolves it for its status texts. The row may be
    // removed while the file loads, so the pointer is resolved again afterwards and may then be
    // null.
    m_showing = RowRef{row->list(), row->Key(), row->Index(), row};
    ignoringErrors([&] { fncReadFile(path, box); });
    row = m_showing.resolve();
    m_showing = {};
    ignoringErrors([&] {
        if (!row)
            return;
        const QString res = row->SubItem(1);
        // Fills the resolution column only when it is empty or still zero, for instance with "1240
        // X 1754 X 24"; a known value is kept.
        if (res.isEmpty() || res == u"0 X 0 X 0") {
            row->setSubItem(
                1, QStringLiteral("%1 X %2 X %3").arg(box.ImgWidth()).arg(box.ImgHeight()).arg(box.ImgColorDepth()));
            // The panel was filled from this row before its text was completed.
            if (!m_c.picTiffTag->isEmpty() && row->list() == m_c.lvFolder)
                m_host.setStatusPanel(QStringLiteral("resolution"),
                                      row->SubItem(1) + QStringLiteral("     ") + row->SubItem(2));
        }
    });
    const QString ext = lowerExtension(path);
    // The tag is taken rather than the path because fncReadFile sets it only when the picture is
    // in the box; the metadata readers then get the file really shown.
    const QString shown = *m_c.picTiffTag;
    ignoringErrors([&] {
        // TIFF and JPEG files have both kinds of metadata read and open on tab 1. A PSD has only
        // IPTC read, so it opens on tab 2 with the tabs disabled. Other types have the panes taken
        // away.
        if (isExifType(ext)) {
            // Each reader has its own error guard, so failing EXIF data does not keep the IPTC
            // data or the tab selection from following.
            subShowViewPanes(true, true);
            ignoringErrors([&] { m_host.readExifInfo(shown); });
            ignoringErrors([&] { m_host.readIptcInfo(shown); });
            m_host.selectMetadataTab(1);
            m_host.enableMetadataTabs(true);
        } else if (ext == u"psd") {
            subShowViewPanes(false, true);
            ignoringErrors([&] { m_host.readIptcInfo(shown); });
            m_host.selectMetadataTab(2);
            m_host.enableMetadataTabs(false);
        } else {
            subShowViewPanes(false, false);
            m_host.enableMetadataTabs(true);
        }
    });
    ignoringErrors([&] {
        QString text = QStringLiteral("Metadata - ");
        bool any = false;
        if (m_host.exifRowCount() > 0) {
            text += QStringLiteral("EXIF");
            any = true;
        }
        if (box.ImgHasIptc()) {
            text += QStringLiteral(" IPTC");
            any = true;
        }
        m_host.setStatusPanel(QStringLiteral("metadata"), any ? text : QStringLiteral("No metadata"));
    });
}

void PreviewDisplay::updateFilePanels(ListItem* row, const QString& name)
{
    // The row being shown describes the file; without one, the file list's current row (as it always did).
    QString pages, resolution, size, shownName = name;
    // A row of any list but the folder list is handled as a basket row.
    if (row && row->list() != m_c.lvFolder) {
        // A basket row is one page: "File Name", "Resolution", "Size", "Type", "Path". Its title names
        // it; the file behind a split TIFF page is the program's own page file.
        shownName = row->Text();
        pages = QStringLiteral("1");
        resolution = row->SubItem(1);
        size = row->SubItem(2);
    } else {
        // The folder list's selected row stands in when the shown row is gone; without that
        // either, the panels stay as they are.
        if (!row && m_c.lvFolder)
            row = m_c.lvFolder->SelectedItem();
        if (!row)
            return;
        pages = row->SubItem(3);
        resolution = row->SubItem(1);
        size = row->SubItem(2);
    }
    m_host.setStatusPanel(QStringLiteral("filename"),
                          shownName + QStringLiteral("  ") + pages + QStringLiteral(" page(s)"));
    m_host.setStatusPanel(QStringLiteral("resolution"), resolution + QStringLiteral("     ") + size);
    // Kept for subShowShownImageSize, which rewrites the resolution panel later without a row at
    // hand.
    m_shownFileSize = size;
}

// Takes the dimensions from the box as it is now, so they are right after the picture was changed
// in place, and adds the size of the file last shown.
void PreviewDisplay::subShowShownImageSize()
{
    if (!m_c.ibMain || !m_c.ibMain->ImgHasImage())
        return;
    const ImageBox& box = *m_c.ibMain;
    m_host.setStatusPanel(
        QStringLiteral("resolution"),
        QStringLiteral("%1 X %2 X %3").arg(box.ImgWidth()).arg(box.ImgHeight()).arg(box.ImgColorDepth())
            + QStringLiteral("     ") + m_shownFileSize);
}

void PreviewDisplay::showUnreadable(ListItem* row, const QString& name)
{
    const bool basketRow = row && row->list() != m_c.lvFolder;
    m_host.setStatusPanel(QStringLiteral("filename"),
                          (basketRow ? row->Text() : name) + QStringLiteral("  cannot be shown"));
    m_host.setStatusPanel(QStringLiteral("resolution"), QString());
}

// Checks the file, clears the old picture, loads through the box or LoadPic, keeps the original,
// optimizes if asked, and only then marks the path as shown. It returns false when the file is
// missing or cannot be decoded.
bool PreviewDisplay::fncReadFile(const QString& path, ImageBox& box)
{
    return runTrapped(QStringLiteral("FrmMain.fncReadFile"), false, [&](ErrorTrap& t) {
        t.step(1);
        TrappingString = QStringLiteral("Trying to read/view selected image file");
        t.step(2);
        if (!fncFileExists(path)) {
            showUnreadable(m_showing.resolve(), fncGetFileName(path));
            return false;
        }
        t.step(3);
        std::shared_ptr<FileObject> file = FileSystem ? FileSystem->GetFile(path) : std::make_shared<FileObject>(path);
        // Set before loading, so the global names this file even if the load then fails.
        CurrentFile = file;
        t.step(4);
        box.ImgClear();
        clearShown();
        t.step(5);
        // The fit mode is set before the picture arrives, so the load already follows it.
        if (fitIndex == 0)
            box.ImgFitToView(true);
        else if (fitIndex == 1)
            box.ImgFitToView(false);
        t.step(6);
        const QString ext = lowerExtension(path);
        // The box reads these four extensions itself and all others go to LoadPic. "jpe" is among
        // the others, although isExifType treats it as JPEG for metadata.
        bool viaLoadPic = !(ext == u"tiff" || ext == u"tif" || ext == u"jpg" || ext == u"jpeg");
        if (!viaLoadPic) {
            try {
                box.ImgPageIndex = 1;
                box.ImgLoadFile(path);
            } catch (const VbError& e) {
                // Only this one error number leads to the second attempt; any other error is
                // passed on to the surrounding trap.
                if (e.number() != vb::errUnexpected)
                    throw;
                viaLoadPic = true;  // a file the control cannot read goes the LoadPic road
            }
        }
        if (viaLoadPic) {
            QImage picture = LoadPic(path, 0, -1, -1, 0xFFFFFF);
            // The box is emptied again because the first attempt may have left something in it,
            // and the tags stay clear so the file does not count as shown.
            if (picture.isNull()) {
                box.ImgClear();
                m_host.hidePicTiff();
                showUnreadable(m_showing.resolve(), file->Name());
                return false;
            }
            box.ImgBitmapHandle(picture);
        }
        t.step(7);
        box.ImgJpegQuality = 100;
        t.step(8);
        // Has to be taken before processPages changes the picture: mnuPreviewType_Click puts this
        // copy back when the user returns to the original.
        vntOriginalImage = box.ImgExportVariant(2);
        t.step(9);
        if (m_flags.bOptimizedPreview)
            m_host.processPages();
        t.step(10);
        // The scroll bars belong to the main box, so a load into another box leaves them alone.
        if (&box == m_c.ibMain)
            setScrollBars();
        // From here on the file counts as shown. Setting the tag earlier would make subShowItem
        // skip a retry of a file that failed to load.
        t.step(11);
        *m_c.picTiffTag = path;
        t.step(12);
        updateFilePanels(m_showing.resolve(), file->Name());
        t.step(13);
        box.Visible(true);
        box.Tag = path;
        t.step(14);
        TrappingString = QStringLiteral("Resizing image to fit the container control");
        return true;
    });
}

// ---------------------------------------------------------------- fit, type and panes

void PreviewDisplay::subFixedSizeTiff()
{
    runTrappedSub(QStringLiteral("FrmMain.subFixedSizeTiff"), [&](ErrorTrap& t) {
        t.step(1);
        TrappingString = QStringLiteral("Resizing Image according to preview setting");
        t.step(2);
        if (m_c.picTiffTag->isEmpty() || !m_c.ibMain)
            return;
        t.step(3);
        if (fitIndex == 0) {
            m_c.ibMain->ImgFitToView(true);
        } else {
            m_c.ibMain->ImgFitToView(false);
            m_c.ibMain->ImgZoom(100);
        }
        t.step(4);
        // Both bars go back to the start before their ranges are set anew, as an old offset has no
        // meaning at the new size.
        if (m_c.hsbView)
            m_c.hsbView->setValue(0);
        if (m_c.vsbView)
            m_c.vsbView->setValue(0);
        t.step(5);
        setScrollBars();
    });
}

void PreviewDisplay::mnuPreviewFit_Click(int Index)
{
    ignoringErrors([&] {
        // Choosing the current entry again does nothing, which is why subZoomStep calls
        // subFixedSizeTiff itself in that case.
        if (Index < 0 || Index > 1 || fitIndex == Index)
            return;
        // Changed before the calls below, because subFixedSizeTiff reads it to pick fitted or 100
        // percent.
        fitIndex = Index;
        m_host.menuChecksChanged();
        m_host.setViewButtonCaption(QStringLiteral("    ") + fitCaptions().at(Index));
        subFixedSizeTiff();
        setScrollBars();
        if (m_c.ibMain)
            m_host.setStatusPanel(QStringLiteral("status"), zoomText(m_c.ibMain->ImgZoom()));
    });
}

void PreviewDisplay::subZoomStep(int direction)
{
    ignoringErrors([&] {
        if (!m_c.ibMain || m_c.picTiffTag->isEmpty())
            return;
        // Direction 0 returns to best fit. Zooming in or out leaves fitIndex untouched, so it may
        // still say best fit while the picture is zoomed; the fit is then applied directly.
        if (direction == 0) {
            if (fitIndex != 0)
                mnuPreviewFit_Click(0);
            else
                subFixedSizeTiff();
        } else {
            const double now = m_c.ibMain->ImgZoom();
            // One step in from 100 gives 125, one step out gives 80. The limits cut off the rest:
            // 1500 would become 1875 and stops at 1600.
            const double next = qBound(5.0, direction > 0 ? now * 1.25 : now / 1.25, 1600.0);
            // Fitting is switched off first so that the box takes the zoom given next.
            m_c.ibMain->ImgFitToView(false);
            m_c.ibMain->ImgZoom(next);
            setScrollBars();
        }
        m_host.setStatusPanel(QStringLiteral("status"), zoomText(m_c.ibMain->ImgZoom()));
    });
}

void PreviewDisplay::mnuPreviewType_Click(int Index)
{
    ignoringErrors([&] {
        if (Index < 0 || Index > 1 || typeIndex == Index)
            return;
        typeIndex = Index;
        m_host.menuChecksChanged();
        if (Index == 1) {
            // The flag also reaches later files, since fncReadFile tests it after each load.
            m_flags.bOptimizedPreview = true;
            if (m_c.ibMain && m_c.ibMain->ImgHasImage())
                m_host.processPages();
        } else {
            m_flags.bOptimizedPreview = false;
            // Needs the copy fncReadFile exported, and imports it with the same format number 2.
            // Without a valid copy the picture stays as it is.
            if (m_c.ibMain && m_c.ibMain->ImgHasImage() && vntOriginalImage.isValid())
                m_c.ibMain->ImgImportVariant(2, vntOriginalImage);
        }
        m_host.setTypeButtonCaption(QStringLiteral("     ") + typeCaptions().at(Index));
        m_host.resize();
    });
}

// The panes come and go as a pair, so a request for either one attaches both. They are attached
// only when neither side is set and detached only when both are; a half-set state is left alone.
void PreviewDisplay::subShowViewPanes(bool showPreview, bool showMetadata)
{
    ignoringErrors([&] {
        const bool left = m_host.viewPaneLeftSet(), right = m_host.viewPaneRightSet();
        if ((showPreview || showMetadata) && !left && !right)
            m_host.attachViewPanes();
        else if (!showPreview && !showMetadata && left && right)
            m_host.detachViewPanes();
    });
    // Guarded separately, so the layout is refreshed even if attaching or detaching failed.
    ignoringErrors([&] { m_host.resize(); });
}

// ---------------------------------------------------------------- previous and next

void PreviewDisplay::subShowPreviousItem(ListView& list)
{
    ignoringErrors([&] {
        ListItem* current = list.SelectedItem();
        // Rows count from 1, so the first row has no predecessor, and stepping does not wrap round
        // to the end.
        if (list.Count() <= 1 || !current || current->Index() <= 1)
            return;
        ListItem* target = list.Item(current->Index() - 1);
        subShowItem(target);
        list.clearSelection();
        list.setSelectedItem(target);
        list.setFocus();
    });
}

void PreviewDisplay::subShowNextItem(ListView& list)
{
    ignoringErrors([&] {
        ListItem* current = list.SelectedItem();
        // The last row ends the walk in the same way; with no selection there is no starting point
        // and nothing happens.
        if (list.Count() <= 1 || !current || current->Index() >= list.Count())
            return;
        ListItem* target = list.Item(current->Index() + 1);
        subShowItem(target);
        list.clearSelection();
        list.setSelectedItem(target);
        list.setFocus();
    });
}

void PreviewDisplay::cmdPreviewPrevious_Click()
{
    // The page basket is stepped through only when it is the active list and present; otherwise
    // the folder list is used, whatever else is active.
    ListView* list = (m_flags.strActiveList == u"lvPages" && m_c.lvPages) ? m_c.lvPages : m_c.lvFolder;
    if (list)
        subShowPreviousItem(*list);
}

void PreviewDisplay::cmdPreviewNext_Click()
{
    ListView* list = (m_flags.strActiveList == u"lvPages" && m_c.lvPages) ? m_c.lvPages : m_c.lvFolder;
    if (list)
        subShowNextItem(*list);
}

// ---------------------------------------------------------------- print and scrolling

void PreviewDisplay::cmdPreviewPrint_Click()
{
    // Nothing shown means nothing to print; the control would refuse with an error.
    ignoringErrors([&] {
        if (!m_c.ibMain || !m_c.ibMain->ImgHasImage())
            return;
        // The request for the print dialog has to be set before the print call that follows.
        m_c.ibMain->ImgPrintShowDialog(true);
        m_c.ibMain->ImgPrint();
    });
}

void PreviewDisplay::vsbView_Change()
{
    // Does nothing when either control is missing, as a caller may leave controls out;
    // hsbView_Change does the same sideways.
    if (m_c.ibMain && m_c.vsbView)
        subScrollVertical(m_c.ibMain, m_c.vsbView);
}

void PreviewDisplay::hsbView_Change()
{
    if (m_c.ibMain && m_c.hsbView)
        subScrollHorizontal(m_c.ibMain, m_c.hsbView);
}
