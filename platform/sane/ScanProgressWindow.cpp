/*
 * Shows a busy dialog that the scan drives through readingPage and finished, and passes its Cancel
 * button on to the cancel callback when one is set.
 */
#include "platform/sane/ScanProgressWindow.h"
#include <QProgressDialog>

namespace sane {

ScanProgressWindow::ScanProgressWindow(QWidget* owner) : m_dialog(std::make_unique<QProgressDialog>(owner))
{
    m_dialog->setWindowTitle(QStringLiteral("Acquire"));
    m_dialog->setLabelText(QStringLiteral("Scanning..."));
    m_dialog->setCancelButtonText(QStringLiteral("Cancel"));
    m_dialog->setRange(0, 0);  // the device does not say how many sheets it holds
    m_dialog->setMinimumDuration(0);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    // The dialog is also the connection's context, so the captured this is not used once the
    // dialog is gone.
    QObject::connect(m_dialog.get(), &QProgressDialog::canceled, m_dialog.get(), [this] {
        m_dialog->setLabelText(QStringLiteral("Stopping the device..."));
        if (cancel)
            cancel();
    });
}

ScanProgressWindow::~ScanProgressWindow() = default;

void ScanProgressWindow::readingPage(int page)
{
    // A page reported after Cancel must not bring the dialog back.
    if (m_dialog->wasCanceled())
        return;
    m_dialog->setLabelText(QStringLiteral("Scanning page %1...").arg(page));
    m_dialog->show();
}

void ScanProgressWindow::finished() { m_dialog->hide(); }
}
