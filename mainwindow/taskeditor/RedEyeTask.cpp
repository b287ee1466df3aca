#include "mainwindow/taskeditor/RedEyeTask.h"
#include "mainwindow/mousetools/PreviewMouseTools.h"
#include "mainwindow/taskeditor/PanelBuilder.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include "platform/imagebox/box/ImageBox.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>

using namespace panelbuild;

void RedEyeTask::buildPanel()
{
    auto* g = grid(c.picRedEye);
    c.chkRedEye = check("chkRedEye", QStringLiteral("Red-eye selection"), c.picRedEye);
    g->addWidget(label(QStringLiteral("Click the button below to activate the Red-Eye selection tool and "
                                      "select the eye region from the preview."),
                       c.picRedEye),
                 0, 0);
    g->addWidget(c.chkRedEye, 1, 0);
}

void RedEyeTask::connectHandlers() { connect(c.chkRedEye, &QCheckBox::toggled, this, &RedEyeTask::chkRedEye_Click); }

// Checked, the confirmed image comes back and the user marks the eye region inside the preview box.
void RedEyeTask::chkRedEye_Click()
{
    if (PreviewMouseTools* mt = mouseTools())
        mt->selection().subClearSelection();
    lngMouseMode() = 0;
    if (c.chkRedEye->isChecked()) {
        subResetPreview();
        ibMain().ImgClearSelection();
        intSelectionState() = 0;
        ibMain().ImgMouseSelectEllipse();
        enabling();
    }
}

// Preview and Confirm wait until the selection tool is armed.
bool RedEyeTask::resetOptions(const EditSettingsRecord& /*s*/)
{
    subEnableTaskButtons(false);
    c.cmdOK->setEnabled(false);
    return false;
}
