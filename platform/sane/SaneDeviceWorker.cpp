/*
 * Runs device jobs in queue order on a single thread and hands their answers back through the
 * context's event loop. post() wraps job and answer in one closure, which run() takes off the
 * queue under m_mutex but calls unlocked, so a long job does not block post(). finish() sets
 * m_stopping, interrupts a page being read, queues a last job that closes the device and turns a
 * local event loop until that job has run.
 */
#include "platform/sane/SaneDeviceWorker.h"
#include <QEventLoop>

namespace sane {

DeviceWorker::DeviceWorker(QObject* context) : m_context(context), m_thread([this] { run(); }) {}

DeviceWorker::~DeviceWorker() { finish(); }

void DeviceWorker::run()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> g(m_mutex);
            // Quitting alone does not end the loop: jobs still queued run first.
            m_wake.wait(g, [&] { return m_quit || !m_jobs.empty(); });
            if (m_jobs.empty())
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
    m_device.close();
}

void DeviceWorker::post(std::function<void(Device&)> job, std::function<void()> answer)
{
    if (m_stopping.load())
        return;
    ++m_pending;
    auto wrapped = [this, job = std::move(job), answer = std::move(answer)] {
        job(m_device);
        QObject* context = m_context;
        if (!context || m_stopping.load()) {
            --m_pending;
            return;
        }
        QMetaObject::invokeMethod(
            context,
            [this, answer] {
                // Counted off before the answer runs, so pending() no longer includes this job
                // there.
                --m_pending;
                if (!m_stopping.load() && answer)
                    answer();
            },
            Qt::QueuedConnection);
    };
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_jobs.push_back(std::move(wrapped));
    }
    m_wake.notify_one();
}

void DeviceWorker::cancel() { m_device.cancel(); }

void DeviceWorker::finish()
{
    if (m_finished.exchange(true))
        return;
    m_stopping = true;
    m_device.cancel();
    QObject waker;
    QEventLoop loop;
    std::atomic<bool> ended{false};
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_quit = true;
        m_jobs.push_back([&] {
            m_device.close();
            ended = true;
            QMetaObject::invokeMethod(
                &waker, [&loop] { loop.quit(); }, Qt::QueuedConnection);
        });
    }
    m_wake.notify_one();
    // The quit is queued to waker on this thread, so exec() must run to receive it. The join below
    // keeps the locals alive until the last job is done with them.
    while (!ended.load())
        loop.exec();
    m_thread.join();
}
}
