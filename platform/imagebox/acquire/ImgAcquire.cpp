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
            if (OnAcquire)
                OnAcquire();
        },
        window.get());
    if (out.kind == sane::ScanOutcome::Failed)
        vbRaise(kErrDeviceIO, out.message);
}
