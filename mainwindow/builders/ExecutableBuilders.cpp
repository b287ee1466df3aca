#include "mainwindow/builders/ExecutableBuilders.h"
#include "platform/imagebox/box/ImageBox.h"
#include "core/Interaction.h"
#include "platform/listview/ListView.h"
#include "foundation/imaging/LoadPic.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "tasks/model/TaskListRows.h"
#include "tasks/processor/TaskProcessor.h"
#include "foundation/settingsdialog/frmSettings.h"
#include "foundation/forms/frmStatus.h"
#include "foundation/settings/Settings.h"
#include <memory>

BuildersHost::~BuildersHost() = default;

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
    explicit SettingsHost(BuildersHost& host) : m_host(host) {}
    void subUpdateForm() override { m_host.subUpdateForm(); }

private:
    BuildersHost& m_host;
};
}

ExecutableBuilders::ExecutableBuilders(const BuilderControls& controls, BuildersHost& host)
    : m_c(controls), m_host(host)
{}

BuilderInputs ExecutableBuilders::fncBuilderInputs(ProgressSink* progress)
{
    BuilderInputs in;
    in.shownFile = m_c.PicTiff ? m_c.PicTiff->Tag : QString();
    if (m_c.lvPages)
        for (int i = 1; i <= m_c.lvPages->Count(); ++i) {
            const ListItem* row = m_c.lvPages->Item(i);
            in.rows.push_back({row->Text(), row->Tag()});
        }
    JpegHooks hooks;
    hooks.loadPic = [](const QString& path) { return LoadPic(path, 0, -1, -1, 0xFFFFFF); };
    ImageBox* work = m_c.ibTemp;
    ImageCore* scratch = m_host.taskScratchBox();
    auto records = std::make_shared<const std::vector<TaskRecord>>(taskRecordsOf(m_c.tasks, m_c.lvEditBatch));
    if (work && scratch && !records->empty()) {
        const ListView* first = m_c.lvEdit;
        const ListView* second = m_c.lvEditPreview;
        hooks.replayTasks = [work, scratch, records, first, second](QImage& img) {
            ListSelection s1(first), s2(second);
            work->setImage(img);
            subProcessPages(&s1, *records, *work, &s2, false, *scratch);
            img = work->pixels();
        };
    }
    in.convert = defaultJpegConverter(hooks);
    in.convert.pipeline = PipelineSettings;
    in.progress = progress;
    return in;
}

void ExecutableBuilders::subShowSettings()
{
    SettingsHost host(m_host);
    frmSettings dlg(&host, m_c.owner);
    ui().execModal(dlg);
}

void ExecutableBuilders::subShowGreetingDemo()
{
    frmStatus status(m_c.owner);
    frmGreetingDemo dlg(m_c.owner);
    dlg.inputs = fncBuilderInputs(&status);
    ui().execModal(dlg);
}

void ExecutableBuilders::subShowScreensaverDemo(int16_t bSaveType)
{
    frmStatus status(m_c.owner);
    frmScreensaverDemo dlg(m_c.owner);
    dlg.bSaveType = bSaveType;
    dlg.inputs = fncBuilderInputs(&status);
    ui().execModal(dlg);
}

void ExecutableBuilders::subShowSlideShow()
{
    frmStatus status(m_c.owner);
    frmSlideShow dlg(m_c.owner);
    dlg.inputs = fncBuilderInputs(&status);
    ui().execModal(dlg);
}
