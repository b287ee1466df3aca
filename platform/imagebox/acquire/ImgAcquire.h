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
// with SANE's own text after the pages read before it were delivered; a cancel ends quietly. A device that
// stops responding (a SANE call that does not return, or ignores Cancel) raises 57 with
// sane::notRespondingMessage(), the pages delivered before it kept.
//
// Manual duplex (twainProfile.manualDuplex with a feeder): the fronts are read, the user is asked to turn
// the stack, the backs are read (as many as there were fronts), and only then are the pages delivered,
// as front 1, back 1, front 2, ... A cancel, a declined turn or a device error delivers what was read.
//
// While the device reads the next page, the page just read is made into what its writer will need
// (twainPreparation: its PDF page or TIFF strips) on the work pool; the writers take it when it fits.
#include "platform/imagebox/documents/ImgDocuments.h"
#include "platform/imagebox/state/ImageState.h"
#include "platform/sane/ScanProfile.h"
#include "platform/sane/ScanSession.h"
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class QWidget;

// What each scanned page is made into ahead, on the work pool while the device reads on.
struct TwainPreparation {
    bool pdf = false;   // its PDF page
    bool tiff = false;  // its TIFF strips with tiffCompression; CCITT Group 4 for a bilevel page when bilevelGroup4
    int32_t tiffCompression = 0;
    bool bilevelGroup4 = false;
    bool operator==(const TwainPreparation&) const = default;
};

// A scanned page made ahead: its PDF page and TIFF strips, as far as they were asked for.
struct PreparedScan {
    std::shared_ptr<const PreparedPdfPage> pdf;
    std::shared_ptr<const PreparedTiffPage> tiff;
};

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
    // What the pages read from now on are made into ahead (the host that knows where they go sets it,
    // also while an acquisition runs). Nothing by default.
    void setTwainPreparation(const TwainPreparation& preparation);
    TwainPreparation twainPreparation() const;
    // The preparation itself, on any thread: a page's PDF page and TIFF strips as the writers would make them.
    static PreparedScan prepareScannedPage(const QImage& page, const TwainPreparation& preparation);

protected:
    // The joined class hands a prepared page to the documents family for the next page written.
    virtual void usePreparedScan(std::shared_ptr<const PreparedPdfPage> /*pdf*/,
                                 std::shared_ptr<const PreparedTiffPage> /*tiff*/)
    {}

private:
    void deliverPage(QImage page, int number);
    sane::ScanOutcome runManualDuplex(sane::ScanRequest request, sane::ScanProgress* progress);

    struct PreparationSlot {
        std::mutex lock;
        TwainPreparation value;
    };
    std::unique_ptr<sane::ScanSession> m_scan;
    // Shared with the pool's jobs, which may outlive an acquisition that was left to itself.
    std::shared_ptr<PreparationSlot> m_preparation = std::make_shared<PreparationSlot>();
};
