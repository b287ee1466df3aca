// The main window's doors to the settings dialog and to the executable builders' dialogs. Each builder
// dialog gets the shown file, the basket rows, the status window and the picture converter with the
// program's loader and the task replay in preview mode.
#include "sources/builderdialogs/BuilderDialogs.h"
#include "platform/imagebox/box/ImageBox.h"
#include "core/Interaction.h"
#include "platform/listview/ListView.h"
#include "foundation/imaging/LoadPic.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "tasks/model/TaskListRows.h"
#include "tasks/processor/TaskProcessor.h"
#include "foundation/forms/frmFrameDummy.h"
#include "mainwindow/shell/frmMain.h"
#include "mainwindow/shell/frmMainControls.h"
#include "foundation/settingsdialog/frmSettings.h"
#include "foundation/forms/frmStatus.h"
#include <memory>

namespace {
// The task list of the current editor view, as the preview-mode replay reads its selection.
class ListSelection : public TaskSelection {
public:
    explicit ListSelection(const ListView* list) : m_list(list) {}
    int selectedIndex() const override
    {
        const ListItem* row = m_list ? m_list->SelectedItem() : nullptr;
        return row ? row->Index() : 0;
    }

private:
    const ListView* m_list;
};

class SettingsHost : public SettingsFormHost {
public:
    explicit SettingsHost(frmMain& w) : m_w(w) {}
    void subUpdateForm() override { m_w.subUpdateForm(); }

private:
    frmMain& m_w;
};
}

BuilderInputs frmMain::fncBuilderInputs(ProgressSink* progress)
{
    BuilderInputs in;
    in.shownFile = PicTiff ? PicTiff->Tag : QString();
    if (lvPages)
        for (int i = 1; i <= lvPages->Count(); ++i) {
            const ListItem* row = lvPages->Item(i);
            in.rows.push_back({row->Text(), row->Tag()});
        }
    JpegHooks hooks;
    hooks.loadPic = [](const QString& path) { return LoadPic(path, 0, -1, -1, 0xFFFFFF); };
    frmFrameDummy* host = fncFrameDummy();
    ImageBox* work = ibTemp;
    ImageCore* scratch = host ? host->ibTemp.get() : nullptr;
    auto records = std::make_shared<const std::vector<TaskRecord>>(taskRecordsOf(lvEditBatch));
    if (work && scratch && !records->empty()) {
        const ListView* first = lvEdit;
        const ListView* second = lvEditPreview;
        hooks.replayTasks = [work, scratch, records, first, second](QImage& img) {
            ListSelection s1(first), s2(second);
            work->setImage(img);
            subProcessPages(&s1, *records, *work, &s2, false, *scratch);
            img = work->pixels();
        };
    }
    in.convert = defaultJpegConverter(hooks);
    in.progress = progress;
    return in;
}

void frmMain::subShowSettings()
{
    SettingsHost host(*this);
    frmSettings dlg(&host, this);
    ui().execModal(dlg);
}

void frmMain::subShowGreetingDemo()
{
    frmStatus status(this);
    frmGreetingDemo dlg(this);
    dlg.inputs = fncBuilderInputs(&status);
    ui().execModal(dlg);
}

void frmMain::subShowScreensaverDemo(int16_t bSaveType)
{
    frmStatus status(this);
    frmScreensaverDemo dlg(this);
    dlg.bSaveType = bSaveType;
    dlg.inputs = fncBuilderInputs(&status);
    ui().execModal(dlg);
}

void frmMain::subShowSlideShow()
{
    frmStatus status(this);
    frmSlideShow dlg(this);
    dlg.inputs = fncBuilderInputs(&status);
    ui().execModal(dlg);
}
