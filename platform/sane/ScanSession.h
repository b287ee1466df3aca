#pragma once
// One acquisition: a job of the work pool's blocking lane opens the device, sets its options and reads
// page after page, while the window's thread receives each finished page in order and stays responsive
// (it waits in an event loop). Each page read is handed at once to the pool's compute threads to be
// prepared (encoded) while the device reads the next, so the device runs at its own speed. A bounded
// number of pages is in flight, so memory does not grow with the page count. Pages delivered before a
// device error, a cancel or the end of the feeder are never taken back.
//
// The window's thread never calls into SANE. A SANE call that does not return within the watchdog's
// time, or a device that does not stop within a few seconds of Cancel, ends the acquisition with a
// message (the pages delivered so far are kept); the job is left to itself and closes the device if
// its call ever returns. No thread is started for an acquisition: the pool's threads exist before any
// device opens (see core/WorkPool.h for why that matters with SANE).
#include "platform/sane/SaneDevice.h"
#include <QImage>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace sane {

// Where an acquisition shows that it is working; cancel() may be called from its Cancel button.
class ScanProgress {
public:
    virtual ~ScanProgress();
    virtual void readingPage(int /*page*/) {}
    virtual void finished() {}
    std::function<void()> cancel;  // set by the session
};

struct ScanRequest {
    QString device;
    // Options set after the device opens, by SANE option name.
    std::vector<std::pair<QString, QString>> options;
    bool feeder = true;   // choose the feeder when there is one and read every sheet it holds
    bool release = true;  // close the device at the end (otherwise it stays open for the next run)
    // Called on the device's thread before each page is read (page from 1); may change options between sheets.
    std::function<void(Device&, int page)> beforePage;
    // Sheets to read at most (0: every sheet the feeder holds).
    int maxPages = 0;
    // Called on the worker with each page read, before the window receives it; may change the page.
    // False leaves the page out (it is not delivered and not counted).
    std::function<bool(QImage&)> afterPage;
    // Runs on a compute thread of the pool for every page as it is read: what the host makes of the page
    // ahead (null: nothing). Its result is prepared() while onPage runs; what it throws is dropped.
    std::function<std::shared_ptr<const void>(const QImage& page)> prepare;
    // A SANE call that has not returned after this long counts as a device that stopped responding.
    int watchdogMs = 120000;
};

struct ScanOutcome {
    enum Kind { Finished, Cancelled, Failed } kind = Finished;
    int pages = 0;
    int status = 0;   // SANE_Status of a failure (0 when the device stopped responding)
    QString message;  // SANE's status text or what was wrong
};

// The message of an acquisition whose device stopped responding.
QString notRespondingMessage();

class ScanSession {
public:
    ScanSession();
    ~ScanSession();
    // Runs the acquisition; onPage(image, n, dpi) runs on the calling thread for page n = 1, 2, ...
    // An exception from onPage stops the device and is passed on after the device's job ended.
    ScanOutcome run(const ScanRequest& request, const std::function<void(QImage, int, double)>& onPage,
                    ScanProgress* progress);
    // What request.prepare made of the page onPage is running for (null outside onPage, or when it made
    // nothing or failed).
    const std::shared_ptr<const void>& prepared() const { return m_prepared; }
    // Stops the acquisition in progress (from the window's thread).
    void cancel();
    bool running() const { return m_running; }

    struct State;

private:
    std::shared_ptr<State> m_state;  // of the acquisition running
    std::shared_ptr<Device> m_device;
    QString m_openName;
    std::shared_ptr<const void> m_prepared;
    bool m_running = false;
};

// Runs work on the pool's blocking lane while the calling thread keeps its event loop turning.
void runOffThread(const std::function<void()>& work);
}
