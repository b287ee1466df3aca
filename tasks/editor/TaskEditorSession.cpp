/*
 * Keeps the shown image and the confirmed snapshot in step with the basket. A preview first
 * restores the snapshot and then applies one task; confirming turns the shown image into the new
 * snapshot or puts the old one back, and removing a row replays the basket from the image as
 * loaded. Confirming exports whatever the box shows, so it has to follow its preview directly.
 */
#include "tasks/editor/TaskEditorSession.h"
#include "platform/imagebox/control/ImageCore.h"
#include "tasks/processor/TaskProcessor.h"
#include "tasks/record/TaskValues.h"

TaskEditorSession::TaskEditorSession(TaskBasket& basket, ImageCore& box, ImageCore& scratchBox)
    : m_basket(basket), m_box(box), m_scratch(scratchBox)
{}

bool TaskEditorSession::hasImage() const { return m_box.ImgHasImage(); }

void TaskEditorSession::subRebuildSnapshot()
{
    if (!hasImage())
        return;
    if (vntOriginalImage.isValid())
        m_box.ImgImportVariant(2, vntOriginalImage);
    subProcessPages(nullptr, m_basket, m_box, nullptr, true, m_scratch);
    vntImageSnapshot = m_box.ImgExportVariant(2);
}

void TaskEditorSession::subShowUpTo(int row)
{
    if (!hasImage() || !vntOriginalImage.isValid())
        return;
    m_box.ImgImportVariant(2, vntOriginalImage);
    const FixedTaskSelection upTo(row);
    // Preview mode stops after the row the current view's list shows selected; both lists say the same.
    subProcessPages(&upTo, m_basket, m_box, &upTo, false, m_scratch);
}

void TaskEditorSession::subRestoreSnapshot()
{
    if (hasImage() && vntImageSnapshot.isValid())
        m_box.ImgImportVariant(2, vntImageSnapshot);
}

PreviewResult TaskEditorSession::subPreview(int32_t taskType, const TaskPanelValues& values)
{
    // Without this a second preview would be applied on top of the first.
    subRestoreSnapshot();
    return fncRunTaskPreview(taskType, values, m_box, m_scratch);
}

bool TaskEditorSession::subConfirm(int32_t taskType, const QString& key, const PreviewResult& preview)
{
    if (preview.failed || preview.nothing) {
        subRestoreSnapshot();
        return false;
    }
    // Type 16 gets no record, yet its pixels enter the snapshot below, so the next rebuild from
    // the original drops them.
    if (taskType != 16 && taskTypeById(taskType))
        m_basket.append(makeTaskRecord(taskType, key, preview.params));
    vntImageSnapshot = m_box.ImgExportVariant(2);
    return true;
}

void TaskEditorSession::subNewBasket()
{
    m_basket.clear();
    if (!hasImage())
        return;
    if (vntOriginalImage.isValid())
        m_box.ImgImportVariant(2, vntOriginalImage);
    vntImageSnapshot = m_box.ImgExportVariant(2);
}

bool TaskEditorSession::subRemove(int row)
{
    // Rows count from 1, so 0 is refused and count() is the last valid row.
    if (row < 1 || row > m_basket.count())
        return false;
    if (!m_basket.removeAt(row))
        return false;
    subRebuildSnapshot();
    return true;
}
