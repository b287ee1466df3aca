#pragma once
// The task basket commands and the image snapshots of the editor, without a window. The rule it keeps:
// vntImageSnapshot is the image as loaded (vntOriginalImage) with every task of the basket applied by the
// replay, so every Preview starts from what every output page starts from. Only a confirmed red-eye
// correction, which is never recorded, stays in the snapshot on top of that until the basket is replayed
// again.
#include "tasks/editor/TaskPreview.h"
#include "tasks/model/TaskBasket.h"

class ImageCore;

class TaskEditorSession {
public:
    TaskEditorSession(TaskBasket& basket, ImageCore& box, ImageCore& scratchBox);

    TaskBasket& basket() { return m_basket; }

    // The shown image rebuilt from the image as loaded with every row; the snapshot taken from it.
    // Entering the edit view, opening and removing use this.
    void subRebuildSnapshot();
    // The image as loaded with the rows up to and including row (1-based); the snapshot is untouched
    // (a click on a task list).
    void subShowUpTo(int row);
    // The confirmed image back on the box (a reset, or before a Preview).
    void subRestoreSnapshot();

    // Preview: the confirmed image back, then the task applied. The result's params are what Confirm
    // records.
    PreviewResult subPreview(int32_t taskType, const TaskPanelValues& values);

    // Confirm after a Preview: a failed or empty Preview records nothing and the confirmed image comes
    // back; otherwise the record is appended (red-eye correction excepted) and the shown image becomes the
    // snapshot. Returns true when the basket or the snapshot changed.
    bool subConfirm(int32_t taskType, const QString& key, const PreviewResult& preview);

    // New: empties the basket; the image as loaded is shown and becomes the snapshot.
    void subNewBasket();
    // Remove row (1-based) and rebuild. False when there is no such row.
    bool subRemove(int row);

private:
    bool hasImage() const;
    TaskBasket& m_basket;
    ImageCore& m_box;
    ImageCore& m_scratch;
};
