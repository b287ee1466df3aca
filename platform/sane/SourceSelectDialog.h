#pragma once
// The source selection of the scanning members: the devices SANE found, one to choose. Shown through the
// user-interaction seam; a test finds the list by its object name "lstSources".
#include "platform/sane/SaneDevice.h"
#include <QDialog>
#include <vector>

class QListWidget;

namespace sane {
class SourceSelectDialog : public QDialog {
    Q_OBJECT
public:
    SourceSelectDialog(const std::vector<DeviceInfo>& devices, const QString& current, QWidget* owner);
    // The chosen device's name ("" when none is selected).
    QString chosen() const;
    QListWidget* list() const { return m_list; }

private:
    std::vector<DeviceInfo> m_devices;
    QListWidget* m_list = nullptr;
};
}
