#pragma once
// The task basket as the basket runs replay it on every page. Bound to the records (bindTaskReplay), it
// can also run on the page pipeline's workers, each on its own box; bound to a function (tests), it runs
// on the window's thread only. An empty replay leaves every page as loaded.
#include "tasks/record/TaskRecord.h"
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

class ImageCore;

class TaskReplay {
public:
    TaskReplay() = default;
    template <class F, class = std::enable_if_t<
                           !std::is_same_v<std::decay_t<F>, TaskReplay> && std::is_invocable_v<F&, ImageCore&>>>
    TaskReplay(F f) : m_onBox(std::move(f))
    {}

    explicit operator bool() const { return bool(m_onBox); }
    // Replays on the window's thread (batch mode, with the bound scratch box).
    void operator()(ImageCore& box) const { m_onBox(box); }
    // The records, when bound to them: a worker replays these on its own box and scratch box.
    const std::vector<TaskRecord>* records() const { return m_records; }

private:
    friend TaskReplay bindTaskReplayTo(const std::vector<TaskRecord>*, std::function<void(ImageCore&)>);
    std::function<void(ImageCore&)> m_onBox;
    const std::vector<TaskRecord>* m_records = nullptr;
};

namespace pagerun {
// The task basket replayed in batch mode on each page: the records and the task processor's own scratch
// box (frmFrameDummy's ibTemp). Both must outlive the replay; with either missing nothing is replayed.
TaskReplay bindTaskReplay(const std::vector<TaskRecord>* records, ImageCore* scratchBox);
}
