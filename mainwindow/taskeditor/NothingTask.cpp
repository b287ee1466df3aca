/*
 * Fills the message panel with a single empty label, and on reset leaves only cmdOK surely
 * enabled.
 */
#include "mainwindow/taskeditor/NothingTask.h"
#include "mainwindow/taskeditor/PanelBuilder.h"
#include "mainwindow/widgets/PaneWidgets.h"
#include <QGridLayout>
#include <QPushButton>

using namespace panelbuild;

void NothingTask::buildPanel()
{
    // Widgets already in the panel are hidden, not deleted.
    for (QObject* o : c.picNothing->children())
        if (auto* w = qobject_cast<QWidget*>(o))
            w->hide();
    auto* ng = grid(c.picNothing);
    c.lblNothing = label({}, c.picNothing, "lblNothing");
    ng->addWidget(c.lblNothing, 0, 0);
}

bool NothingTask::resetOptions(const EditSettingsRecord& /*s*/)
{
    // Comes first, so that cmdOK ends up enabled whatever this call does to it.
    subEnableTaskButtons(false);
    c.cmdOK->setEnabled(true);
    return false;
}
