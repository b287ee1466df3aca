#pragma once
// The one replay of the task basket: every record of the master list, in order, applied to the image of
// an imaging control. Preview mode stops after the row selected in the list of the current editor view
// (lngEditMode 0: the first list, 1: the second); batch mode replays every row.
//
// What callers may rely on:
// - The replay works on a copy of the records taken when it starts. While it yields (once per row) the
//   task basket refuses changes and a second replay returns at once without touching its box.
// - A step failing with 13 or &H8000FFFF is skipped; any other error is reported once through the global
//   error handler with the routine "subProcessPages" and ends the replay; the steps done stay done.
//   A size that is zero, negative or beyond the pixel bound is such an error.
// - The box keeps every setting the replay made (back colour, merge, text and font settings, and after a
//   zoomed crop by mouse its size and fit mode). Every task sets what it draws with, the shadow included
//   (white canvas, no keyed colour), so no task depends on what earlier steps left.
// - Texts that are not numbers, truth values or list codes (watermark path, font name, the text) are used
//   exactly as recorded.
#include "tasks/model/TaskBasket.h"
#include "tasks/record/TaskRecord.h"
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class ImageCore;

// Which row a task list shows selected (1-based, 0 for none); read after every row.
class TaskSelection {
public:
    virtual ~TaskSelection();
    virtual int selectedIndex() const = 0;
};

class FixedTaskSelection : public TaskSelection {
public:
    explicit FixedTaskSelection(int index = 0) : selected(index) {}
    int selectedIndex() const override { return selected; }
    int selected;
};

// scratchBox is frmFrameDummy's ibTemp: it takes the stretched mask picture.
void subProcessPages(const TaskSelection* firstList, const std::vector<TaskRecord>& masterList, ImageCore& workBox,
                     const TaskSelection* secondList, bool batch, ImageCore& scratchBox);
void subProcessPages(const TaskSelection* firstList, const TaskBasket& masterList, ImageCore& workBox,
                     const TaskSelection* secondList, bool batch, ImageCore& scratchBox);

// One record applied by exactly the steps of a replay row (the editor's Preview runs this, so what it
// shows is what every output does). False when a step failed with an error that ends a replay; it was
// reported once and the steps done stay done.
bool subApplyTaskRecord(const TaskRecord& record, ImageCore& workBox, ImageCore& scratchBox);

// The largest size inside bounds with page's proportions (one side equals bounds', the other rounded, at
// least 1); bounds itself when either size is not positive.
QSize fncFitInside(QSize page, QSize bounds);

// An error the replay would hand to the global error handler, kept for the window's thread.
struct ReplayReport {
    QString description;
    int32_t number = 0;
    int32_t line = 0;
    QString routine;
    void deliver() const;
};

// The batch replay for a worker thread, on a box only that thread uses: every record in order, steps
// skipped and ended as in subProcessPages, but no yield, busy guard, pointer or trap text; the errors it
// would report come back in order (the replay ended at the last), for the window's thread to deliver.
// afterTask, when given, runs after each record (the page pipeline counts what the box holds then).
std::vector<ReplayReport> subProcessPagesOffThread(const std::vector<TaskRecord>& masterList, ImageCore& workBox,
                                                   ImageCore& scratchBox, const std::function<void()>& afterTask = {});
