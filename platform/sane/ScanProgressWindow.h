#pragma once
// The small window shown while a device reads pages: which page is being read, and Cancel, which stops
// the device at once. Pages already delivered stay where they went.
#include "platform/sane/ScanSession.h"
#include <memory>

class QProgressDialog;
class QWidget;

namespace sane {
class ScanProgressWindow : public ScanProgress {
public:
    explicit ScanProgressWindow(QWidget* owner);
    ~ScanProgressWindow() override;
    void readingPage(int page) override;
    void finished() override;
    QProgressDialog* window() const { return m_dialog.get(); }

private:
    std::unique_ptr<QProgressDialog> m_dialog;
};
}
