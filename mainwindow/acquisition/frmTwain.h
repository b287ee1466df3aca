#pragma once
// The scanning dialog: a device chosen through the source selection, and every page as it arrives put
// into the basket, saved as a single-page file, or written into one multipage TIFF or PDF. The choices
// are kept in TwainSettings by "Exit" and by every "Acquire" that ended without an error.
// The device's own user interface is the scanner settings window (frmScanSettings): "Acquire" shows it
// before the device is read ("Scan" starts, "Cancel" reads nothing), and "Settings" shows it without a
// scan. What it sets is kept per device; blank pages left out and pages straightened are counted in a
// message at the end of the scan.
#include "platform/sane/ScanProfile.h"
#include <QDialog>
#include <array>
#include <cstdint>
#include <memory>

class Acquisition;
class ImageBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QRadioButton;
class QGroupBox;
class TwainPageRoads;
class ucOcrOption;
class ScannedPageFilter;
struct TwainRoadChoice;

class frmTwain : public QDialog {
    Q_OBJECT
public:
    explicit frmTwain(Acquisition& owner);
    ~frmTwain() override;

    void subAddItemToBasket(QString& tempfile);

    void cmdAcquire_Click();
    void ImageBox1_OnAcquire();
    void optAcquire_Click(int Index);
    void optFile_Click(int Index);
    void cmdBrowse_Click();
    void cmdfit_Click();
    void mnuFit_Click(int Index);
    void cmdExit_Click();
    void cmdSettings_Click();
    // The device's settings window; for a scan (forScan) "Scan" accepts. True when accepted, with the
    // settings in profile and kept for the device.
    bool fncShowScannerSettings(const QString& device, sane::ScanProfile& profile, bool forScan);

    QLabel* Label18 = nullptr;
    QLabel* Label19 = nullptr;
    QLabel* Label2 = nullptr;
    std::array<QRadioButton*, 2> optAcquire{};
    QGroupBox* FrameTwain = nullptr;
    QWidget* picSave = nullptr;
    std::array<QRadioButton*, 2> optFile{};
    QComboBox* cboSinglepage = nullptr;
    QComboBox* cboMultipage = nullptr;
    QLabel* lblFileName = nullptr;
    QLineEdit* txtFileName = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtFolder = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QCheckBox* chkOverwrite = nullptr;
    ucOcrOption* picOcr = nullptr;  // searchable text, for PDF files
    ImageBox* ImageBox1 = nullptr;
    QLabel* lblSize = nullptr;
    QPushButton* cmdfit = nullptr;
    QMenu* mnuFitParent = nullptr;
    std::array<QAction*, 2> mnuFit{};
    QPushButton* cmdSettings = nullptr;
    QPushButton* cmdAcquire = nullptr;
    QPushButton* cmdExit = nullptr;

    uint8_t bytAcquireType = 0;
    uint8_t bytSaveType = 0;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Form_Load();
    void Form_Unload();
    void subSetupOptions();
    void saveSetupOptions();
    // The searchable-text row shows while the pages go into PDF files.
    void subShowOcrOption();

    // The end message of a scan whose settings asked for blank pages or straightening.
    void subShowScanSummary();
    // Where the dialog sends the scanned pages now.
    TwainRoadChoice roadChoice() const;

    Acquisition& m_owner;
    std::unique_ptr<TwainPageRoads> m_roads;
    std::unique_ptr<ScannedPageFilter> m_filter;
    bool m_scanStarted = false;
};
