#pragma once
// "Add New Attribute": one of the editable EXIF tags the EXIF list does not show yet, with its value.
// OK hands back strEditAttributeName, strEditAttributeValue and blnEditAttributeOK = True.
#include <QDialog>
#include <QString>

class ListView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ucDateTimePicker;

class frmExifNewAttribute : public QDialog {
    Q_OBJECT
public:
    explicit frmExifNewAttribute(const ListView& lvExif, QWidget* parent = nullptr);

    QComboBox* cmbAttribute = nullptr;
    QLineEdit* txtValue = nullptr;
    ucDateTimePicker* ucDateTime = nullptr;
    QLabel* lblAttribute = nullptr;
    QLabel* lblValue = nullptr;
    QLabel* lblDateFormat = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmbAttribute_Click();
    void txtValue_Change();
    void ucDateTime_DateChanged();
    void cmdOK_Click();
    void cmdCancel_Click();
    bool pickerInUse() const { return m_picker; }

private:
    void Form_Load(const ListView& lvExif);
    bool m_picker = false;
    QString m_timeOfDay;
};
