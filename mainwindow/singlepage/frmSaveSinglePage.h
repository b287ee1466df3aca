#pragma once
// The options dialog of single-page output. It shows SaveSingleSettings, stores the naming and
// destination options as they are clicked and the rest on "Save", and sets `save` True only when "Save"
// was accepted; chosen() then returns the record the user chose, which the caller hands to the writer.
// Loaded afresh for every showing (subSetUp runs in the constructor).
#include "foundation/settings/Settings.h"
#include <QDialog>
#include <QList>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ucOcrOption;

class frmSaveSinglePage : public QDialog {
    Q_OBJECT
public:
    explicit frmSaveSinglePage(QWidget* parent = nullptr);

    void subSetUp();
    // The options accepted with "Save" (as stored in SaveSingleSettings then); empty otherwise.
    std::optional<SaveSingleSettingsRecord> chosen() const { return m_chosen; }

    QComboBox* cboFormat;
    QComboBox* cboTIFFCompression;
    QComboBox* cboColorFormat;
    ucOcrOption* picOcr;  // searchable text, for PDF files
    QGroupBox* frameMetadata;
    QCheckBox* chkImportEXIF;
    QPushButton* cmdImportEXIF;
    QLineEdit* txtImportEXIF;
    QCheckBox* chkImportIPTC;
    QPushButton* cmdImportIPTC;
    QLineEdit* txtImportIPTC;
    QList<QRadioButton*> optDestinationFolder;  // 0 source folder, 1 the folder below
    QLineEdit* txtDestinationFolder;
    QPushButton* cmdBrowseFolder;
    QCheckBox* chkOverwrite;
    QCheckBox* chkProcessEditingList;
    QList<QRadioButton*> OptName;  // 0 original name, 1 hybrid, 2 generic
    QComboBox* cboRenamePrefix;
    QComboBox* cboSeparator1;
    QComboBox* cboSeparator2;
    QComboBox* cboRenameSuffix;
    QLineEdit* txtRenameGeneric;
    QComboBox* cboRenameGeneric;
    QPushButton* cmdStarConversion;  // "Save"
    QPushButton* cmdCancel;          // "E&xit"

    void cboFormat_Click();
    void OptName_Click(int Index);
    void optDestinationFolder_Click(int Index);
    void chkImportEXIF_Click();
    void chkImportIPTC_Click();
    void cmdBrowseFolder_Click();
    void cmdImportEXIF_Click();
    void cmdImportIPTC_Click();
    void cmdCancel_Click();
    void cmdStarConversion_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The parts of the window, built once by the constructor.
    QWidget* buildFormat();
    void buildMetadata();
    QGroupBox* buildDestination();
    QGroupBox* buildFileName();
    QHBoxLayout* buildButtons();
    void filterNameKeys();
    void connectHandlers();
    void subEnableNaming();
    QList<QObject*> m_nameKeyBoxes;
    QObject* m_countBox = nullptr;
    std::optional<SaveSingleSettingsRecord> m_chosen;
};
