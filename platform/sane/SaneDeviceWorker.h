#pragma once
// One thread that owns a device for a window, so that no device call runs on the window's thread: jobs
// run on it one after another, and each job's answer runs on the window's thread through the context
// object, which must not be destroyed before finish() (answers still on their way then are dropped). The thread is
// started in the constructor, before the device is opened, so that no thread of ours starts while a SANE call may be
// starting the backend's own.
#include "platform/sane/SaneDevice.h"
#include <QObject>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace sane {

class DeviceWorker {
public:
    explicit DeviceWorker(QObject* context);
    ~DeviceWorker();
    DeviceWorker(const DeviceWorker&) = delete;
    DeviceWorker& operator=(const DeviceWorker&) = delete;

    // Runs job on the worker with the device; then answer (when given) on the context's thread.
    void post(std::function<void(Device&)> job, std::function<void()> answer = {});
    // Jobs posted and not yet answered (or dropped).
    int pending() const { return m_pending.load(); }
    // Stops a page being read by the current job (from any thread).
    void cancel();
    // Set while finish() waits; a job may poll it to stop early.
    const std::atomic<bool>& stopping() const { return m_stopping; }
    // Closes the device after the jobs already posted and ends the thread. The calling thread's event
    // loop turns meanwhile, so its windows repaint; answers that were still to come are dropped.
    void finish();

private:
    void run();

    QObject* m_context;  // outlives the worker's answers: finish() runs before it goes
    Device m_device;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_quit = false;
    std::atomic<int> m_pending{0};
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};
}
