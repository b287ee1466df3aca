#include "core/FullWrite.h"
#include <cerrno>
#include <unistd.h>

namespace fullwrite {

bool writeAll(int fd, const char* data, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0)
            return false;
        if (w == 0) {
            errno = EIO;
            return false;
        }
        data += w;
        n -= size_t(w);
    }
    return true;
}

bool writeAllAt(int fd, const char* data, size_t n, qint64 pos)
{
    while (n > 0) {
        const ssize_t w = ::pwrite(fd, data, n, pos);
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0)
            return false;
        if (w == 0) {
            errno = EIO;
            return false;
        }
        data += w;
        n -= size_t(w);
        pos += w;
    }
    return true;
}

}  // namespace fullwrite
