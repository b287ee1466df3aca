#pragma once
// The task editor of the main window: the task pane eb, entering and leaving the edit view, the option
// panels, Preview and Confirm, the task-basket commands and the three task lists, which are views of the
// one TaskBasket it owns. Each task's panel with its handlers is the task's unit (TaskUnitTable, by task
// id); the editor keeps the common panel under them. The plain work (the Preview's steps, which are the
// replay's own, the snapshot rule, the numeric box rules) is tasks/editor's.
#include "mainwindow/taskeditor/TaskPanels.h"
#include "tasks/editor/TaskEditorSession.h"
#include "tasks/model/TaskBasket.h"
#include "tasks/model/TaskListBinding.h"
#include "mainwindow/windowflags/WindowFlags.h"
#include <QObject>
#include <QPoint>
#include <memory>

class ExplorerBar;
class ImageBox;
class ImageCore;
class ImageList;
class ListView;
class ListItem;
class PreviewMouseTools;
class QAction;
class QLabel;
class SelectionOutline;
class TaskUnitTable;

// What the editor asks of the window around it.
class TaskEditorHost {
public:
    virtual ~TaskEditorHost();
    // The window shows the edit view (the browse panes are out of the layout).
    virtual bool isEditView() const = 0;
    // Takes the browse panes out of the layout (true) or puts them back (false).
    virtual void showEditLayout(bool edit) = 0;
    // Lays the window out again; called after every change of the shown picture (the window's status bar
    // follows its size).
    virtual void subResize() = 0;
    // frmFrameDummy's ibTemp: the replay's scratch box.
    virtual ImageCore* scratchBox() = 0;
    virtual PreviewMouseTools* mouseTools() = 0;
    virtual QWidget* owner() = 0;
};

struct TaskEditorControls : TaskPanelBoxes {
    ExplorerBar* eb = nullptr;
    PictureBox* picEditPreview = nullptr;
    QLabel* picMultiPage = nullptr;
    ImageList* ilEdit = nullptr;
    ListView *lvEdit = nullptr, *lvEditPreview = nullptr, *lvEditBatch = nullptr;
    QList<QPushButton*> cmdEditBar, cmdEditPreview;
    QPushButton *CmdPreviewEdit = nullptr, *cmdPreviewType = nullptr;
    QAction* mnuPreviewEdit = nullptr;  // mnuPreview(0)
    ImageBox* ibMain = nullptr;
    SelectionOutline* outline = nullptr;
};

class TaskEditor : public QObject {
    Q_OBJECT
public:
    // Reads and writes bTaskChanged, bNoPreviewYet, intSelectionState and lngMouseMode of the window's
    // flags (shared with the preview's mouse tools) and reads bOptimizedPreview.
    TaskEditor(const TaskEditorControls& controls, WindowFlags& flags, TaskEditorHost& host, QObject* parent = nullptr);
    ~TaskEditor() override;

    TaskBasket& basket() { return m_basket; }
    const TaskPanelControls& panels() const { return c; }
    TaskEditorSession& session() { return *m_session; }

    // --- task pane and edit view
    void subSetupTaskBar();
    void eb_ItemClick(const QString& sGroup, const QString& sItemKey);
    void CmdPreviewEdit_Click();

    // --- Preview, Confirm, reset
    void cmdApply_Click();
    void cmdOK_Click();
    void cmdReset_Click();
    void subResetPreview();
    void subResetTaskOptions();
    void subStoreTaskOptions();
    void subEnableTaskButtons(bool bEnabled);

    // --- the common panel's panes, shared by several tasks
    void picCropBackColor_Click();
    void chkCropBackColor_Click();
    void chkSelectLocation_Click();

    // --- task basket commands and the lists
    // Indexes 0 to 3 as the task-basket menu has them; 4 and 5 move the selected task up and down.
    void cmdEditBar_Click(int16_t Index);
    // Moves a task (1-based positions) and shows the image with the tasks in their new order.
    void subMoveTask(int from, int to);
    // A row dragged within lvEdit or lvEditPreview and dropped on another row takes that row's place.
    void lvEdit_OLEStartDrag(ListView* list);
    void lvEdit_OLEDragDrop(ListView* list, QPoint pos);
    void cmdEditPreview_Click(int16_t Index) { cmdEditBar_Click(Index); }
    void lvEdit_ItemClick(ListItem* item);
    void lvEditPreview_ItemClick(ListItem* item);
    void cmdOriginalImage_Click();

    // --- state the window and tests read
    bool blnPreviewed = false;
    bool bPickLocation = false;
    bool bCropByMouse = false;
    int16_t intPresetIndex = 0;
    QString strWatermarkFile;
    int32_t lngEditImageWidth = 0, lngEditImageHeight = 0;
    bool bUpdatingWidth = false, bUpdatingHeight = false;
    bool bPickTransparentColor = false;
    // The result of the last Preview since the task was chosen (Confirm records its parameters).
    bool previewSinceChoice() const { return m_previewed; }

private:
    // The units reach the editor's fields and the common panel through TaskUnit's helpers.
    friend class TaskUnit;

    // The task pane's one group and its item that chooses no task.
    static inline const QString kSpecialGroup = QStringLiteral("Special Group");
    static inline const QString kNothing = QStringLiteral("Nothing");

    void connectHandlers();
    void markChanged();
    void clampTaskBoxes();
    TaskPanelValues readTaskPanel() const;
    void showBackColorPane(bool on);
    void showLocationPane(bool on);
    void colourPick(ColourSwatch* swatch, bool mark);
    void setCmdOKCaption(const QString& caption);
    bool hasImage() const;
    int selectedRow(ListView* list) const;

    TaskPanelControls c;
    TaskEditorControls m_controls;
    WindowFlags& f;
    TaskEditorHost& m_host;
    TaskBasket m_basket;
    std::unique_ptr<TaskUnitTable> m_units;
    std::unique_ptr<ImageCore> m_ownScratch;
    std::unique_ptr<TaskEditorSession> m_session;
    std::vector<std::unique_ptr<TaskListBinding>> m_bindings;
    PreviewResult m_lastPreview;
    bool m_previewed = false;
    int m_dragRow = 0;  // the task row a drag in a task list started from
    bool m_inReset = false;
};
