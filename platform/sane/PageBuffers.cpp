/*
 * Hands out QImages over anonymous mappings and recycles those mappings. picture takes a kept
 * buffer of the same rounded size or maps a new one; giveBack, the image's clean-up function,
 * returns it to the pool or unmaps it. One mutex guards the pool, and unmapping happens outside
 * it. Keeping is off at first, so buffers are reused only after keep(true).
 */
#include "platform/sane/PageBuffers.h"
#include <mutex>
#include <sys/mman.h>
#include <vector>

namespace pagebuffers {
namespace {
// Enough for the pages a scan holds at once (read ahead, being coded, being written).
constexpr size_t kKept = 10;
constexpr size_t kHuge = size_t(2) << 20;

struct Buffer {
    void* data = nullptr;
    size_t size = 0;
};

struct Pool {
    std::mutex lock;
    std::vector<Buffer*> kept;
    bool on = false;
    static Pool& get()
    {
        // Never destroyed: pictures may be released after static objects are gone.
        static Pool* p = new Pool;
        return *p;
    }
};

void release(Buffer* b)
{
    ::munmap(b->data, b->size);
    delete b;
}

void giveBack(void* info)
{
    auto* b = static_cast<Buffer*>(info);
    Pool& pool = Pool::get();
    {
        const std::lock_guard<std::mutex> guard(pool.lock);
        if (pool.on && pool.kept.size() < kKept) {
            pool.kept.push_back(b);
            return;
        }
    }
    release(b);
}
}  // namespace

QImage picture(int width, int height, QImage::Format format)
{
    const qsizetype bpl = QImage(1, 1, format).depth() * qsizetype(width) / 8;
    // Rows are laid out without padding here, so other lengths go to an ordinary QImage: 2480
    // pixels of 24 bits make 7440 bytes and qualify, 2481 make 7443 and do not.
    if (width <= 0 || height <= 0 || bpl % 4 != 0)
        return QImage(width, height, format);
    const size_t bytes = size_t(bpl) * size_t(height);
    // Rounded up to whole 2 MiB units: 7440 x 3508 = 26099520 bytes take 13 units, so pages of
    // slightly different height can share a buffer.
    const size_t size = (bytes + kHuge - 1) / kHuge * kHuge;
    Buffer* b = nullptr;
    Pool& pool = Pool::get();
    {
        const std::lock_guard<std::mutex> guard(pool.lock);
        for (auto it = pool.kept.begin(); it != pool.kept.end(); ++it)
            if ((*it)->size == size) {
                // A reused buffer still holds the earlier page's pixels, while a fresh mapping is
                // zeroed, so callers must not count on a blank picture.
                b = *it;
                pool.kept.erase(it);
                break;
            }
    }
    if (!b) {
        void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (data == MAP_FAILED)
            return {};
        // Large pages on huge pages: a few faults for the page instead of one per 4 KB.
        ::madvise(data, size, MADV_HUGEPAGE);
        b = new Buffer{data, size};
    }
    QImage image(static_cast<uchar*>(b->data), width, height, bpl, format, giveBack, b);
    // A null image has not taken over the buffer, so it is returned here.
    if (image.isNull())
        giveBack(b);
    return image;
}

void keep(bool on)
{
    // The kept buffers are moved out under the lock and unmapped after it, so a thread giving one
    // back need not wait for that.
    std::vector<Buffer*> freed;
    {
        Pool& pool = Pool::get();
        const std::lock_guard<std::mutex> guard(pool.lock);
        pool.on = on;
        if (!on)
            freed.swap(pool.kept);
    }
    for (Buffer* b : freed)
        release(b);
}

int keptCount()
{
    Pool& pool = Pool::get();
    const std::lock_guard<std::mutex> guard(pool.lock);
    return int(pool.kept.size());
}
}  // namespace pagebuffers
