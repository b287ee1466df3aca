/*
 * Binds a task list to a callable that replays it on a given box, drives the progress bar and the
 * cancel check of a loop over rows, and brings paths into a form that can be compared.
 */
#include "output/pagerun/PageRun.h"
#include "platform/imagebox/core/ImageCore.h"
#include "tasks/processor/TaskProcessor.h"
#include <QDir>
#include <QFileInfo>

namespace pagerun {

TaskReplay bindTaskReplay(const std::vector<TaskRecord>* records, ImageCore* scratchBox)
{
    if (!records || !scratchBox)
        return {};
    return [records, scratchBox](ImageCore& box) {
        subProcessPages(nullptr, *records, box, nullptr, true, *scratchBox);
    };
}

RowRun::RowRun(ProgressSink& progress, int rowCount) : m_progress(progress)
{
    m_progress.setRange(rowCount);
    m_progress.setValue(0);
    m_progress.setBarVisible(true);
}

RowRun::~RowRun() { m_progress.setBarVisible(false); }

bool RowRun::nextRow() { return !m_op.yieldAndCheckCancel(); }

void RowRun::rowDone(int row) { m_progress.setValue(row); }

QString comparablePath(const QString& path)
{
    const QFileInfo fi(path);
    // Qt returns an empty string here when the file does not exist, which is what selects the
    // fallback below.
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : canonical;
}

}  // namespace pagerun
