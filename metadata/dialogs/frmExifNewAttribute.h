#pragma once
// "Add New Attribute": one of the editable EXIF tags the EXIF list does not show yet, with its value.
// OK hands back strEditAttributeName, strEditAttributeValue and blnEditAttributeOK = True.
#include "metadata/dialogs/AttributeValueDialog.h"

class ListView;
class QComboBox;

class frmExifNewAttribute : public AttributeValueDialog {
    Q_OBJECT
public:
    explicit frmExifNewAttribute(const ListView& lvExif, QWidget* parent = nullptr);

    QComboBox* cmbAttribute = nullptr;

    void cmbAttribute_Click();
    void txtValue_Change();
    void ucDateTime_DateChanged();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    void Form_Load(const ListView& lvExif);
};
