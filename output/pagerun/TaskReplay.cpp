/*
 * Builds replays that carry their records beside the function, so startPagePipeline can copy the
 * list for its workers.
 */
#include "output/pagerun/TaskReplay.h"
#include "platform/imagebox/control/ImageCore.h"
#include "tasks/processor/TaskProcessor.h"

TaskReplay bindTaskReplayTo(const std::vector<TaskRecord>* records, std::function<void(ImageCore&)> onBox)
{
    TaskReplay r;
    r.m_onBox = std::move(onBox);
    // If this is null, records() is too, and a run with this replay gets no pipeline.
    r.m_records = records;
    return r;
}

namespace pagerun {

TaskReplay bindTaskReplay(const std::vector<TaskRecord>* records, ImageCore* scratchBox)
{
    if (!records || !scratchBox)
        return {};
    return bindTaskReplayTo(records, [records, scratchBox](ImageCore& box) {
        subProcessPages(nullptr, *records, box, nullptr, true, *scratchBox);
    });
}

}  // namespace pagerun
