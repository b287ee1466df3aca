#pragma once
// One recorded editing task and the table of task types. A record is text only: the id, the key and 17
// parameters exactly as the task editor wrote them; the ".tbf" file stores the same 19 fields in this
// order (id, key, p1 ... p17).
#include <QString>
#include <array>
#include <cstdint>

constexpr int kTaskParamCount = 17;

// The task type ids, as records, ".tbf" files and the task pane number them.
namespace taskid {
enum : int16_t {
    Flip = 1,
    Rotate,
    Resize,
    Blur,
    Contrast,
    Brightness,
    Sharpen,
    Crop,
    Watermark,
    Text,
    Negative,
    Canvas,
    Frame,
    Mask,
    Shadow,
    RedEye
};
}  // namespace taskid
using TaskParams = std::array<QString, kTaskParamCount>;  // [0] is p1, [16] is p17

struct TaskRecord {
    QString strId;   // the task type number as decimal text ("1" to "15")
    QString strKey;  // lower-case task key, also the key of its icon
    TaskParams p;    // p1 ... p17

    const QString& param(int n) const { return p[size_t(n - 1)]; }  // n is 1 to 17
    QString& param(int n) { return p[size_t(n - 1)]; }
    bool operator==(const TaskRecord&) const = default;
};

struct TaskType {
    int32_t id;
    const char* key;
    const char* name;   // "" for red-eye correction, which is never recorded
    const char* panel;  // the option panel that the task pane shows
};

// Ids 1 to 15 and 16 (red-eye correction), in id order.
const std::array<TaskType, 16>& taskTypes();
// The entry of an id, or nullptr for any other value.
const TaskType* taskTypeById(int32_t id);

// Name of a task id as the lists show it; "" for any value other than 1 to 15.
QString fncGetTaskName(int32_t id);

// A record as it is built from the editor's values (id as decimal text).
TaskRecord makeTaskRecord(int32_t id, const QString& key, const TaskParams& params);
