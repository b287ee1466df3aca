#pragma once
// The Preview of one task: the panel's values become the task's 17 parameters, and the image changes by
// applying that record with the replay's own steps (subApplyTaskRecord). So a confirmed task looks on
// every output page exactly as it looked on the preview.
//
// What callers may rely on:
// - Parameters the task does not use are empty: nothing of an earlier Preview of another form leaks in
//   (the replay tells the two mouse-crop forms apart by p6 and p7).
// - Clicked and dragged positions are converted from view to image pixels into the parameters only;
//   the values handed in are never changed, so a second Preview converts the same click again.
// - The box must hold the confirmed image when this is called; it holds the previewed image after.
#include "tasks/editor/TaskPanelValues.h"
#include "tasks/record/TaskRecord.h"

class ImageCore;

struct PreviewResult {
    TaskParams params;
    bool failed = false;   // a step failed and was reported; nothing may be recorded
    bool nothing = false;  // nothing to do (a mouse crop without a drag); nothing may be recorded
};

// The parameters of a task from the panel's values, measured on the box's current image and view.
// Raises on a value that does not convert (the caller treats that as a failed Preview).
TaskParams fncPreviewParams(int32_t taskType, const TaskPanelValues& v, ImageCore& box);

// The Preview's own work on the box for task 1 to 16. Errors are reported once through the global
// error handler with the routine "frmMain.cmdApply_Click" and give failed.
PreviewResult fncRunTaskPreview(int32_t taskType, const TaskPanelValues& v, ImageCore& box, ImageCore& scratchBox);

// View pixels to image pixels on the box: image size / shown size x value, rounded half to even.
int32_t fncViewToImageX(const ImageCore& box, int32_t x);
int32_t fncViewToImageY(const ImageCore& box, int32_t y);

// True when the preview shows the image scaled (fitted and of another size than the image).
bool fncViewIsScaled(const ImageCore& box);
