/*
 * Keeps a sliding window of decode jobs going on a thread pool while one caller collects the
 * pictures in path order. start() records the run and fill() queues jobs up to the window; a
 * worker goes through the thumbnail cache or decodes directly, then publishes its result in the
 * Job it shares with the queue. take() removes the job at the front, refills the window and blocks
 * until that job is done. Workers do not touch the deque, the paths or m_next, so those need no
 * lock.
 */
#include "mainwindow/browse/ThumbnailPrefetch.h"
#include "core/OutsideImageReader.h"
#include "platform/imagebox/view/ImageCodecs.h"
#include "foundation/imaging/cGDIP.h"
#include "platform/desktop/ThumbnailCache.h"
#include "platform/imagebox/state/ExifOrientation.h"
#include "foundation/imaging/EmbeddedThumbnail.h"
#include "foundation/imaging/CameraPictures.h"
#include "platform/sandbox/CameraFormats.h"
#include "platform/sandbox/DecoderSandbox.h"
#include <QFileInfo>
#include <QImageReader>
#include <QRunnable>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>

struct ThumbnailPrefetch::Job {
    int index = 0;
    QString path;
    // Guards done and result; abandoned is atomic because it is set and read without this lock.
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    std::atomic<bool> abandoned{false};
    Result result;
};

