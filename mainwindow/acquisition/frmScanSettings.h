#pragma once
// The scanner's own settings window, made from the device's option descriptors so that it serves any
// device SANE knows: the usual settings first under plain names (source, mode, resolution, page size,
// brightness, contrast), the program's page choices (sheets to read, manual duplex, blank pages left
// out, pages straightened), a preview of the whole bed on which the area to scan is dragged, and every
// other option under "Advanced". The device is opened, read and set on a worker thread of the window's
// own, so the window never waits for it; each answer shows the values as the device set them. What the
// user sets is collected in profile(); the stored profile is set on the device when the window opens.
#include "platform/sane/SaneDeviceWorker.h"
#include "platform/sane/SaneOptions.h"
#include "platform/sane/SanePageSize.h"
#include "platform/sane/ScanProfile.h"
#include <QDialog>
#include <QRectF>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QToolButton;
class ScanOptionRow;
class ScanPreviewPane;

class frmScanSettings : public QDialog {
    Q_OBJECT
public:
    // ForScan: the window before a scan ("Scan" starts it); ForSettings: settings only ("OK").
    enum Purpose { ForScan, ForSettings };
    frmScanSettings(const QString& device, const sane::ScanProfile& stored, Purpose purpose, QWidget* owner = nullptr);
    ~frmScanSettings() override;

    // The settings as the user left them.
    const sane::ScanProfile& profile() const { return m_profile; }
    // Closes the device (the caller's windows keep repainting meanwhile); before anything else opens it.
    void finish();
    // The device's options have been shown at least once.
    bool optionsRead() const { return m_read; }
    // The device still has work to do for the window.
    bool deviceBusy() const;
    // The editor of the named option ("" when the device has none).
    QWidget* optionEditor(const QString& name) const;
    // The options as the device last reported them.
    const std::vector<sane::Option>& options() const { return m_options; }

    void cboPageSize_Click(int Index);
    void cmdPreview_Click();
    void cmdDefaults_Click();
    void cmdAdvanced_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    QLabel* lblDevice = nullptr;
    QComboBox* cboPageSize = nullptr;
    QSpinBox* spnPages = nullptr;
    QCheckBox* chkManualDuplex = nullptr;
    QCheckBox* chkLeaveOutBlank = nullptr;
    QDoubleSpinBox* spnBlankShare = nullptr;
    QCheckBox* chkStraighten = nullptr;
    QToolButton* cmdAdvanced = nullptr;
    QWidget* picAdvanced = nullptr;
    ScanPreviewPane* picPreview = nullptr;
    QPushButton* cmdPreview = nullptr;
    QPushButton* cmdDefaults = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* lblStatus = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Answer {
        std::vector<sane::Option> options;
        QString error;
        QStringList refused;
        QImage preview;
    };
    void openDevice(const sane::ScanProfile& stored);
    void postSettings(const std::vector<std::pair<QString, QString>>& settings);
    void showAnswer(const Answer& answer);
    void showOptions(const std::vector<sane::Option>& options);
    void rebuildAdvanced(const std::vector<sane::Option>& options);
    void showPageChoices();
    void areaChosen(const QRectF& part);
    void pageChoicesChanged();

    QString m_device;
    Purpose m_purpose;
    sane::ScanProfile m_profile;
    std::vector<sane::Option> m_options;
    std::optional<sane::ScanBed> m_bed;
    bool m_read = false;
    bool m_previewing = false;
    QFormLayout* m_commonForm = nullptr;
    QFormLayout* m_advancedForm = nullptr;
    QLabel* m_pageSizeLabel = nullptr;
    std::map<QString, std::unique_ptr<ScanOptionRow>> m_common;
    std::map<QString, std::unique_ptr<ScanOptionRow>> m_advanced;
    QStringList m_advancedNames;
    // Last: its thread ends (finish) before the window's members go.
    std::unique_ptr<sane::DeviceWorker> m_worker;
};
