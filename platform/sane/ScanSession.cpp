#include "platform/sane/ScanSession.h"
#include "core/WorkPool.h"
#include "platform/sane/PageBuffers.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

namespace sane {

ScanProgress::~ScanProgress() = default;

QString notRespondingMessage()
{
    return QStringLiteral("The scanner stopped responding. The pages scanned so far are kept.");
}

namespace {
// A device that does not stop within this time of Cancel is left to itself.
constexpr int kCancelGraceMs = 5000;
// Page buffers stay kept this long after a scan, for the next run of the feeder.
constexpr int kKeepBuffersMs = 3000;
// Counts the scans begun: a scan begun since a release was planned cancels it.
int g_scansBegun = 0;

// A page read, and what the pool made of it.
struct Entry {
    PageResult page;
    std::shared_ptr<const void> prepared;
    bool ready = false;
};
}  // namespace

// What the device's job, the pages' jobs and the window's thread share. It outlives the session when a
// device job is left to itself.
struct ScanSession::State {
    std::mutex mutex;
    std::condition_variable spaceFree;
    std::deque<std::shared_ptr<Entry>> pages;  // in order: read, being prepared or ready
    size_t capacity = 2;
    bool done = false;  // the device's job ended
    bool stop = false;  // the window takes no more pages
    bool gone = false;  // the window no longer waits: nothing may reach it now
    ScanOutcome outcome;
    std::atomic<bool> abort{false};
    QObject* context = nullptr;
    QEventLoop* loop = nullptr;

