#pragma once
// Scanning and screen capture into the current image.
//
// Scanning: ImgTwainSelectSource lets the user choose a device, ImgTwainAcquire reads its pages. The
// device is read on a worker thread; each page becomes the current image on the caller's thread, in
// order, with ImgTwainPageNumber (1 for the first page of every acquisition) and ImgColorFormat set to
// the page's kind (6 "Mono BW" for a bilevel page, 2 "256 Grayscale" for grey, 0 "24 bit" for colour),
// and then OnAcquire runs. The flags, all set before an acquisition:
//   ImgTwainFlag1  the device's own user interface: its settings window (twainUserInterface) before any
//                  page is read, where the user may change the settings or decline the scan, and a small
//                  progress window with Cancel while the device reads (Cancel stops the device);
//   ImgTwainFlag2  the device's document feeder is chosen when it has one, and every sheet is read;
//                  otherwise (or without a feeder) one page. A source chosen in twainProfile wins: a
//                  flatbed gives one page, a feeder every sheet (up to twainProfile.pages);
//   ImgTwainFlag3  the device is released when the acquisition ends (else it stays open for the next).
// A device error (jam, busy, I/O, access denied, an empty feeder before the first page) raises VbError 57
// with SANE's own text after the pages read before it were delivered; a cancel ends quietly.
//
// Manual duplex (twainProfile.manualDuplex with a feeder): the fronts are read, the user is asked to turn
// the stack, the backs are read (as many as there were fronts), and only then are the pages delivered,
// as front 1, back 1, front 2, ... A cancel, a declined turn or a device error delivers what was read.
#include "platform/imagebox/state/ImageState.h"
#include "platform/sane/ScanProfile.h"
#include "platform/sane/ScanSession.h"
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QWidget;

class ImgAcquire : public virtual ImageState {
public:
    ImgAcquire();
    ~ImgAcquire() override;

    // Set False before every grab is handed to the control; the current image then counts as a plain
    // picture of the program (nothing else depends on it).
    bool ImgCaptureFlag = false;

    bool ImgTwainFlag1 = false;
    bool ImgTwainFlag2 = false;
    bool ImgTwainFlag3 = false;
    // The devices SANE finds, through the user-interaction seam; True when one was chosen.
    bool ImgTwainSelectSource();
    // Reads the chosen device's pages (the first device when none was chosen); see above.
    void ImgTwainAcquire();
    // The number of the page just acquired, 1 for the first of each acquisition.
    int32_t ImgTwainPageNumber = 0;
    // Raised for every acquired page while it is the current image.
    std::function<void()> OnAcquire;

    // The device chosen by ImgTwainSelectSource (a SANE device name such as "test:0").
    QString twainSource;
    // Device options set after the device opens, by SANE option name (hosts that know their device).
    std::vector<std::pair<QString, QString>> twainDeviceOptions;
    // Runs on the scanning worker before each page (page from 1); may change device options between sheets.
    std::function<void(sane::Device&, int page)> twainBeforePage;
    // The user's settings for the device: options set after twainDeviceOptions, the number of sheets and
    // manual duplex. The settings window may change them.
    sane::ScanProfile twainProfile;
    // The device's own settings window (ImgTwainFlag1), shown once the device is known and before it is
    // read; it may change the profile. False: the user declined, nothing is read and nothing is raised.
    std::function<bool(const QString& device, sane::ScanProfile& profile)> twainUserInterface;
    // Runs on the scanning worker with every page read, before it is delivered; may change the page.
    // False leaves the page out (not delivered, not numbered).
    std::function<bool(QImage&)> twainAfterPage;
    // Owner of the source list and the progress window.
    QWidget* twainOwner = nullptr;
    bool twainRunning() const { return m_scan && m_scan->running(); }
    // Stops an acquisition in progress.
    void twainCancel();

private:
    void deliverPage(QImage page, int number);
    sane::ScanOutcome runManualDuplex(sane::ScanRequest request, sane::ScanProgress* progress);

    std::unique_ptr<sane::ScanSession> m_scan;
};
