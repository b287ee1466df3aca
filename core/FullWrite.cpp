#include "core/FullWrite.h"
#include <cerrno>
#include <unistd.h>

namespace {
// Calls put(data, n) until every byte is down; put returns what one write call returned.
template <class Put> bool putAll(const char* data, size_t n, Put put)
{
    while (n > 0) {
        const ssize_t w = put(data, n);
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
}  // namespace

namespace fullwrite {

bool writeAll(int fd, const char* data, size_t n)
{
    return putAll(data, n, [fd](const char* d, size_t k) { return ::write(fd, d, k); });
}

bool writeAllAt(int fd, const char* data, size_t n, qint64 pos)
{
    return putAll(data, n, [fd, &pos](const char* d, size_t k) {
        const ssize_t w = ::pwrite(fd, d, k, pos);
        if (w > 0)
            pos += w;
        return w;
    });
}

}  // namespace fullwrite
