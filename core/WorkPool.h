#pragma once
// The program's one pool of long-lived threads: page preparation of the basket runs, page encoding of
// scans, and every job that would otherwise start a thread of its own. The threads are made once, when
// the program starts (or at the first use), and live until it ends; no code starts a thread per page.
//
// Two lanes: compute jobs (one thread per core) and blocking jobs that wait on a device (a few threads
// of their own, so a scanner that does not answer never holds up the computing).
//
// Starting also loads glibc's unwinder link once (one short thread leaves through pthread_exit): a thread
// cancelled while that first load holds the dynamic loader's lock would leave the lock held for ever, and
// every later thread start, dlopen and dlclose of the process would wait on it. SANE backends cancel
// their reader threads asynchronously, so this has to happen before any device opens. Starting also has
// buffers of 4 MB and more mapped directly, since pages made on one thread are freed on another.
#include <exception>
#include <functional>

namespace workpool {
// Makes the threads (once; later calls do nothing). Every function below starts the pool itself.
void start();
// The number of compute threads.
int computeThreads();
// Runs job on a compute thread; what it throws is dropped.
void post(std::function<void()> job);
// Runs job on a thread of the blocking lane; what it throws is dropped.
void postBlocking(std::function<void()> job);

// Jobs one caller waits for. wait() runs the group's jobs that no thread has started yet on the calling
// thread itself, so a job of the pool may wait for a group of its own without ever tying the pool up.
class Group {
public:
    Group();
    ~Group();  // waits
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;
    void run(std::function<void()> job);
    // Returns when every job ran; rethrows the first exception a job threw.
    void wait();

private:
    friend struct PoolState;
    int m_pending = 0;
    std::exception_ptr m_error;
};
}  // namespace workpool
