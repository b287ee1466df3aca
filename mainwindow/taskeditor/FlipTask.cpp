/*
 * Offers two flip directions as one option group whose index, 0 horizontal and 1 vertical, is also
 * the stored value. A click only marks the task as changed; the direction itself is read from the
 * buttons when it is needed.
 */
#include "mainwindow/taskeditor/FlipTask.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/taskeditor/PanelBuilder.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include <QGridLayout>

using namespace panelbuild;

void FlipTask::buildPanel()
{
    QWidget* p = c.picFlip;
    auto* g = grid(p);
    c.optFlip = options("optFlip", {QStringLiteral("Flip Horizontal"), QStringLiteral("Flip Vertical")}, p);
    g->addWidget(c.optFlip[0], 0, 0);
    g->addWidget(c.optFlip[1], 1, 0);
}

void FlipTask::connectHandlers() { connectOptions(c.optFlip, &FlipTask::optFlip_Click); }

void FlipTask::optFlip_Click(int /*Index*/) { markChanged(); }

bool FlipTask::resetOptions(const EditSettingsRecord& s)
{
    checkIndex(c.optFlip, s.Flip.OptionType);
    return true;
}

void FlipTask::storeOptions(EditSettingsRecord& s) const
{
    // Anything but index 0 is stored as 1, vertical.
    s.Flip.OptionType = uint8_t(checkedIndex(c.optFlip) == 0 ? 0 : 1);
}

void FlipTask::readValues(TaskPanelValues& v) const { v.flipOption = checkedIndex(c.optFlip); }
