#pragma once
// Decodes the thumbnails of a listing ahead of the rows, on worker threads, so that the listing only
// waits for a picture that is not ready yet. Results are taken strictly in file order; at most a few
// pictures are in flight, so memory does not grow with the folder. Only the road that needs no shared
// state is taken ahead (the picture class's reader for the common formats, after the same content probe
// LoadPic makes); every other file, and any file that road cannot load, is left to LoadPic on the
// caller's thread, so a row gets exactly the picture LoadPic would give.
#include <QImage>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

class cGDIP;

// The desktop's shared thumbnail cache: read before decoding, and written with what is decoded.
struct ThumbnailCacheUse {
    bool read = false;
    bool write = false;
};

class ThumbnailPrefetch {
public:
    struct Result {
        bool known = false;  // false: the caller loads the file itself through LoadPic
        QImage picture;      // null with known: LoadPic would give nothing either
        int32_t width = 0, height = 0;
    };

    // threads 0: one per core, less one for the window.
    explicit ThumbnailPrefetch(int threads = 0);
    ~ThumbnailPrefetch();
    ThumbnailPrefetch(const ThumbnailPrefetch&) = delete;
    ThumbnailPrefetch& operator=(const ThumbnailPrefetch&) = delete;

    using CacheUse = ThumbnailCacheUse;
    // Starts a run over the paths in order (what came before is abandoned).
    void start(const QStringList& paths, int width, int height, uint32_t backColor, CacheUse cache = {});
    // The picture of paths[index]; index only grows from one call to the next.
    Result take(int index);
    // Abandons what is still queued and waits for the decodes already running.
    void stop();

    // Whether a file of this (lower-case) extension is decoded ahead.
    static bool decodedAhead(const QString& lowerExt);
    // The road of one file through the cache: a valid cached thumbnail drawn at width x height; on a miss
    // (with write) the file decoded once at the cache's size, stored, and drawn from that. known false:
    // the cache could not help (read off, or a miss without write), the caller decodes as before.
    static Result throughCache(cGDIP& gdip, const QString& path, int width, int height, uint32_t backColor,
                               CacheUse cache, const std::function<QImage(int, int, int32_t&, int32_t&)>& decodeFit);

    struct Job;  // one queued decode

private:
    void fill();

    QThreadPool m_pool;
    QStringList m_paths;
    int m_width = 0, m_height = 0;
    uint32_t m_back = 0xFFFFFF;
    CacheUse m_cache;
    int m_next = 0;                           // next path to queue
    int m_window = 4;                         // pictures in flight at most
    std::deque<std::shared_ptr<Job>> m_jobs;  // queued or done, in path order
};
