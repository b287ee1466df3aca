#pragma once
// " Edit Attribute": the value of one EXIF or IPTC attribute, dates through the date picker. Reads
// strEditAttributeName/strEditAttributeValue when built; OK sets blnEditAttributeOK (False when the value
// is unchanged) and the new strEditAttributeValue, Cancel clears blnEditAttributeOK.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class ucDateTimePicker;

class frmExifEditAttribute : public QDialog {
    Q_OBJECT
public:
    explicit frmExifEditAttribute(QWidget* parent = nullptr);

    QLineEdit* txtAttribute = nullptr;
    QLineEdit* txtValue = nullptr;
    ucDateTimePicker* ucDateTime = nullptr;
    QLabel* lblAttribute = nullptr;
    QLabel* lblValue = nullptr;
    QLabel* lblDateFormat = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdOK_Click();
    void cmdCancel_Click();
    bool pickerInUse() const { return m_picker; }

private:
    void Form_Load();
    bool m_picker = false;
    QString m_timeOfDay;  // handed back after the picked date
};
