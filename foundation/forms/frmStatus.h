#pragma once
// The status window of long operations: modeless, owned by the main window, opened centred on it. Cancel
// (and Escape, and the title-bar close, which act as Cancel) only sets bCancelProcess; the running operation sees it at
// its next item and closes the window itself. It is also a ProgressSink, so a LongOperation can report through it.
#include "core/LongOperation.h"
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

class frmStatus : public QWidget, public ProgressSink {
    Q_OBJECT
public:
    explicit frmStatus(QWidget* owner = nullptr);

    QLabel* lblStatus;
    QLabel* lblMessage;
    QProgressBar* pbQueue;
    QPushButton* cmdCancel;

    void cmdCancel_Click();

    // ProgressSink
    void setTitle(const QString& text) override;
    void setMessage(const QString& text) override;
    void setRange(int maximum) override;
    void setValue(int value) override;
    void setBarVisible(bool visible) override;
    // Shown modeless over its owner, above it; hidden again (not closed, which a running operation refuses).
    void setShown(bool shown) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
