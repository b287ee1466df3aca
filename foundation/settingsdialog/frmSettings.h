#pragma once
// The modal "Settings" dialog: the tool-tip switch, the file-list options, the capture and TWAIN names
// and folders, and the list of keyboard shortcuts. OK copies the dialog into the settings records and
// lets the main window apply them (subUpdateForm); nothing is written to the store here.
#include <QDialog>

class QTabBar;
class QLineEdit;
class QCheckBox;
class QRadioButton;
class QPushButton;
class QGroupBox;
class QLabel;
class ListView;

// What the dialog needs of the main window: applying the changed records at once.
class SettingsFormHost {
public:
    virtual ~SettingsFormHost();
    virtual void subUpdateForm() = 0;
};

class frmSettings : public QDialog {
    Q_OBJECT
public:
    explicit frmSettings(SettingsFormHost* host = nullptr, QWidget* parent = nullptr);

    QTabBar* tbsSettings;
    QWidget* picGeneral;
    QWidget* picCapture;
    QWidget* picTwain;
    QWidget* picShortcuts;
    QGroupBox* fraFolderFiles;
    QLabel* lblFolderThumbnailWidth;
    QLineEdit* txtFolderThumbnailWidth;
    QLabel* lblFolderThumbnailHeight;
    QLineEdit* txtFolderThumbnailHeight;
    QCheckBox* chkFolderFullRowSelect;
    QRadioButton* optFileSize[2];
    QCheckBox* chkAllowTip;
    QCheckBox* chkWriteThumbnailCache;  // DesktopSettings.WriteThumbnailCache
    QLineEdit* txtCaptureGeneric;
    QLineEdit* txtCaptureFolder;
    QPushButton* cmdCaptureBrowse;
    QLineEdit* txtTwainGeneric;
    QLineEdit* txtTwainFolder;
    QPushButton* cmdTwainBrowse;
    ListView* lvShortcuts;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void subSetup();
    void tbsSettings_Click(int tabIndex1);  // 1-based
    void cmdCaptureBrowse_Click();
    void cmdTwainBrowse_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fill();
    void layoutPanels();
    SettingsFormHost* m_host;
};
