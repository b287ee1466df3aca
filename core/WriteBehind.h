#pragma once
// Write-behind for a file that grows at its end: each time another 8 MB stand written, the kernel is asked
// to start writing them to disk while the program goes on, so the one fsync at the file's end waits only
// for the last part. Only a hint: the fsync is what makes the file durable.
#include <QtGlobal>
#include <fcntl.h>

class WriteBehind {
public:
    static constexpr qint64 kStep = 8 << 20;
    // The file on fd now holds size bytes.
    void grownTo(int fd, qint64 size)
    {
        if (size - m_started < kStep)
            return;
        ::sync_file_range(fd, m_started, size - m_started, SYNC_FILE_RANGE_WRITE);
        m_started = size;
    }
    // A new file: nothing of it handed to the disk yet.
    void restart() { m_started = 0; }

private:
    qint64 m_started = 0;  // the bytes before this were handed to the disk
};
