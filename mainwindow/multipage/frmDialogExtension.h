#pragma once
// The options panel shown inside the multipage output dialog. Every change is stored in SaveSettings at
// once, so the choices are remembered (no OK button; the dialog's Cancel keeps what was changed), and
// chosen() returns the record as the panel left it, which the caller hands to the writer.
#include "foundation/settings/Settings.h"
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class ucOcrOption;

class frmDialogExtension : public QWidget {
    Q_OBJECT
public:
    explicit frmDialogExtension(QWidget* parent = nullptr);

    QLabel* lblColorFormat;
    QComboBox* cboColorFormat;
    QWidget* PicTiff;  // the compression row
    QLabel* Label1;
    QComboBox* cboTIFFCompression;
    QCheckBox* chkProcessEditingList;
    QWidget* picAppendMode;  // the append group
    QLabel* Label2;
    QComboBox* cboAppendMode;
    QLabel* Label3;
    QComboBox* cboOutputMode;
    ucOcrOption* picOcr;  // the searchable-text row (PDF only)
    QLabel* Image1;
    QLabel* lblMessage;

    // Fills the lists and selects each from SaveSettings. A stored value outside a list raises VbError
    // 380, and the dialog is then not shown. Runs once, when the dialog first touches the panel.
    void subSetUp();
    bool isSetUp() const { return m_setUp; }
    // The options the user chose (those of SaveSettings when the panel was made, changed by the lists).
    SaveSettingsRecord chosen() const { return m_chosen; }

    void cboTIFFCompression_Click();
    void cboColorFormat_Click();
    void cboAppendMode_Click();
    void cboOutputMode_Click();
    void chkProcessEditingList_Click();
    void picOcr_Change();

    static QString helpCompression();
    static QString helpColorFormat();
    static QString helpAppendMode();
    static QString helpOutputMode();
    static QString helpInitial();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchHelp(QWidget* widget, const QString& text);
    void fitLabels();
    void fitLists();
    // Stores the panel's record as the remembered choice.
    void remember() { SaveSettings = m_chosen; }
    bool m_setUp = false;
    SaveSettingsRecord m_chosen = SaveSettings;
};
