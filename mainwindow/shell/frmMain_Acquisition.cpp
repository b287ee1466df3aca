// The acquisition concern of the main window (mainwindow/acquisition): its controls, its host over the
// window, and the window's capture and scan entry points forwarded to it.
#include "mainwindow/acquisition/Acquisition.h"
#include "mainwindow/metadatapanel/MetadataPanel.h"
#include "mainwindow/shell/MainWindowGlobals.h"
#include "mainwindow/shell/frmMain.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "tasks/record/TaskValues.h"

namespace {
class AcquisitionWindowHost : public AcquisitionHost {
public:
    explicit AcquisitionWindowHost(frmMain& w) : m_w(w) {}
    void relayout() override { m_w.subResize(); }
    void clearMetadataLists() override { m_w.fncMetadataPanel()->clearLists(); }
    void readIptcInfo(const QString& path) override { m_w.fncMetadataPanel()->readIptcInfo(path); }
    void setShownFile(const QString& path) override
    {
        if (m_w.PicTiff)
            m_w.PicTiff->Tag = path;
    }
    // The grab becomes the image as loaded, for the preview's reset and for the task editor.
    void storeOriginalImage(const QVariant& snapshot) override { vntOriginalImage = snapshot; }

private:
    frmMain& m_w;
};
}

void frmMain::subSetupAcquisition()
{
    AcquisitionControls c;
    c.mainWindow = this;
    c.ibMain = ibMain;
    c.lvPages = lvPages;
    c.ilPages = ilPages;
    c.sbMain = sbMain;
    c.thumbWidth = &FolderThumbWidth;
    c.thumbHeight = &FolderThumbHeight;
    m_acquisitionHost = std::make_unique<AcquisitionWindowHost>(*this);
    m_acquisition = std::make_unique<Acquisition>(c, *m_acquisitionHost);
}

void frmMain::subShowCapture() { m_acquisition->subShowCapture(); }
void frmMain::subShowTwain() { m_acquisition->subShowTwain(); }