namespace {

class JobRunner : public QRunnable {
public:
    JobRunner(std::shared_ptr<ThumbnailPrefetch::Job> job, cGDIP* gdip, int w, int h, uint32_t back,
              ThumbnailPrefetch::CacheUse cache)
        : m_job(std::move(job)), m_gdip(gdip), m_w(w), m_h(h), m_back(back), m_cache(cache)
    {}
    void run() override
    {
        ThumbnailPrefetch::Result r;
        // A job dropped before it starts skips the decoding but still reports done below.
        if (!m_job->abandoned.load()) {
            try {
                // Phone and camera photos take LoadPic's own road for them, which is safe on any thread.
                const bool camera = cameraformats::roadOfFile(m_job->path) != cameraformats::Road::none;
                cGDIP* gdip = m_gdip;
                const QString path = m_job->path;
                const uint32_t back = m_back;
                auto load = [gdip, path, back, camera](int mode, int w, int h, int32_t& aw, int32_t& ah) {
                    return camera ? imaging::loadCameraPicture(*gdip, path, mode, w, h, back, aw, ah)
                                  : gdip->LoadPictureGDIPlus(path, mode, w, h, back, true, aw, ah);
                };
                // The same first probe as LoadPic: content FreeImage does not know gives no picture.
                if (!camera && imgcodecs::freeImageFormatFromContent(m_job->path) < 0) {
                    // Known with a null picture means the answer is "nothing", so the caller does
                    // not try the file again.
                    r.known = true;
                } else if (m_cache.read || m_cache.write) {
                    r = ThumbnailPrefetch::throughCache(
                        *m_gdip, path, m_w, m_h, m_back, m_cache,
                        [load](int w, int h, int32_t& aw, int32_t& ah) { return load(1, w, h, aw, ah); });
                }
                // Reached with the cache off, on a miss without write, and after a cache decode
                // that gave no picture.
                if (!r.known) {
                    int32_t aw = 0, ah = 0;
                    QImage pic = load(2, m_w, m_h, aw, ah);
                    // A camera file that does not load here gives nothing through LoadPic either.
                    if (!pic.isNull() || camera) {
                        r.known = true;
                        r.picture = std::move(pic);
                        r.width = aw;
                        r.height = ah;
                    }
                }
            } catch (...) {
                // An exception must not leave run(). The empty result hands the file back to the
                // caller, and done is still set below; otherwise take() would wait for ever.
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
    ThumbnailPrefetch::CacheUse m_cache;
};

}  // namespace

ThumbnailPrefetch::ThumbnailPrefetch(int threads)
{
    // Eight cores give seven threads and a window of fourteen; a single core still gets one thread
    // and a window of two.
    if (threads <= 0)
        threads = qMax(1, QThread::idealThreadCount() - 1);
    m_pool.setMaxThreadCount(threads);
    m_window = threads * 2;
}

ThumbnailPrefetch::~ThumbnailPrefetch() { stop(); }

bool ThumbnailPrefetch::decodedAhead(const QString& lowerExt)
{
    static const QStringList ahead{"jpg", "jpeg", "jpe", "png", "bmp", "gif", "tif", "tiff"};
    return ahead.contains(lowerExt) || cameraformats::isCameraExtension(lowerExt);
}

ThumbnailPrefetch::Result
ThumbnailPrefetch::throughCache(cGDIP& gdip, const QString& path, int width, int height, uint32_t backColor,
                                CacheUse cache, const std::function<QImage(int, int, int32_t&, int32_t&)>& decodeFit)
{
    Result r;
    // Qt's readers know nothing of phone and camera photos (a DNG's first directory is only its preview).
    const bool camera = cameraformats::roadOfFile(path) != cameraformats::Road::none;
    if (cache.read) {
        const thumbcache::Thumbnail t = thumbcache::read(path);
        if (!t.picture.isNull()) {
            // A cached thumbnail without an original size is still used; only the size is then
            // taken from the file itself.
            QSize original = t.originalSize;
            if (!original.isValid())
                original = camera ? sandbox::cameraPictureSize(path)
                                  : exiforientation::uprightSize(OutsideImageReader(path).size(),
                                                                 exiforientation::ofFile(path));
            r.known = true;
            r.picture = gdip.ResizePicture(t.picture, t.picture.width(), t.picture.height(), 1, width, height, 2,
                                           backColor, true);
            r.width = original.width();
            r.height = original.height();
            return r;
        }
    }
    if (!cache.write)
        return r;
    // One decode at the cache's size; the row's thumbnail is drawn from it.
    int32_t aw = 0, ah = 0;
    QSize fit(thumbcache::kNormalSize, thumbcache::kNormalSize);
    // Stays invalid for a camera file, which keeps the full square as the bound and skips the
    // embedded preview below.
    const QSize stored = camera ? QSize() : OutsideImageReader(path).size();
    // A picture smaller than the square is decoded at its own size rather than enlarged: 100x60
    // that needs no turning keeps 100x60 as its bound.
    if (stored.isValid() && stored.width() <= fit.width() && stored.height() <= fit.height())
        fit = exiforientation::uprightSize(stored, exiforientation::ofFile(path));
    QImage picture;
    // A camera JPEG's embedded preview serves as the decode did before the cache (it fits 128 px).
    if (stored.isValid() && QImageReader::imageFormat(path) == "jpeg") {
        // With a square of 128 px, a stored size of 4000x3000 gives 128x96.
        const QSize drawn = stored.scaled(fit.boundedTo(stored), Qt::KeepAspectRatio);
        const QImage preview = thumbnails::embeddedPreview(path, stored, drawn);
        if (!preview.isNull()) {
            const int orientation = exiforientation::ofFile(path);
            // Scaled first and turned afterwards, because drawn was worked out from the size
            // before turning.
            picture = exiforientation::upright(preview.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                                               orientation);
            // The size reported and cached is that of the whole picture, not of its preview.
            const QSize upright = exiforientation::uprightSize(stored, orientation);
            aw = upright.width();
            ah = upright.height();
        }
    }
    if (picture.isNull())
        picture = decodeFit(fit.width(), fit.height(), aw, ah);
    if (picture.isNull())
        return r;
    thumbcache::write(path, picture, QSize(aw, ah));
    r.known = true;
    r.picture = gdip.ResizePicture(picture, picture.width(), picture.height(), 1, width, height, 2, backColor, true);
    r.width = aw;
    r.height = ah;
    return r;
}

void ThumbnailPrefetch::start(const QStringList& paths, int width, int height, uint32_t backColor, CacheUse cache)
{
    // Must come first: it waits for the old run's workers and drops their jobs, so take() cannot
    // return a picture of the earlier listing.
    stop();
    m_cache = cache;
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
        // The pool deletes the runner after run(); the Job lives on as long as the runner, the
        // deque or take() holds it.
        m_pool.start(new JobRunner(job, &currentGdip(), m_width, m_height, m_back, m_cache));
        ++m_next;
    }
}

// Jobs before index are abandoned, so skipped rows cost no further decoding. With jobs 0 to 3
// queued, take(2) drops 0 and 1 and returns 2, while take(10) drops all four and queues afresh
// from 10. An index already taken or outside the list gives a result with known false.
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
    // Refills before waiting, so the workers have further jobs while the caller blocks.
    fill();
    std::unique_lock<std::mutex> lock(job->mutex);
    job->cv.wait(lock, [&] { return job->done; });
    return std::move(job->result);
}

void ThumbnailPrefetch::stop()
{
    // Flagged before the wait, so jobs not yet started finish at once and only decodes under way
    // take time.
    for (auto& j : m_jobs)
        j->abandoned = true;
    m_jobs.clear();
    m_pool.waitForDone();
    m_paths.clear();
    m_next = 0;
}
