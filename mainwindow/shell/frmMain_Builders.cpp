// The settings dialog and executable builders concern of the main window (mainwindow/builders).
#include "mainwindow/builders/ExecutableBuilders.h"
#include "foundation/forms/frmFrameDummy.h"
#include "mainwindow/shell/frmMain.h"

namespace {
// Gives the executable builders and the settings dialog their access to the main window.
// subSetupBuilders packs the widgets they work on into a struct and creates the host before the
// builders that take it by reference; it has to run before the forwarding methods below it are
// called.
class BuildersWindowHost : public BuildersHost {
public:
    explicit BuildersWindowHost(frmMain& w) : m_w(w) {}
    ImageCore* taskScratchBox() override
    {
        // A different box from the window's ibTemp, which the builders receive through their
        // controls; null if the form has none.
        frmFrameDummy* host = m_w.fncFrameDummy();
        return host ? host->ibTemp.get() : nullptr;
    }
    void subUpdateForm() override { m_w.subUpdateForm(); }

private:
    frmMain& m_w;
};
}

void frmMain::subSetupBuilders()
{
    BuilderControls c;
    c.owner = this;
    c.PicTiff = PicTiff;
    c.lvPages = lvPages;
    c.lvEditBatch = lvEditBatch;
    c.tasks = fncTaskBasket();
    c.lvEdit = lvEdit;
    c.lvEditPreview = lvEditPreview;
    c.ibTemp = ibTemp;
    m_buildersHost = std::make_unique<BuildersWindowHost>(*this);
    m_builders = std::make_unique<ExecutableBuilders>(c, *m_buildersHost);
}

void frmMain::subShowSettings() { m_builders->subShowSettings(); }
void frmMain::subShowGreetingDemo() { m_builders->subShowGreetingDemo(); }
void frmMain::subShowScreensaverDemo(int16_t bSaveType) { m_builders->subShowScreensaverDemo(bSaveType); }
void frmMain::subShowSlideShow() { m_builders->subShowSlideShow(); }
BuilderInputs frmMain::fncBuilderInputs(ProgressSink* progress) { return m_builders->fncBuilderInputs(progress); }
