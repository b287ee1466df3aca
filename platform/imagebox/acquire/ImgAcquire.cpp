/*
 * Runs scans through one ScanSession and makes each page the current image before OnAcquire is
 * called. ImgTwainAcquire builds the request from the flags and the profile, then either delivers
 * pages as they arrive or, for manual duplex, holds both sides until they can be paired. In a
 * plain run, pages may be converted ahead for the writers, and the result is offered just while
 * its page is being delivered. The conversion settings sit in a locked slot shared with those
 * jobs. A failed outcome is raised after delivery, so the pages already read are kept.
 */
#include "platform/imagebox/acquire/ImgAcquire.h"
#include "core/Interaction.h"
#include "core/VbError.h"
#include "platform/sane/ManualDuplex.h"
#include "platform/sane/ScanProgressWindow.h"
#include "platform/sane/SourceSelectDialog.h"
#include <QApplication>
#include <QProgressDialog>
#include <QScopeGuard>
#include <deque>
#include <mutex>

namespace {
constexpr int32_t kErrDeviceIO = 57;

// Tells the kind from the pixel layout, not the content: a palette image of 8 bits counts as
// colour (0) even when its entries are all grey.
int32_t colorFormatOf(const QImage& page)
{
    if (page.depth() == 1)
        return 6;
    if (page.format() == QImage::Format_Grayscale8 || page.format() == QImage::Format_Grayscale16)
        return 2;
    return 0;
}
}

ImgAcquire::ImgAcquire() : m_scan(std::make_unique<sane::ScanSession>()) {}
ImgAcquire::~ImgAcquire() = default;

void ImgAcquire::twainCancel() { m_scan->cancel(); }

void ImgAcquire::setTwainPreparation(const TwainPreparation& preparation)
{
    const std::lock_guard<std::mutex> guard(m_preparation->lock);
    m_preparation->value = preparation;
}

TwainPreparation ImgAcquire::twainPreparation() const
{
    const std::lock_guard<std::mutex> guard(m_preparation->lock);
    return m_preparation->value;
}

PreparedScan ImgAcquire::prepareScannedPage(const QImage& page, const TwainPreparation& preparation)
{
    // A documents family of its own, holding the page as the scanning control will when it is written.
    ImgDocuments documents;
    documents.setImage(page);
    documents.ImgColorFormat = colorFormatOf(page);
    const bool bilevel = documents.ImgColorFormat == 6;
    // Group 4 applies to bilevel pages alone. With bilevelGroup4 set and tiffCompression 5, a
    // bilevel page gets 2 and a grey one keeps 5.
    documents.ImgTiffCompression = bilevel && preparation.bilevelGroup4 ? 2 : preparation.tiffCompression;
    PreparedScan made;
    if (preparation.pdf)
        made.pdf = documents.ImgPdfPreparePage();
    if (preparation.tiff)
        made.tiff = documents.ImgTiffPreparePage();
    return made;
}

bool ImgAcquire::ImgTwainSelectSource()
{
    std::vector<sane::DeviceInfo> devices;
    // The list is filled by reference and read right after, so this call has to be finished before
    // the next line runs.
    sane::runOffThread([&] { devices = sane::listDevices(); });
    if (devices.empty()) {
        MsgBox(QStringLiteral("No scanner or camera was found."), vbmsg::vbInformation, {}, twainOwner);
        return false;
    }
    sane::SourceSelectDialog dialog(devices, twainSource, twainOwner);
    if (ui().execModal(dialog) != QDialog::Accepted)
        return false;
    const QString name = dialog.chosen();
    if (name.isEmpty())
        return false;
    twainSource = name;
    return true;
}

void ImgAcquire::deliverPage(QImage page, int number)
{
    // The file name and page are reset so that the scan is not taken for a page of the file loaded
    // before. The format is read from pixels() because page has been moved from by then. OnAcquire
    // comes last and finds the image, format and number already set.
    clearImage();
    setImage(std::move(page));
    loadedFile.clear();
    loadedPage = 0;
    ImgColorFormat = colorFormatOf(pixels());
    ImgTwainPageNumber = number;
    imageChanged();
    if (OnAcquire)
        OnAcquire();
}

