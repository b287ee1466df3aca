/*
 * Decides whether a run gets worker threads and gathers what they need before they start.
 * startPagePipeline returns null when the run must stay on one thread; otherwise it lets the
 * caller settle, captures the box settings, copies the task records and builds the pipeline from a
 * memory budget, a per-row estimate and the prepare callback. The budget comes from the setting or
 * from the memory found on the machine.
 */
#include "output/pagerun/PipelineStart.h"
#include "platform/imagebox/control/ImageCore.h"
#include "platform/imagebox/documents/JpegInfo.h"
#include "tasks/processor/TaskProcessor.h"
#include <QFile>
#include <QImage>
#include <algorithm>
#include <unistd.h>

namespace pagerun {

namespace {
// What one replay leaves on a box that starts from first: the settings every row after the first starts from.
BoxSettings primedSettings(const BoxSettings& first, const std::vector<TaskRecord>& records)
{
    // The tasks run once on a throwaway white picture, because only the settings they leave behind
    // are wanted.
    ImageCore prime, primeScratch;
    applySettings(prime, first);
    QImage dot(8, 8, QImage::Format_RGB32);
    dot.fill(Qt::white);
    prime.ImgBitmapHandle(dot);
    (void)subProcessPagesOffThread(records, prime, primeScratch);
    return captureSettings(prime);
}

// The memory this process may use: the machine's, or less where its control group sets a limit.
qint64 usableMemory()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    qint64 usable = pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0;
    QFile limit(QStringLiteral("/sys/fs/cgroup/memory.max"));
    if (limit.open(QIODevice::ReadOnly)) {
        bool ok = false;
        // Without a limit the file holds the word "max", which does not parse, so the machine's
        // figure stays.
        const qint64 max = limit.readLine(64).trimmed().toLongLong(&ok);
        if (ok && max > 0 && (usable == 0 || max < usable))
            usable = max;
    }
    return usable;
}
}  // namespace

qint64 memoryBudgetBytes(int32_t memoryBudgetMB, qint64 usable)
{
    constexpr qint64 mb = 1024 * 1024;
    if (memoryBudgetMB > 0)
        return qint64(memoryBudgetMB) * mb;
    // With 8 GB usable the quarter, 2048 MB, stands; 1 GB gives 256 MB, raised to 512; 64 GB gives
    // 16 GB, cut to 4096 MB.
    return std::clamp<qint64>(usable / 4, 512 * mb, 4096 * mb);
}

qint64 memoryBudgetBytes(int32_t memoryBudgetMB) { return memoryBudgetBytes(memoryBudgetMB, usableMemory()); }

std::unique_ptr<PagePipeline> startPagePipeline(const PipelineSettingsRecord& settings, const PipelineStart& run,
                                                PrepareRow prepare)
{
    const bool replay = run.replay && *run.replay;
    const int workers = workerCount(settings.Workers);
    if (workers <= 1 || run.paths.size() < 2 || (replay && !run.replay->records()))
        return nullptr;
    // Has to precede the captures below, so that they see whatever it changes.
    if (run.settle)
        run.settle();
    const BoxSettings first = run.writerBox ? captureSettings(*run.writerBox) : BoxSettings{};
    const std::shared_ptr<const std::vector<TaskRecord>> records =
        replay ? std::make_shared<const std::vector<TaskRecord>>(*run.replay->records()) : nullptr;
    const BoxSettings later = records ? primedSettings(first, *records) : first;
    // What the run holds can exceed the budget; the floor of 1 keeps the result positive.
    const qint64 budget = std::max<qint64>(memoryBudgetBytes(settings.MemoryBudgetMB) - run.heldByRun, 1);
    return std::make_unique<PagePipeline>(
        int(run.paths.size()), workers, budget, first, later,
        [paths = run.paths, undecoded = run.jpegsStayUndecoded && !replay, rowBytes = run.rowBytes](int row) {
            if (rowBytes)
                return rowBytes(row);
            JpegInfo jpeg;
            // Holds only without a replay, since tasks need the pixels; a JPEG that cannot be
            // embedded falls through to the pixel estimate.
            if (undecoded && jpeginfo::read(paths.at(row), jpeg) && jpeg.embeddable())
                return qint64(1) << 20;
            return estimatedPixelBytes(paths.at(row));
        },
        [records, prepare = std::move(prepare)](ImageCore& box, ImageCore& scratch, int row, PreparedPage& out) {
            prepare(box, scratch, row, records.get(), out);
        });
}

}  // namespace pagerun
