#pragma once
// The preview pane: showing a row of the file list or the basket (subShowItem, fncReadFile), the two fit
// modes with the zoom text, the two preview types, the panes shown per file type, previous/next,
// printing the shown image and the scroll bars. Works on the controls it is given; what belongs to
// other parts of the window (status panels, the splitter, the metadata lists, the task replay, button
// captions and menus) it asks of a PreviewHost, so a test drives it without the window.
//
// What callers may rely on:
// - The shown file's path is in the preview box's Tag and in picTiffTag, both set only after a
//   successful read and both cleared whenever the preview is emptied, so a file whose read failed can
//   be shown again once it is readable.
// - Paths are used exactly as the row's Tag holds them.
#include "mainwindow/windowflags/WindowFlags.h"
#include <QString>
#include <QVariant>
#include <cstdint>

class ImageBox;
class ListItem;
class ListView;
class QScrollBar;
class QWidget;

// The metadata services of the metadata panel and the rest of the window that the preview uses.
class PreviewHost {
public:
    virtual ~PreviewHost();
    virtual void setStatusPanel(const QString& /*key*/, const QString& /*text*/) {}
    virtual void resize() {}  // subResize
    // subProcessPages on the preview box in preview mode (the "Optimized" preview).
    virtual void processPages() {}
    // The metadata lists: ReadFileEXIFInfo / ReadFileIPTCInfo fill them from the shown image.
    virtual void clearMetadataLists() {}
    virtual void readExifInfo(const QString& /*path*/) {}
    virtual void readIptcInfo(const QString& /*path*/) {}
    virtual int exifRowCount() { return 0; }
    virtual void selectMetadataTab(int /*tab, 1-based*/) {}
    virtual void enableMetadataTabs(bool /*on*/) {}
    // The two sides of the view splitter (preview pane and metadata pane).
    virtual bool viewPaneLeftSet() { return true; }
    virtual bool viewPaneRightSet() { return true; }
    virtual void attachViewPanes() {}
    virtual void detachViewPanes() {}
    // The hidden picture holder of pictures loaded by LoadPic.
    virtual void hidePicTiff() {}
    // The fit and type entries were checked anew (fitIndex/typeIndex); the menus show it.
    virtual void menuChecksChanged() {}
    virtual void setViewButtonCaption(const QString& /*caption*/) {}
    virtual void setTypeButtonCaption(const QString& /*caption*/) {}
};

struct PreviewControls {
    ImageBox* ibMain = nullptr;
    QWidget* PicViewImage = nullptr;  // the viewport
    QScrollBar* hsbView = nullptr;
    QScrollBar* vsbView = nullptr;
    ListView* lvFolder = nullptr;
    ListView* lvPages = nullptr;    // may be null
    QString* picTiffTag = nullptr;  // PicTiff's Tag
};

class PreviewDisplay {
public:
    // Reads strActiveList (previous/next) and reads and writes bOptimizedPreview of the window's flags.
    PreviewDisplay(PreviewControls controls, WindowFlags& flags, PreviewHost& host);

    static const QStringList& fitCaptions();   // "Best Fit", "Actual Size"
    static const QStringList& typeCaptions();  // "Original", "Optimized"

    // The checked entries of the fit and type menus (-1: none checked).
    int fitIndex = 0;
    int typeIndex = 0;
    // The image as loaded is kept in the program-wide vntOriginalImage (tasks/record/TaskValues.h), which
    // the task editor's replays start from.

    void subShowItem(ListItem* row);
    bool fncReadFile(const QString& path, ImageBox& box);
    void subFixedSizeTiff();
    void subShowViewPanes(bool showPreview, bool showMetadata);
    void subShowPreviousItem(ListView& list);
    void subShowNextItem(ListView& list);
    void mnuPreviewFit_Click(int Index);
    void mnuPreviewType_Click(int Index);
    // The zoom keys: +1 zooms in and -1 out by a step of 25 % (between 5 % and 1600 %), 0 fits the
    // picture into the preview again ("Best Fit").
    void subZoomStep(int direction);
    void cmdPreviewPrevious_Click();
    void cmdPreviewNext_Click();
    // Prints the shown image; the print dialog comes first (through the interaction seam).
    void cmdPreviewPrint_Click();
    void vsbView_Change();
    void vsbView_Scroll() { vsbView_Change(); }
    void hsbView_Change();
    void hsbView_Scroll() { hsbView_Change(); }
    // subSetScrollBars on the preview's viewport, box and bars.
    void setScrollBars();
    // The zoom of the preview box as the "status" panel shows it: rounded, halves to even, and "%".
    static QString zoomText(double zoom);

    const QString& shownPath() const { return *m_c.picTiffTag; }
    // The "resolution" panel with the size of the picture the preview box holds now (after a task Preview
    // turned or resized it), followed by the shown file's size as before.
    void subShowShownImageSize();

private:
    void clearShown();
    void updateFilePanels(ListItem* row, const QString& name);
    // After a failed read the panels name the file that could not be shown, not the one shown before.
    void showUnreadable(ListItem* row, const QString& name);

    PreviewControls m_c;
    WindowFlags& m_flags;
    PreviewHost& m_host;
    QString m_ownTag;
    QString m_shownFileSize;  // the size text of the "resolution" panel
    // The row being shown, found again after the read: the read may yield (the task replay), and the
    // row may be gone by then.
    struct RowRef {
        ListView* list = nullptr;
        QString key;
        int index = 0;
        ListItem* row = nullptr;
        ListItem* resolve() const;
    };
    RowRef m_showing;
};
