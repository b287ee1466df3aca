// The task-editor concern of the main window (mainwindow/taskeditor): its controls, its host over the
// window, and the window's handlers forwarded to it.
#include "mainwindow/taskeditor/TaskEditor.h"
#include "mainwindow/preview/PreviewDisplay.h"
#include "controls/splitter/Splitter.h"
#include "mainwindow/shell/frmMain.h"
#include "mainwindow/widgets/PaneWidgets.h"

namespace {
// Ties the window to the task editor. subSetupTaskEditor gathers the window's controls, builds
// this host and then the editor, and from there the window's handlers pass each click on to the
// editor. In the other direction the editor asks this host to switch layouts, resize the window or
// lend the mouse tools. The handlers can be used only once the set-up has run.
class TaskEditorWindowHost : public TaskEditorHost {
public:
    explicit TaskEditorWindowHost(frmMain& w) : m_w(w) {}
    bool isEditView() const override { return m_w.currentLayout() == mainlayout::Layout::Edit; }
    void showEditLayout(bool edit) override
    {
        // The edit view empties the first side of splMain, so splRight leaves it, and also unhooks
        // splView and picView from their splitters. splMain keeps its other side. Leaving the view
        // restores the pairs that subSetup made.
        if (edit) {
            m_w.splMain->setLeftOrTopControl(nullptr);
            m_w.splRight->setRightOrBottomControl(nullptr);
            m_w.splView->setLeftOrTopControl(nullptr);
        } else {
            m_w.splMain->setLeftOrTopControl(m_w.splRight);
            m_w.splRight->setRightOrBottomControl(m_w.splView);
            // picView returns only when splView still has something on its other side; otherwise
            // that first side stays empty.
            if (m_w.splView->RightOrBottomControl())
                m_w.splView->setLeftOrTopControl(m_w.picView);
        }
    }
    void subResize() override
    {
        // The layout is settled before the size is reported. The preview display may be null, in
        // which case only the resize happens.
        m_w.subResize();
        // The editor changed the shown picture: the status bar gives its new size.
        if (PreviewDisplay* preview = m_w.fncPreviewDisplay())
            preview->subShowShownImageSize();
    }
    ImageCore* scratchBox() override { return nullptr; }
    PreviewMouseTools* mouseTools() override { return m_w.fncMouseTools(); }
    QWidget* owner() override { return &m_w; }

private:
    frmMain& m_w;
};
}

void frmMain::subSetupTaskEditor()
{
    // A second call keeps the editor already built. Replacing it would leave SinglePageOutput with
    // a pointer to the basket of a destroyed editor.
    if (m_taskEditor)
        return;
    TaskEditorControls c;
    c.picDialog = picDialog;
    c.picEditPanel = picEditPanel;
    c.picFlip = picFlip;
    c.picRotate = picRotate;
    c.picResize = picResize;
    c.picBlur = picBlur;
    c.picSharpen = picSharpen;
    c.picContrast = picContrast;
    c.picBrightness = picBrightness;
    c.picCrop = picCrop;
    c.picWatermark = picWatermark;
    c.picText = picText;
    c.picCanvas = picCanvas;
    c.picFrame = picFrame;
    c.picMask = picMask;
    c.picShadow = picShadow;
    c.picRedEye = picRedEye;
    c.picNothing = picNothing;
    c.cmdApply = cmdApply;
    c.cmdOK = cmdOK;
    c.cmdReset = cmdReset;
    c.cmdOriginalImage = cmdOriginalImage;
    c.cboMergeStyle = cboMergeStyle;
    c.ComboFilter = ComboFilter;
    c.cboPosition = cboPosition;
    c.comboFontSize = comboFontSize;
    c.ComboFontFamily = ComboFontFamily;
    c.eb = eb;
    c.picEditPreview = picEditPreview;
    c.picMultiPage = picMultiPage;
    c.ilEdit = ilEdit;
    c.lvEdit = lvEdit;
    c.lvEditPreview = lvEditPreview;
    c.lvEditBatch = lvEditBatch;
    c.cmdEditBar = cmdEditBar;
    c.cmdEditPreview = cmdEditPreview;
    c.CmdPreviewEdit = CmdPreviewEdit;
    c.cmdPreviewType = cmdPreviewType;
    // An empty menu list gives a null action here, since indexing it would run past the end.
    c.mnuPreviewEdit = mnuPreview.isEmpty() ? nullptr : mnuPreview[0];
    c.ibMain = ibMain;
    c.outline = this;
    // The host is made first because the editor's constructor takes a reference to it.
    m_taskEditorHost = std::make_unique<TaskEditorWindowHost>(*this);
    m_taskEditor = std::make_unique<TaskEditor>(c, flags, *m_taskEditorHost);
}

// Gives null until the editor exists, so callers can ask early. The pointer is good only while
// m_taskEditor lives.
const TaskBasket* frmMain::fncTaskBasket() const { return m_taskEditor ? &m_taskEditor->basket() : nullptr; }

// Unlike fncTaskBasket, this and the handlers below use m_taskEditor without a null test.
void frmMain::subSetupTaskBar() { m_taskEditor->subSetupTaskBar(); }
void frmMain::cmdEditBar_Click(int16_t Index) { m_taskEditor->cmdEditBar_Click(Index); }
void frmMain::CmdPreviewEdit_Click() { m_taskEditor->CmdPreviewEdit_Click(); }
void frmMain::cmdEditPreview_Click(int16_t Index) { m_taskEditor->cmdEditPreview_Click(Index); }
void frmMain::eb_ItemClick(const QString& sGroup, const QString& sItemKey)
{
    m_taskEditor->eb_ItemClick(sGroup, sItemKey);
}
void frmMain::cmdApply_Click() { m_taskEditor->cmdApply_Click(); }
void frmMain::cmdOK_Click() { m_taskEditor->cmdOK_Click(); }
void frmMain::cmdReset_Click() { m_taskEditor->cmdReset_Click(); }
void frmMain::cmdOriginalImage_Click() { m_taskEditor->cmdOriginalImage_Click(); }
