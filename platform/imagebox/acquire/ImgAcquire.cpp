#include "platform/imagebox/acquire/ImgAcquire.h"
#include "core/Interaction.h"
#include "core/VbError.h"
#include "platform/sane/ScanProgressWindow.h"
#include "platform/sane/SourceSelectDialog.h"
#include <QApplication>
#include <QProgressDialog>

namespace {
constexpr int32_t kErrDeviceIO = 57;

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

namespace {
// The two prepared pages, handed from the pool to the window's thread.
struct PreparedScan {
    std::shared_ptr<const PreparedPdfPage> pdf;
    std::shared_ptr<const PreparedTiffPage> tiff;
};
}

std::pair<std::shared_ptr<const PreparedPdfPage>, std::shared_ptr<const PreparedTiffPage>>
ImgAcquire::prepareScannedPage(const QImage& page, const TwainPreparation& preparation)
{
    // A documents family of its own, holding the page as the scanning control will when it is written.
    ImgDocuments documents;
    documents.setImage(page);
    documents.ImgColorFormat = colorFormatOf(page);
    const bool bilevel = documents.ImgColorFormat == 6;
    documents.ImgTiffCompression = bilevel && preparation.bilevelGroup4 ? 2 : preparation.tiffCompression;
    std::shared_ptr<const PreparedPdfPage> pdf;
    std::shared_ptr<const PreparedTiffPage> tiff;
    if (preparation.pdf)
        pdf = documents.ImgPdfPreparePage();
    if (preparation.tiff)
        tiff = documents.ImgTiffPreparePage();
    return {pdf, tiff};
}

bool ImgAcquire::ImgTwainSelectSource()
{
    std::vector<sane::DeviceInfo> devices;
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
    request.options = twainDeviceOptions;
    request.feeder = ImgTwainFlag2;
    request.release = ImgTwainFlag3;
    request.beforePage = twainBeforePage;
    request.prepare = [slot = m_preparation](const QImage& page) -> std::shared_ptr<const void> {
        TwainPreparation preparation;
        {
            const std::lock_guard<std::mutex> guard(slot->lock);
            preparation = slot->value;
        }
        if (!preparation.pdf && !preparation.tiff)
            return nullptr;
        auto [pdf, tiff] = prepareScannedPage(page, preparation);
        return std::make_shared<const PreparedScan>(PreparedScan{std::move(pdf), std::move(tiff)});
    };

    std::unique_ptr<sane::ScanProgressWindow> window;
    if (ImgTwainFlag1 && qobject_cast<QApplication*>(QCoreApplication::instance()))
        window = std::make_unique<sane::ScanProgressWindow>(twainOwner);

    const sane::ScanOutcome out = m_scan->run(
        request,
        [this](QImage page, int n, double) {
            clearImage();
            setImage(std::move(page));
            loadedFile.clear();
            loadedPage = 0;
            ImgColorFormat = colorFormatOf(pixels());
            ImgTwainPageNumber = n;
            imageChanged();
            const auto* made = static_cast<const PreparedScan*>(m_scan->prepared().get());
            usePreparedScan(made ? made->pdf : nullptr, made ? made->tiff : nullptr);
            struct Dropped {
                ImgAcquire& self;
                ~Dropped() { self.usePreparedScan(nullptr, nullptr); }
            } dropped{*this};
            if (OnAcquire)
                OnAcquire();
        },
        window.get());
    if (out.kind == sane::ScanOutcome::Failed)
        vbRaise(kErrDeviceIO, out.message);
}
