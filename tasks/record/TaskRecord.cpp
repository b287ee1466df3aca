/*
 * Keeps the fixed table of the sixteen task types, answers lookups by id and builds text records
 * from an id, a key and parameters. The table is a function-local static, so it is ready at its
 * first use, even from another file's static initialiser.
 */
#include "tasks/record/TaskRecord.h"

const std::array<TaskType, 16>& taskTypes()
{
    static const std::array<TaskType, 16> table{{
        {1, "flip", "Orientation", "picFlip"},
        {2, "rotate", "Rotate", "picRotate"},
        {3, "resize", "Resize", "picResize"},
        {4, "blur", "Blur", "picBlur"},
        {5, "contrast", "Contrast", "picContrast"},
        {6, "brightness", "Brightness", "picBrightness"},
        {7, "sharpen", "Sharpen", "picSharpen"},
        {8, "crop", "Crop", "picCrop"},
        {9, "watermark", "Watermark", "picWatermark"},
        {10, "text", "Text", "picText"},
        {11, "invert", "Negative", "picNothing"},
        {12, "canvas", "Canvas", "picCanvas"},
        {13, "frame", "Frame", "picFrame"},
        {14, "mask", "Mask", "picMask"},
        {15, "shadow", "Shadow", "picShadow"},
        {16, "redeye", "", "picRedEye"},
    }};
    return table;
}

const TaskType* taskTypeById(int32_t id)
{
    if (id < 1 || id > 16)
        return nullptr;
    // Relies on the table being in id order without gaps: id 8 reads entry 7, "crop".
    return &taskTypes()[size_t(id - 1)];
}

QString fncGetTaskName(int32_t id)
{
    // Stops one short of taskTypeById, because entry 16 has no name to show.
    if (id < 1 || id > 15)
        return QString();
    return QString::fromLatin1(taskTypes()[size_t(id - 1)].name);
}

TaskRecord makeTaskRecord(int32_t id, const QString& key, const TaskParams& params)
{
    return TaskRecord{QString::number(id), key, params};
}
