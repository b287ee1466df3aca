#pragma once
#include <QtGlobal>
#include <cstddef>

// Writes that either put every byte down or say why not: retried after a signal, and a call that writes
// nothing without a reason counts as EIO, so the caller's errno always names the failure.
namespace fullwrite {
// Writes n bytes at the file position; false with errno set when they could not all be written.
bool writeAll(int fd, const char* data, size_t n);
// Writes n bytes at pos (pwrite: the file position is left alone); false with errno set on failure.
bool writeAllAt(int fd, const char* data, size_t n, qint64 pos);
}  // namespace fullwrite
