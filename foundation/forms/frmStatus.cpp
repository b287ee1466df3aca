/*
 * Shows the progress of a long operation and collects the user's wish to stop it. The operation
 * drives the window through the ProgressSink setters, while the button, Escape and the close box
 * all end in cmdCancel_Click. That method raises the shared flag bCancelProcess and leaves the
 * window open; setShown(false) is what hides it.
 */
#include "foundation/forms/frmStatus.h"
#include "core/Globals.h"
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// Qt::Window keeps this a top-level window although it has a parent; without it the widget would
// be drawn inside the owner.
frmStatus::frmStatus(QWidget* owner) : QWidget(owner, Qt::Window | Qt::Dialog)
{
    setObjectName(QStringLiteral("frmStatus"));
    setWindowTitle(QStringLiteral("Processing..."));
    setWindowModality(Qt::NonModal);
    lblStatus = new QLabel(QStringLiteral("Please wait..... your request is being processed"), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setTextFormat(Qt::PlainText);
    lblMessage->setMinimumWidth(320);
    pbQueue = new QProgressBar(this);
    pbQueue->setObjectName(QStringLiteral("pbQueue"));
    pbQueue->setRange(0, 100);
    pbQueue->setValue(0);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(lblStatus);
    lay->addWidget(lblMessage);
    lay->addWidget(pbQueue);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(cmdCancel);
    lay->addLayout(row);
}

void frmStatus::cmdCancel_Click()
{
    // Pending events are delivered before the flag is set, so handlers that run here still see the
    // previous value of bCancelProcess.
    QCoreApplication::processEvents();
    lblStatus->setText(QStringLiteral("Please wait...... cancelling operaration"));
    bCancelProcess = -1;
}

void frmStatus::closeEvent(QCloseEvent* event)
{
    // Under a running operation the close box is a Cancel: the operation still owns the window.
    if (LongOperation::busy()) {
        cmdCancel_Click();
        event->ignore();
        return;
    }
    event->accept();
}

void frmStatus::setTitle(const QString& text) { lblStatus->setText(text); }
void frmStatus::setMessage(const QString& text) { lblMessage->setText(text); }
// A maximum of 0 or less gives the range 0 to 0, which QProgressBar draws as a busy indicator
// without a percentage.
void frmStatus::setRange(int maximum) { pbQueue->setRange(0, std::max(0, maximum)); }
// QProgressBar ignores a value outside its range, so the value is clamped: with a maximum of 20, a
// report of 25 fills the bar instead of leaving it where it stood.
void frmStatus::setValue(int value) { pbQueue->setValue(std::clamp(value, pbQueue->minimum(), pbQueue->maximum())); }
void frmStatus::setBarVisible(bool visible) { pbQueue->setVisible(visible); }

void frmStatus::setShown(bool shown)
{
    if (!shown) {
        hide();
        return;
    }
    // Placement happens only on the change from hidden to visible, so a repeated setShown(true)
    // leaves a window the user has moved where it is.
    if (!isVisible()) {
        // Centred on the main window (the screen's middle without one), where the user is looking.
        adjustSize();
        const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        QRect area = owner && owner->isVisible() ? owner->frameGeometry() : QRect();
        // The rectangle is still empty when there is no owner or the owner is hidden.
        if (area.isEmpty() && screen())
            area = screen()->availableGeometry();
        if (!area.isEmpty())
            move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();  // Escape reaches the window at once
    // Paint the window and what the closed dialog left on the main window before the first page.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmStatus::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cmdCancel_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}