void ImgAcquire::ImgTwainAcquire()
{
    if (m_scan->running())
        vbRaise(vb::errUnexpected, QStringLiteral("An acquisition is already running."));
    sane::ScanRequest request;
    request.device = twainSource;
    if (request.device.isEmpty()) {
        std::vector<sane::DeviceInfo> devices;
        sane::runOffThread([&] { devices = sane::listDevices(); });
        if (devices.empty())
            vbRaise(kErrDeviceIO, QStringLiteral("No scanner or camera was found."));
        request.device = devices.front().name;
    }
    // The settings window may change twainProfile, so the options, source, page limit and duplex
    // choice are taken from the profile after it returns.
    if (ImgTwainFlag1 && twainUserInterface && !twainUserInterface(request.device, twainProfile))
        return;
    request.options = twainDeviceOptions;
    request.options.insert(request.options.end(), twainProfile.options.begin(), twainProfile.options.end());
    const QString source = twainProfile.value(QStringLiteral("source"));
    // With ImgTwainFlag2 set, an empty source counts as a feeder and a named one must be a feeder
    // source. Without the flag no feeder is used, whatever the profile names.
    request.feeder = ImgTwainFlag2 && (source.isEmpty() || sane::isFeederSource(source));
    request.maxPages = request.feeder ? twainProfile.pages : 0;
    request.release = ImgTwainFlag3;
    request.beforePage = twainBeforePage;
    request.afterPage = twainAfterPage;

    std::unique_ptr<sane::ScanProgressWindow> window;
    // A widget needs a QApplication. Under a plain QCoreApplication the window stays null and the
    // scan runs without one.
    if (ImgTwainFlag1 && qobject_cast<QApplication*>(QCoreApplication::instance()))
        window = std::make_unique<sane::ScanProgressWindow>(twainOwner);

    // A source that reads both sides itself needs no turning of the stack, so the profile's manual
    // duplex is ignored for it.
    const bool manualDuplex = twainProfile.manualDuplex && request.feeder && !sane::isDuplexSource(source);
    // Pages are made into what their writer needs while the device reads on; the pages of a manual duplex
    // run wait for the pairing, and are written as they come then.
    if (!manualDuplex)
        request.prepare = [slot = m_preparation](const QImage& page) -> std::shared_ptr<const void> {
            TwainPreparation preparation;
            {
                // The lock covers the copy alone, so a slow conversion does not block the host
                // from changing the settings. The job holds the slot and not this object, which it
                // may outlive.
                const std::lock_guard<std::mutex> guard(slot->lock);
                preparation = slot->value;
            }
            if (!preparation.pdf && !preparation.tiff)
                return nullptr;
            return std::make_shared<const PreparedScan>(prepareScannedPage(page, preparation));
        };
    const sane::ScanOutcome out =
        manualDuplex ? runManualDuplex(std::move(request), window.get())
                     : m_scan->run(
                         request,
                         [this](QImage page, int n, double) {
                             // The session carries the result as an untyped pointer; the cast must
                             // name the type that the prepare step above creates. Null means
                             // nothing was made ahead.
                             const auto* made = static_cast<const PreparedScan*>(m_scan->prepared().get());
                             usePreparedScan(made ? made->pdf : nullptr, made ? made->tiff : nullptr);
                             // Withdraws the prepared page on leaving the callback, also when
                             // OnAcquire throws, so that it cannot be taken for a later image.
                             const auto dropped = qScopeGuard([this] { usePreparedScan(nullptr, nullptr); });
                             deliverPage(std::move(page), n);
                         },
                         window.get());
    if (out.kind == sane::ScanOutcome::Failed)
        vbRaise(kErrDeviceIO, out.message);
}

sane::ScanOutcome ImgAcquire::runManualDuplex(sane::ScanRequest request, sane::ScanProgress* progress)
{
    // Pages are paired by their place in the stack, so none may be left out before the pairing: the
    // after-page step's verdict travels with the page (in order) and is applied at delivery.
    struct Verdicts {
        std::mutex mutex;
        std::deque<bool> keep;
    };
    auto verdicts = std::make_shared<Verdicts>();
    const std::function<bool(QImage&)> filter = request.afterPage;
    // Runs the host's filter but reports true, so that the session still hands over a rejected
    // page and the stack positions stay intact. The verdict is queued for hold to collect.
    request.afterPage = [filter, verdicts](QImage& page) {
        const bool keep = filter ? filter(page) : true;
        std::lock_guard<std::mutex> g(verdicts->mutex);
        verdicts->keep.push_back(keep);
        return true;
    };
    sane::HeldPages held;
    auto hold = [&](QImage page, int, double dpi) {
        bool keep = true;
        {
            // The filter pushes on the scanning worker while this side pops, hence the mutex.
            // Pages arrive in reading order, so the front verdict belongs to this page; without
            // one the page is kept.
            std::lock_guard<std::mutex> g(verdicts->mutex);
            if (!verdicts->keep.empty()) {
                keep = verdicts->keep.front();
                verdicts->keep.pop_front();
            }
        }
        held.add(page, dpi, !keep);
    };
    sane::ScanOutcome out = m_scan->run(request, hold, progress);
    // Taken before the second run, because the backs are added to the same store. Later the number
    // of backs is the total less this count.
    const int fronts = held.count();
    if (out.kind == sane::ScanOutcome::Finished && fronts > 0
        && MsgBox(QStringLiteral("Turn the stack of pages over and put it back into the feeder, then click OK to "
                                 "scan the back sides."),
                  vbmsg::vbOKCancel | vbmsg::vbInformation, QStringLiteral("Manual duplex"), twainOwner)
               == vbmsg::vbOK) {
        request.maxPages = fronts;
        {
            std::lock_guard<std::mutex> g(verdicts->mutex);
            // A first-run verdict whose page never reached hold would otherwise be applied to the
            // first back and shift all that follow.
            verdicts->keep.clear();
        }
        out = m_scan->run(request, hold, progress);
    }
    int delivered = 0;
    // Left-out pages keep their place in the pairing but use up no number: if the second of four
    // is left out, the others are delivered as 1, 2 and 3.
    for (int i : sane::duplexOrder(fronts, held.count() - fronts)) {
        bool leftOut = false;
        QImage page = held.take(i, nullptr, &leftOut);
        if (!page.isNull() && !leftOut)
            deliverPage(std::move(page), ++delivered);
    }
    out.pages = delivered;
    return out;
}
