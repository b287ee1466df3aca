#include "platform/sane/ScanSession.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace sane {

ScanProgress::~ScanProgress() = default;

ScanSession::ScanSession() = default;
ScanSession::~ScanSession() = default;

namespace {
// What the worker hands to the window's thread.
struct Mailbox {
    std::mutex mutex;
    std::condition_variable spaceFree;
    std::deque<PageResult> pages;
    bool done = false;
    bool stop = false;
    ScanOutcome outcome;
    static constexpr size_t kCapacity = 2;
};

// Wakes the waiting event loop from the worker; a wake that comes before the loop runs is kept as an event.
void wake(QObject* context, QEventLoop* loop)
{
    QMetaObject::invokeMethod(
        context, [loop] { loop->quit(); }, Qt::QueuedConnection);
}
}

void runOffThread(const std::function<void()>& work)
{
    QObject context;
    QEventLoop loop;
    std::atomic<bool> finished{false};
    std::thread t([&] {
        work();
        finished = true;
        wake(&context, &loop);
    });
    while (!finished.load())
        loop.exec();
    t.join();
}

void ScanSession::cancel()
{
    m_abort = true;
    if (m_device)
        m_device->cancel();
}

ScanOutcome ScanSession::run(const ScanRequest& request, const std::function<void(QImage, int, double)>& onPage,
                             ScanProgress* progress)
{
    m_abort = false;
    m_running = true;
    if (!m_device)
        m_device = std::make_unique<Device>();
    if (progress)
        progress->cancel = [this] { cancel(); };

    QObject context;
    QEventLoop loop;
    Mailbox box;
    Device* dev = m_device.get();
    const bool reuse = dev->isOpen() && m_openName == request.device;
    std::thread worker([&, dev, reuse] {
        auto finish = [&](ScanOutcome o) {
            std::lock_guard<std::mutex> g(box.mutex);
            box.outcome = o;
            box.done = true;
        };
        ScanOutcome o;
        if (!reuse) {
            const QString err = dev->open(request.device);
            if (!err.isEmpty()) {
                o.kind = ScanOutcome::Failed;
                o.message = err;
                finish(o);
                wake(&context, &loop);
                return;
            }
        }
        for (const auto& [name, value] : request.options)
            dev->setOption(name, value);  // options the device lacks are left to its defaults
        const bool feeder = request.feeder && dev->selectFeeder();
        for (int page = 1;; ++page) {
            if (request.maxPages > 0 && page > request.maxPages)
                break;
            if (request.beforePage)
                request.beforePage(*dev, page);
            PageResult r = dev->readPage(m_abort);
            if (r.kind != PageResult::Page) {
                if (r.kind == PageResult::Cancelled || m_abort.load()) {
                    o.kind = ScanOutcome::Cancelled;
                } else if (r.kind == PageResult::NoMoreDocuments && page > 1) {
                    o.kind = ScanOutcome::Finished;
                } else {
                    o.kind = ScanOutcome::Failed;
                    o.status = r.status;
                    o.message = r.message;
                }
                break;
            }
            if (request.afterPage && !request.afterPage(r.image)) {
                if (!feeder)
                    break;
                continue;
            }
            {
                std::unique_lock<std::mutex> g(box.mutex);
                box.spaceFree.wait(g, [&] { return box.pages.size() < Mailbox::kCapacity || box.stop; });
                if (box.stop) {
                    o.kind = ScanOutcome::Cancelled;
                    break;
                }
                box.pages.push_back(std::move(r));
            }
            wake(&context, &loop);
            if (!feeder)
                break;
        }
        dev->cancel();
        if (request.release)
            dev->close();
        finish(o);
        wake(&context, &loop);
    });

    int delivered = 0;
    std::exception_ptr failure;
    if (progress)
        progress->readingPage(1);
    for (;;) {
        std::unique_lock<std::mutex> g(box.mutex);
        if (!box.pages.empty()) {
            PageResult r = std::move(box.pages.front());
            box.pages.pop_front();
            g.unlock();
            box.spaceFree.notify_all();
            // Pages read ahead of a cancel are dropped: after Cancel the window receives nothing more.
            if (m_abort.load())
                continue;
            ++delivered;
            if (!failure) {
                try {
                    onPage(std::move(r.image), delivered, r.dpi);
                } catch (...) {
                    failure = std::current_exception();
                    {
                        std::lock_guard<std::mutex> s(box.mutex);
                        box.stop = true;
                    }
                    box.spaceFree.notify_all();
                    cancel();
                }
            }
            if (progress && !failure)
                progress->readingPage(delivered + 1);
            continue;
        }
        if (box.done)
            break;
        g.unlock();
        loop.exec();
    }
    worker.join();
    m_openName = request.release ? QString() : request.device;
    if (progress) {
        progress->finished();
        progress->cancel = nullptr;
    }
    m_running = false;
    if (failure)
        std::rethrow_exception(failure);
    ScanOutcome out = box.outcome;
    out.pages = delivered;
    if (m_abort.load() && out.kind != ScanOutcome::Failed)
        out.kind = ScanOutcome::Cancelled;
    return out;
}

}
