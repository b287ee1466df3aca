#pragma once
// " Edit Attribute": the value of one EXIF or IPTC attribute, dates through the date picker. Reads
// strEditAttributeName/strEditAttributeValue when built; OK sets blnEditAttributeOK (False when the value
// is unchanged) and the new strEditAttributeValue, Cancel clears blnEditAttributeOK.
#include "metadata/dialogs/AttributeValueDialog.h"

class QLineEdit;

class frmExifEditAttribute : public AttributeValueDialog {
    Q_OBJECT
public:
    explicit frmExifEditAttribute(QWidget* parent = nullptr);

    QLineEdit* txtAttribute = nullptr;

    void cmdOK_Click();
    void cmdCancel_Click();

private:
    void Form_Load();
};
