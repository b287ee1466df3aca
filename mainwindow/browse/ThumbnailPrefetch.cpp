#include "mainwindow/browse/ThumbnailPrefetch.h"
#include "platform/imagebox/view/ImageCodecs.h"
#include "foundation/imaging/cGDIP.h"
#include <QFileInfo>
#include <QRunnable>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>

struct ThumbnailPrefetch::Job {
    int index = 0;
    QString path;
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    std::atomic<bool> abandoned{false};
    Result result;
};

namespace {

class JobRunner : public QRunnable {
public:
    JobRunner(std::shared_ptr<ThumbnailPrefetch::Job> job, cGDIP* gdip, int w, int h, uint32_t back)
        : m_job(std::move(job)), m_gdip(gdip), m_w(w), m_h(h), m_back(back)
    {}
    void run() override
    {
        ThumbnailPrefetch::Result r;
        if (!m_job->abandoned.load()) {
            try {
                // The same first probe as LoadPic: content FreeImage does not know gives no picture.
                if (imgcodecs::freeImageFormatFromContent(m_job->path) < 0) {
                    r.known = true;
                } else {
                    int32_t aw = 0, ah = 0;
                    QImage pic = m_gdip->LoadPictureGDIPlus(m_job->path, 2, m_w, m_h, m_back, true, aw, ah);
                    if (!pic.isNull()) {
                        r.known = true;
                        r.picture = std::move(pic);
                        r.width = aw;
                        r.height = ah;
                    }
                }
            } catch (...) {
                r = {};
            }
        }
        std::lock_guard<std::mutex> lock(m_job->mutex);
        m_job->result = std::move(r);
        m_job->done = true;
        m_job->cv.notify_all();
    }

private:
    std::shared_ptr<ThumbnailPrefetch::Job> m_job;
    cGDIP* m_gdip;
    int m_w, m_h;
    uint32_t m_back;
};

}  // namespace

ThumbnailPrefetch::ThumbnailPrefetch(int threads)
{
    if (threads <= 0)
        threads = qMax(1, QThread::idealThreadCount() - 1);
    m_pool.setMaxThreadCount(threads);
    m_window = threads * 2;
}

ThumbnailPrefetch::~ThumbnailPrefetch() { stop(); }

bool ThumbnailPrefetch::decodedAhead(const QString& lowerExt)
{
    static const QStringList ahead{"jpg", "jpeg", "jpe", "png", "bmp", "gif", "tif", "tiff"};
    return ahead.contains(lowerExt);
}

void ThumbnailPrefetch::start(const QStringList& paths, int width, int height, uint32_t backColor)
{
    stop();
    m_paths = paths;
    m_width = width;
    m_height = height;
    m_back = backColor;
    m_next = 0;
    // The picture class and the codec library settle their one-time state here, on the caller's thread.
    currentGdip();
    if (!m_paths.isEmpty())
        imgcodecs::freeImageFormatFromContent(m_paths.first());
    fill();
}

void ThumbnailPrefetch::fill()
{
    while (m_next < m_paths.size() && int(m_jobs.size()) < m_window) {
        auto job = std::make_shared<Job>();
        job->index = m_next;
        job->path = m_paths.at(m_next);
        m_jobs.push_back(job);
        m_pool.start(new JobRunner(job, &currentGdip(), m_width, m_height, m_back));
        ++m_next;
    }
}

ThumbnailPrefetch::Result ThumbnailPrefetch::take(int index)
{
    while (!m_jobs.empty() && m_jobs.front()->index < index) {
        m_jobs.front()->abandoned = true;
        m_jobs.pop_front();
    }
    if (m_jobs.empty() && index >= m_next && index < m_paths.size()) {
        // Asked beyond what was queued: queue from there.
        m_next = index;
        fill();
    }
    if (m_jobs.empty() || m_jobs.front()->index != index)
        return {};
    std::shared_ptr<Job> job = m_jobs.front();
    m_jobs.pop_front();
    fill();
    std::unique_lock<std::mutex> lock(job->mutex);
    job->cv.wait(lock, [&] { return job->done; });
    return std::move(job->result);
}

void ThumbnailPrefetch::stop()
{
    for (auto& j : m_jobs)
        j->abandoned = true;
    m_jobs.clear();
    m_pool.waitForDone();
    m_paths.clear();
    m_next = 0;
}
