#pragma once
// The page pipeline's own figures of a child's run, handed to the driver through a small file: the most
// rows prepared at once and the most memory counted (MB), as two numbers.
#include "output/multipage/modMultiPage.h"
#include <QFile>
#include <utility>

namespace bench {

inline void writePipelineStats(const QString& path, const MultiPageOutcome& outcome)
{
    QFile stats(path);
    if (stats.open(QIODevice::WriteOnly | QIODevice::Truncate))
        stats.write(QByteArray::number(outcome.pipelineMostRunning) + ' '
                    + QByteArray::number(outcome.pipelineHighWater >> 20));
}

// The figures writePipelineStats wrote (0 for a figure the file does not hold).
inline std::pair<int, int> readPipelineStats(const QString& path)
{
    QFile stats(path);
    const QList<QByteArray> v = stats.open(QIODevice::ReadOnly) ? stats.readAll().split(' ') : QList<QByteArray>();
    return {v.value(0).toInt(), v.value(1).toInt()};
}

}  // namespace bench
