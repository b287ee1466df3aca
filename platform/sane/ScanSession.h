#pragma once
// One acquisition: a worker thread opens the device, sets its options and reads page after page, while
// the window's thread receives each finished page in order and stays responsive (it waits in an event
// loop). At most two read pages wait for the window, so memory does not grow with the page count.
// Pages delivered before a device error, a cancel or the end of the feeder are never taken back.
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
    // Called on the worker before each page is read (page from 1); may change options between sheets.
    std::function<void(Device&, int page)> beforePage;
    // Sheets to read at most (0: every sheet the feeder holds).
    int maxPages = 0;
    // Called on the worker with each page read, before the window receives it; may change the page.
    // False leaves the page out (it is not delivered and not counted).
    std::function<bool(QImage&)> afterPage;
};

struct ScanOutcome {
    enum Kind { Finished, Cancelled, Failed } kind = Finished;
    int pages = 0;
    int status = 0;   // SANE_Status of a failure
    QString message;  // SANE's status text or what was wrong
};

class ScanSession {
public:
    ScanSession();
    ~ScanSession();
    // Runs the acquisition; onPage(image, n, dpi) runs on the calling thread for page n = 1, 2, ...
    // An exception from onPage stops the device and is passed on after the worker ended.
    ScanOutcome run(const ScanRequest& request, const std::function<void(QImage, int, double)>& onPage,
                    ScanProgress* progress);
    // Stops the acquisition in progress (from the window's thread).
    void cancel();
    bool running() const { return m_running; }

private:
    std::unique_ptr<Device> m_device;
    QString m_openName;
    std::atomic<bool> m_abort{false};
    bool m_running = false;
};

// Runs work on a worker thread while the calling thread keeps its event loop turning; returns its result.
void runOffThread(const std::function<void()>& work);
}
