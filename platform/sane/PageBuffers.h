#pragma once
// The memory of scanned pages. A scan reads page after page of one size: the buffer of a page that was
// written is kept for a later page, which then skips the kernel's clearing and mapping of fresh memory
// (a third of the time of reading an A4 colour page). Buffers are kept only while scanning goes on.
#include <QImage>

namespace pagebuffers {
// A picture over a kept buffer of this size, or a new one; null when there is no memory for it.
QImage picture(int width, int height, QImage::Format format);
// While on, buffers given back are kept (a few, for the pages in flight); off frees the kept ones.
void keep(bool on);
// The number of buffers kept now (for tests).
int keptCount();
}  // namespace pagebuffers
