#pragma once
// The basket pane of the main window: the basket list's events (sort, focus, clicks, keys, context menu,
// drops from the file list and moves within the basket), the add command, the four basket commands and
// the output dispatcher with its "SaveAs" menu, which calls the window's output concerns directly. The
// window hands over its controls by pointer and its shared flags by reference, and answers the rest
// through BasketHost, so a test drives the pane without the window.
#include "output/basket/BasketIntake.h"
#include "mainwindow/basket/OutputDispatcher.h"
#include "mainwindow/windowflags/WindowFlags.h"
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QList>
#include <cstdint>

class ImageBox;
class ImageList;
class ListItem;
class ListView;
class QAction;
class QListWidget;
class QMenu;
class QProgressBar;
class QTimer;
class StatusBar;

// The basket commands of cmdPages and the entries of the basket's context menu mnuContext.
namespace basketcmd {
enum : int16_t { NewBasket = 0, OpenBasket = 1, SaveBasket = 2, RemoveSelected = 3 };
}
namespace basketmenu {
enum : int { SaveAsDocument = 0, SaveAsGreeting = 1, SaveAsScreensaver = 2, RenameTitle = 4, RemoveFromBasket = 5 };
}

// The main window's controls that the pane works on (all owned by the window).
struct BasketControls {
    ListView* lvFolder = nullptr;
    ImageList* ilFolder = nullptr;
    ListView* lvPages = nullptr;
    ImageList* ilPages = nullptr;
    QProgressBar* pbAddToBasket = nullptr;
    QProgressBar* pbQueue = nullptr;
    StatusBar* sbMain = nullptr;
    ImageBox* ibMain = nullptr;
    QListWidget* lstUniqueFiles = nullptr;
    QMenu* mnuContextBasket = nullptr;
    QList<QAction*> mnuContext;  // 0..5
};

// The controls of a window that names them as the main window does (frmMainControls).
template <class Window> BasketControls basketControlsOf(Window& w)
{
    BasketControls c;
    c.lvFolder = w.lvFolder;
    c.ilFolder = w.ilFolder;
    c.lvPages = w.lvPages;
    c.ilPages = w.ilPages;
    c.pbAddToBasket = w.pbAddToBasket;
    c.pbQueue = w.pbQueue;
    c.sbMain = w.sbMain;
    c.ibMain = w.ibMain;
    c.lstUniqueFiles = w.lstUniqueFiles;
    c.mnuContextBasket = w.mnuContextBasket;
    c.mnuContext = w.mnuContext;
    return c;
}

// What the pane asks of the main window.
class BasketHost {
public:
    virtual ~BasketHost();
    virtual void showItem(ListItem* /*row*/) {}           // subShowItem
    virtual void resize() {}                              // subResize
    virtual void savePreviewAs(int /*index*/) {}          // mnuSavePreviewAs_Click
    virtual QString listedFolder() { return {}; }         // the folder the file list shows
    virtual QSize basketThumbSize() { return {55, 40}; }  // QueueThumbWidth x QueueThumbHeight
};

class BasketHandlers : public QObject {
    Q_OBJECT
public:
    BasketHandlers(const BasketControls& controls, WindowFlags& flags, BasketHost& host, QObject* parent = nullptr);

    // Connects the basket list's events and enables dragging from the file list and drops on the basket.
    void attach();
    // What the dispatcher hands its indexes to (the window's concerns; none: only the two-row test runs).
    void setOutputTargets(OutputTargets* targets) { m_targets = targets; }

    // Entry points of the main window.
    void cmdAddToQueue_Click();
    void cmdPages_Click(int16_t Index);
    void mnuContext_Click(int Index);
    void mnuContextFolder_Click();
    void mnuSaveAs_Click(int Index);
    void subGenerateDocument(int16_t Index);

    // Events of lvPages.
    void lvPages_ColumnClick(int column);
    void lvPages_GotFocus();
    void lvPages_LostFocus();
    void lvPages_ItemClick(ListItem* row);
    void lvPages_KeyPress(int& KeyAscii);
    void lvPages_KeyUp(int KeyCode, Qt::KeyboardModifiers Shift);
    void lvPages_MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, QPoint pos);
    void lvPages_OLEDragOver(QPoint pos);
    void lvPages_OLEDragDrop(QPoint pos);
    // Files (or folders, giving their files) dropped from another program: added in the dropped order
    // through the same intake as a drop of file-list rows.
    void lvPages_FilesDropped(const QStringList& paths);

private:
    // The intake's view of the pane (file list, basket, thumbnails, status) with the given progress bar.
    BasketIntake intake(QProgressBar* progress);
    bool skipPreview() const { return m_flags.bSkipPreview; }
    void setSkipPreview(bool on);
    int16_t selectedCount() const { return m_flags.intSelectedCount; }
    QString activeList() const { return m_flags.strActiveList; }

    BasketControls m_c;
    WindowFlags& m_flags;
    BasketHost& m_host;
    OutputTargets* m_targets = nullptr;
    QTimer* m_fitColumns = nullptr;  // the columns fit their texts once the rows of an intake are in
};
