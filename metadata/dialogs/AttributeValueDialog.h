#pragma once
// The frame shared by the dialogs that take one attribute's value: the attribute row on top, the value typed
// in a line or picked as a date (one of the two shown), then OK and Cancel.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class ucDateTimePicker;

// The date picker's picture: the label's "mm/dd/yyyy" with literal slashes (a bare "/" would be the
// locale's separator).
inline const QString kDateFormatPicture = QStringLiteral("mm\\/dd\\/yyyy");

class AttributeValueDialog : public QDialog {
    Q_OBJECT
public:
    QLineEdit* txtValue = nullptr;
    ucDateTimePicker* ucDateTime = nullptr;
    QLabel* lblAttribute = nullptr;
    QLabel* lblValue = nullptr;
    QLabel* lblDateFormat = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    bool pickerInUse() const { return m_picker; }

protected:
    AttributeValueDialog(const QString& objectName, const QString& title, QWidget* parent);
    // Builds the value row and the buttons under attributeField, which the caller made first so that the
    // focus runs from it down to Cancel.
    void buildForm(const QString& attributeCaption, QWidget* attributeField);

    bool m_picker = false;
    QString m_timeOfDay;  // handed back after the picked date
};
