// The task editor's task basket commands (new, open, save, remove) and the clicks on the task lists.
#include "mainwindow/taskeditor/TaskEditor.h"
#include "core/Interaction.h"
#include "core/LongOperation.h"
#include "foundation/dialogs/CommonDialogs.h"
#include "output/basketfiles/modSaveOpenImageList.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "tasks/record/TaskValues.h"
#include <QPushButton>

namespace {
const QString kTbfFilter = QStringLiteral("Task basket file (*.tbf)|*.tbf");
}

// Gives 0 both for a missing list and for a list with nothing selected. Rows count from 1, so
// callers treat a result below 1 as "no row".
int TaskEditor::selectedRow(ListView* list) const
{
    const ListItem* s = list ? list->SelectedItem() : nullptr;
    return s ? s->Index() : 0;
}

// Index picks the command: 0 new, 1 open, 2 save, 3 remove, 4 up, 5 down. The early returns leave
// the basket as it was, so they may skip the button update at the end.
void TaskEditor::cmdEditBar_Click(int16_t Index)
{
    if (taskReplayRunning())
        return;
    switch (Index) {
    case 0:
        if (m_basket.count() == 0)
            return;
        m_session->subNewBasket();
        if (hasImage()) {
            m_host.subResize();
            // Cleared so that the next eb_ItemClick does not ask to confirm a Preview made before
            // the basket was emptied.
            blnPreviewed = false;
        }
        break;
    case 1: {
        strDialogTitle = QStringLiteral("Open task basket");
        // Emptied first, so that a name left by an earlier dialog is not taken for a choice; an
        // empty name afterwards ends the command.
        strDialogFileName.clear();
        strDialogFilter = kTbfFilter;
        lngDialogFlags = 5;
        fncShowOpenDialog();
        if (strDialogFileName.isEmpty())
            return;
        // The file is read whole before anything changes: a bad file leaves the basket as it was.
        if (!fncOpenTaskBasket(strDialogFileName, m_basket)) {
            MsgBox(QStringLiteral("Error opening task basket!\r\nPlease select a valid task basket file."),
                   vbmsg::vbInformation);
            return;
        }
        if (hasImage()) {
            m_session->subRebuildSnapshot();
            m_host.subResize();
        }
        break;
    }
    case 2: {
        if (m_basket.count() == 0)
            return;
        strDialogTitle = QStringLiteral("Save task basket");
        strDialogFileName.clear();
        strDialogFilter = kTbfFilter;
        lngDialogFlags = 5;
        fncShowSaveDialog();
        if (strDialogFileName.isEmpty())
            return;
        QString path = strDialogFileName;
        if (!fncSaveTaskBasket(path, m_basket))
            MsgBox(fncSaveFailureText(QStringLiteral("Error saving task basket!\r\nPlease try again!")),
                   vbmsg::vbInformation);
        break;
    }
    case 3: {
        if (m_basket.count() == 0)
            return;
        // Each view has its own task list: lngEditMode is 0 in the explorer view and 1 in the edit
        // view.
        const int k = selectedRow(lngEditMode == 0 ? m_controls.lvEdit : m_controls.lvEditPreview);
        if (k < 1)
            return;
        // The row number is used directly as the task's place in the basket, so the lists must
        // show the tasks in basket order.
        m_basket.removeAt(k);
        if (hasImage()) {
            m_session->subRebuildSnapshot();
            m_host.subResize();
        }
        break;
    }
    case 4:
    case 5: {
        // Up or down by one: the row's place is its place in the replay.
        const int k = selectedRow(lngEditMode == 0 ? m_controls.lvEdit : m_controls.lvEditPreview);
        if (k < 1)
            return;
        // The ends need no test here: with 3 tasks, row 1 moved up asks for 0 and row 3 moved down
        // asks for 4, and subMoveTask ignores both.
        subMoveTask(k, Index == 4 ? k - 1 : k + 1);
        break;
    }
    default: break;
    }
    c.cmdOriginalImage->setEnabled(m_basket.count() > 0);
}

// Both places count from 1 up to the basket's count. A place outside that range, or a move onto
// itself, returns before the selection or the image is touched.
void TaskEditor::subMoveTask(int from, int to)
{
    if (from < 1 || from > m_basket.count() || to < 1 || to > m_basket.count() || from == to)
        return;
    if (!m_basket.move(from, to))
        return;
    // The moved row stays selected in both lists, so it can be moved on.
    for (ListView* list : {m_controls.lvEdit, m_controls.lvEditPreview})
        if (list && to <= list->Count())
            list->setSelectedItem(list->Item(to));
    // The tasks build on one another's results, so a new order can give another image and the
    // snapshot has to be made again.
    if (hasImage()) {
        m_session->subRebuildSnapshot();
        m_host.subResize();
    }
}

void TaskEditor::lvEdit_OLEStartDrag(ListView* list) { m_dragRow = selectedRow(list); }

void TaskEditor::lvEdit_OLEDragDrop(ListView* list, QPoint pos)
{
    const int from = m_dragRow;
    // Reset before the checks, so that a refused drop leaves no old row behind for a later one.
    m_dragRow = 0;
    // Only rows dragged inside the same list move; a drop onto no row puts the task last.
    if (!list || !list->dropFromSelf() || from < 1)
        return;
    const ListItem* target = list->HitTest(pos);
    // With 5 tasks, row 2 dropped on row 4 calls subMoveTask(2, 4); dropped below the rows it
    // calls subMoveTask(2, 5).
    subMoveTask(from, target ? target->Index() : m_basket.count());
}

void TaskEditor::lvEdit_ItemClick(ListItem* item)
{
    if (m_basket.count() == 0 || !item)
        return;
    // Only the display changes here: the basket keeps the tasks after the clicked row.
    m_session->subShowUpTo(item->Index());
    m_host.subResize();
}

void TaskEditor::lvEditPreview_ItemClick(ListItem* item)
{
    if (m_basket.count() == 0 || !item)
        return;
    m_session->subShowUpTo(item->Index());
    m_host.subResize();
    f.bTaskChanged = true;
}

void TaskEditor::cmdOriginalImage_Click()
{
    c.cmdOriginalImage->update();
    if (m_basket.count() == 0)
        return;
    const int answer = MsgBox(QStringLiteral("Resetting to original image will erase all editing functions from the "
                                             "batch list!\r\n Do you want to continue?"),
                              vbmsg::vbInformation | vbmsg::vbYesNo);
    if (answer != vbmsg::vbYes)
        return;
    // Goes through the New command, which also disables this button once the basket is empty.
    cmdEditBar_Click(0);
    subResetTaskOptions();
}
