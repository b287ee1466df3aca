#pragma once
// The options panel shown inside the multipage output dialog. It edits SaveSettings directly: every
// change is stored at once (no OK button; the dialog's Cancel keeps what was changed), and the writer
// reads the record as the panel left it.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;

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
    QLabel* Image1;
    QLabel* lblMessage;

    // Fills the lists and selects each from SaveSettings. A stored value outside a list raises VbError
    // 380, and the dialog is then not shown. Runs once, when the dialog first touches the panel.
    void subSetUp();
    bool isSetUp() const { return m_setUp; }

    void cboTIFFCompression_Click();
    void cboColorFormat_Click();
    void cboAppendMode_Click();
    void cboOutputMode_Click();
    void chkProcessEditingList_Click();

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
    bool m_setUp = false;
};
