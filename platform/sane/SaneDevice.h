#pragma once
// The SANE library behind the imaging control's scanning members: the device list, one open device, its
// options by name and the reading of one page. Every call but cancel() and msInCall() belongs to one thread
// at a time (the scanning job); cancel() may come from another thread while a page is being read.
#include <QImage>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace sane {
struct DeviceInfo {
    QString name;  // what open() takes, such as "test:0"
    QString vendor;
    QString model;
    QString type;
    QString label() const;  // "vendor model (name)"
};

// Starts SANE once per process (SANE_CONFIG_DIR is read then). False when the library cannot start.
bool initialise();
// The devices SANE finds now (may take seconds with network scanners).
std::vector<DeviceInfo> listDevices();
// SANE's own text for a status code.
QString statusText(int status);
// Whether a "source" value names a document feeder ("ADF", "Automatic Document Feeder", "ADF Duplex"),
// and whether it reads both sides of each sheet.
bool isFeederSource(const QString& source);
bool isDuplexSource(const QString& source);

// What reading a page ended with.
struct PageResult {
    enum Kind { Page, NoMoreDocuments, Cancelled, Failed } kind = Failed;
    QImage image;     // with Page
    int status = 0;   // SANE_Status of NoMoreDocuments, Cancelled and Failed
    QString message;  // SANE's status text, or what was wrong with the device's numbers
    double dpi = 0;   // the device's resolution when it reports one
};

class Device {
public:
    Device() = default;
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Opens the named device; "" when open, else SANE's status text.
    QString open(const QString& name);
    void close();
    bool isOpen() const { return m_handle != nullptr; }

    // Sets an option by its SANE name from text ("yes"/"no" for switches, numbers, several separated by
    // "," for an array, or a string); "" when set, else why not. Inactive or unknown options are refused.
    QString setOption(const QString& name, const QString& value);
    // The text value of a string option ("" when there is none).
    QString optionText(const QString& name) const;
    // The values a string option allows.
    QStringList optionChoices(const QString& name) const;
    // Chooses the document feeder when the "source" option offers one; true when the source is now one.
    bool selectFeeder();
    bool sourceIsFeeder() const;

    // Reads one page: start, frames, end. abort is polled between reads.
    PageResult readPage(const std::atomic<bool>& abort);
    // Stops the page being read (any thread): readPage ends it after its current read.
    void cancel();
    // Ends the device's batch after a page that was read to its end (the device's own thread), so that
    // it is idle again before its options change.
    void endScan();
    // The SANE_Handle while open (for the option access of SaneOptionAccess), else nullptr.
    void* handle() const { return m_handle; }
    // How long the SANE call in progress (open, close or reading) has run, in ms; 0 when none runs.
    qint64 msInCall() const;

private:
    class InCall;
    int findOption(const QString& name) const;
    // Reads and drops the left bytes of a frame but its last (for at most 3 s), then waits for the reader
    // threads that sane_start made to end.
    void drainFrame(void* handle, std::vector<char>& buf, qint64 left, const std::vector<qint64>& threadsBefore);
    void* m_handle = nullptr;  // SANE_Handle
    std::mutex m_handleLock;   // endScan() against open and close
    std::atomic<bool> m_reading{false};
    std::atomic<bool> m_cancelAsked{false};  // cancel() during a page: readPage ends it
    std::atomic<qint64> m_callSince{0};
};
}