    // Wakes the waiting event loop; a wake that comes before the loop runs is kept as an event. The lock held.
    void wakeLocked()
    {
        if (gone || !context)
            return;
        QEventLoop* l = loop;
        QMetaObject::invokeMethod(
            context, [l] { l->quit(); }, Qt::QueuedConnection);
    }
    void wake()
    {
        const std::lock_guard<std::mutex> guard(mutex);
        wakeLocked();
    }
};

ScanSession::ScanSession() : m_device(std::make_shared<Device>()) {}
ScanSession::~ScanSession() = default;

void runOffThread(const std::function<void()>& work)
{
    QObject context;
    QEventLoop loop;
    struct Done {
        std::mutex mutex;
        bool finished = false;
    };
    auto done = std::make_shared<Done>();
    QObject* ctx = &context;
    QEventLoop* l = &loop;
    workpool::postBlocking([&work, done, ctx, l] {
        work();
        const std::lock_guard<std::mutex> guard(done->mutex);
        done->finished = true;
        QMetaObject::invokeMethod(
            ctx, [l] { l->quit(); }, Qt::QueuedConnection);
    });
    for (;;) {
        {
            const std::lock_guard<std::mutex> guard(done->mutex);
            if (done->finished)
                break;
        }
        loop.exec();
    }
}

void ScanSession::cancel()
{
    if (!m_state)
        return;
    m_state->abort = true;
    // The window's thread never enters SANE: a device that hangs must not take the window with it.
    workpool::postBlocking([device = m_device] { device->cancel(); });
}

ScanOutcome ScanSession::run(const ScanRequest& request, const std::function<void(QImage, int, double)>& onPage,
                             ScanProgress* progress)
{
    // The pool's threads exist before the device opens; nothing below starts a thread.
    workpool::start();
    pagebuffers::keep(true);
    const int scan = ++g_scansBegun;
    m_running = true;
    auto state = std::make_shared<State>();
    m_state = state;
    state->capacity = size_t(request.prepare ? std::clamp(workpool::computeThreads() / 2, 2, 6) : 2);
    if (progress)
        progress->cancel = [this] { cancel(); };

    QObject context;
    QEventLoop loop;
    state->context = &context;
    state->loop = &loop;
    const std::shared_ptr<Device> device = m_device;
    const bool reuse = device->isOpen() && m_openName == request.device;
    workpool::postBlocking([state, device, request, reuse] {
        auto finish = [&](const ScanOutcome& o) {
            const std::lock_guard<std::mutex> guard(state->mutex);
            state->outcome = o;
            state->done = true;
            state->wakeLocked();
        };
        auto left = [&] {
            const std::lock_guard<std::mutex> guard(state->mutex);
            return state->gone;
        };
        ScanOutcome o;
        if (!reuse) {
            const QString err = device->open(request.device);
            if (!err.isEmpty()) {
                o.kind = ScanOutcome::Failed;
                o.message = err;
                finish(o);
                return;
            }
        }
        for (const auto& [name, value] : request.options)
            device->setOption(name, value);  // options the device lacks are left to its defaults
        const bool feeder = request.feeder && device->selectFeeder();
        for (int page = 1;; ++page) {
            // A window that stopped waiting is not called back any more.
            if (left()) {
                o.kind = ScanOutcome::Cancelled;
                break;
            }
            if (request.maxPages > 0 && page > request.maxPages)
                break;
            if (request.beforePage)
                request.beforePage(*device, page);
            PageResult r = device->readPage(state->abort);
            if (r.kind != PageResult::Page) {
                if (r.kind == PageResult::Cancelled || state->abort.load()) {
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
            auto entry = std::make_shared<Entry>();
            entry->page = std::move(r);
            entry->ready = !request.prepare;
            {
                std::unique_lock<std::mutex> g(state->mutex);
                state->spaceFree.wait(
                    g, [&] { return state->pages.size() < state->capacity || state->stop || state->gone; });
                if (state->stop || state->gone) {
                    o.kind = ScanOutcome::Cancelled;
                    break;
                }
                state->pages.push_back(entry);
                state->wakeLocked();
            }
            if (request.prepare)
                workpool::post([state, entry, prepare = request.prepare] {
                    std::shared_ptr<const void> made;
                    try {
                        made = prepare(entry->page.image);
                    } catch (...) {
                    }
                    const std::lock_guard<std::mutex> guard(state->mutex);
                    entry->prepared = std::move(made);
                    entry->ready = true;
                    state->wakeLocked();
                });
            if (!feeder)
                break;
        }
        device->cancel();
        if (request.release)
            device->close();
        finish(o);
    });

    // Checks the device's job while the loop waits: a SANE call that hangs, a Cancel the device ignores.
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, &loop, &QEventLoop::quit);
    watchdog.start(std::clamp(request.watchdogMs / 4, 10, 100));
    QElapsedTimer sinceCancel;

    int delivered = 0;
    bool abandoned = false;
    std::exception_ptr failure;
    if (progress)
        progress->readingPage(1);
    for (;;) {
        std::unique_lock<std::mutex> g(state->mutex);
        if (!state->pages.empty() && (state->pages.front()->ready || state->abort.load())) {
            const std::shared_ptr<Entry> entry = std::move(state->pages.front());
            state->pages.pop_front();
            g.unlock();
            state->spaceFree.notify_all();
            // Pages read ahead of a cancel are dropped: after Cancel the window receives nothing more.
            if (state->abort.load())
                continue;
            ++delivered;
            if (!failure) {
                m_prepared = entry->prepared;
                try {
                    onPage(std::move(entry->page.image), delivered, entry->page.dpi);
                } catch (...) {
                    failure = std::current_exception();
                    {
                        const std::lock_guard<std::mutex> s(state->mutex);
                        state->stop = true;
                    }
                    state->spaceFree.notify_all();
                    cancel();
                }
                m_prepared = nullptr;
            }
            if (progress && !failure)
                progress->readingPage(delivered + 1);
            continue;
        }
        if (state->done && state->pages.empty())
            break;
        if (state->abort.load() && !sinceCancel.isValid())
            sinceCancel.start();
        const bool hung = device->msInCall() > request.watchdogMs
                          || (sinceCancel.isValid() && sinceCancel.elapsed() > kCancelGraceMs && !state->done);
        if (hung) {
            abandoned = true;
            break;
        }
        g.unlock();
        loop.exec();
    }
    {
        const std::lock_guard<std::mutex> guard(state->mutex);
        state->gone = true;
        state->stop = true;
        state->context = nullptr;
        state->loop = nullptr;
    }
    state->spaceFree.notify_all();
    ScanOutcome out;
    if (abandoned) {
        // The job keeps its device and closes it if its call ever returns; the next run opens a new one.
        m_device = std::make_shared<Device>();
        m_openName.clear();
        out.kind = ScanOutcome::Failed;
        out.message = notRespondingMessage();
    } else {
        const std::lock_guard<std::mutex> guard(state->mutex);
        out = state->outcome;
        m_openName = request.release ? QString() : request.device;
    }
    m_state.reset();
    if (progress) {
        progress->finished();
        progress->cancel = nullptr;
    }
    m_running = false;
    if (QCoreApplication::instance())
        QTimer::singleShot(kKeepBuffersMs, QCoreApplication::instance(), [scan] {
            if (scan == g_scansBegun)
                pagebuffers::keep(false);
        });
    else
        pagebuffers::keep(false);
    if (failure)
        std::rethrow_exception(failure);
    out.pages = delivered;
    if (state->abort.load() && out.kind != ScanOutcome::Failed)
        out.kind = ScanOutcome::Cancelled;
    return out;
}

}  // namespace sane
