#pragma once
// "Add Supplementaty Categories": edits the shown image's IPTC supplemental categories and urgency. OK
// hands the list and the urgency text to the function given at construction (the main window's
// subUpdateIPTC_Category); Cancel changes nothing.
#include <QDialog>
#include <functional>

class ImageCore;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class frmIPTCCategory : public QDialog {
    Q_OBJECT
public:
    using Apply = std::function<void(const QListWidget&, const QString&)>;
    explicit frmIPTCCategory(Apply apply, QWidget* parent = nullptr);

    // Fills the urgency entries "1" to "8" and "None", and the list and urgency from the box.
    void subSetUp(ImageCore& ImageBox1);

    QListWidget* lstSupCats = nullptr;
    QLineEdit* txtSupCatAdd = nullptr;
    QPushButton* cmdAddSupCat = nullptr;
    QPushButton* cmdDelSupCat = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QComboBox* cboUrgency = nullptr;
    QLabel* lblSupCat = nullptr;
    QLabel* lblUrgency = nullptr;

    void cmdAddSupCat_Click();
    void cmdDelSupCat_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    Apply m_apply;
};
