#include "core/WorkPool.h"
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <malloc.h>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <utility>
#include <vector>

namespace workpool {

namespace {
constexpr int kBlockingThreads = 3;

struct Job {
    std::function<void()> run;
    Group* group = nullptr;
};

// Leaves through pthread_exit, which makes glibc load its unwinder link (see the header).
void* leaveByExit(void*) { pthread_exit(nullptr); }
}  // namespace

struct PoolState {
    std::mutex lock;
    std::condition_variable work;       // a compute job was queued
    std::condition_variable blocking;   // a blocking job was queued
    std::condition_variable groupDone;  // a job of some group ended
    std::deque<Job> compute;
    std::deque<std::function<void()>> waiting;
    int threads = 0;

    static PoolState& get()
    {
        // Never destroyed: the threads outlive every static object's destructor.
        static PoolState* s = new PoolState;
        return *s;
    }

    // Runs a job taken off the queue (the lock not held) and books its end.
    void finish(Job& job)
    {
        std::exception_ptr error;
        try {
            job.run();
        } catch (...) {
            error = std::current_exception();
        }
        job.run = nullptr;  // what the job holds goes before its group hears of the end
        if (!job.group)
            return;
        {
            const std::lock_guard<std::mutex> guard(lock);
            if (error && !job.group->m_error)
                job.group->m_error = error;
            --job.group->m_pending;
        }
        groupDone.notify_all();
    }

    void computeLoop()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> guard(lock);
                work.wait(guard, [&] { return !compute.empty(); });
                job = std::move(compute.front());
                compute.pop_front();
            }
            finish(job);
        }
    }

    void blockingLoop()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> guard(lock);
                blocking.wait(guard, [&] { return !waiting.empty(); });
                job = std::move(waiting.front());
                waiting.pop_front();
            }
            try {
                job();
            } catch (...) {
            }
        }
    }
};

void start()
{
    static std::once_flag once;
    std::call_once(once, [] {
        pthread_t t;
        if (pthread_create(&t, nullptr, leaveByExit, nullptr) == 0)
            pthread_join(t, nullptr);
        // Pages made on one thread are freed on another: large buffers are mapped directly, so they go
        // back to the system when freed instead of staying in the heap of the thread that made them.
        mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
        PoolState& s = PoolState::get();
        s.threads = int(std::clamp(std::thread::hardware_concurrency(), 2u, 64u));
        // Named, so profiles and debuggers tell the lanes apart.
        for (int i = 0; i < s.threads; ++i)
            std::thread([&s] {
                pthread_setname_np(pthread_self(), "vt-work");
                s.computeLoop();
            }).detach();
        for (int i = 0; i < kBlockingThreads; ++i)
            std::thread([&s] {
                pthread_setname_np(pthread_self(), "vt-device");
                s.blockingLoop();
            }).detach();
    });
}

int computeThreads()
{
    start();
    return PoolState::get().threads;
}

void post(std::function<void()> job)
{
    start();
    PoolState& s = PoolState::get();
    {
        const std::lock_guard<std::mutex> guard(s.lock);
        s.compute.push_back(Job{std::move(job), nullptr});
    }
    s.work.notify_one();
}

void postBlocking(std::function<void()> job)
{
    start();
    PoolState& s = PoolState::get();
    {
        const std::lock_guard<std::mutex> guard(s.lock);
        s.waiting.push_back(std::move(job));
    }
    s.blocking.notify_one();
}

Group::Group() { start(); }

Group::~Group()
{
    try {
        wait();
    } catch (...) {
    }
}

void Group::run(std::function<void()> job)
{
    PoolState& s = PoolState::get();
    {
        const std::lock_guard<std::mutex> guard(s.lock);
        ++m_pending;
        s.compute.push_back(Job{std::move(job), this});
    }
    s.work.notify_one();
}

void Group::wait()
{
    PoolState& s = PoolState::get();
    std::unique_lock<std::mutex> guard(s.lock);
    for (;;) {
        const auto mine =
            std::find_if(s.compute.begin(), s.compute.end(), [&](const Job& j) { return j.group == this; });
        if (mine != s.compute.end()) {
            Job job = std::move(*mine);
            s.compute.erase(mine);
            guard.unlock();
            s.finish(job);
            guard.lock();
            continue;
        }
        if (m_pending == 0)
            break;
        s.groupDone.wait(guard);
    }
    std::exception_ptr error = std::exchange(m_error, nullptr);
    guard.unlock();
    if (error)
        std::rethrow_exception(error);
}

}  // namespace workpool
