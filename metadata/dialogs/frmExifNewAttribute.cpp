/*
 * Lets the user pick an editable EXIF tag missing from the list and give it a value. Form_Load
 * offers the names and locks the inputs; cmbAttribute_Click then opens either the text box or the
 * date picker and records which in m_picker. The other handlers depend on that flag, so a name has
 * to be chosen before OK can be enabled. Results leave through the shared strEditAttribute
 * globals.
 */
#include "metadata/dialogs/frmExifNewAttribute.h"
#include "controls/datepicker/ucDateTimePicker.h"
#include "metadata/dates/MetadataDates.h"
#include "metadata/nametables/MetadataGlobals.h"
#include "metadata/nametables/NameTables.h"
#include "platform/listview/ListView.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmExifNewAttribute::frmExifNewAttribute(const ListView& lvExif, QWidget* parent)
    : AttributeValueDialog(QStringLiteral("frmExifNewAttribute"), QStringLiteral("Add New Attribute"), parent)
{
    cmbAttribute = new QComboBox(this);
    cmbAttribute->setObjectName(QStringLiteral("cmbAttribute"));
    buildForm(QStringLiteral("Select an Attribute"), cmbAttribute);

    // Runs before the connects, so nothing it sets reaches a handler.
    Form_Load(lvExif);
    connect(cmbAttribute, &QComboBox::activated, this, &frmExifNewAttribute::cmbAttribute_Click);
    connect(txtValue, &QLineEdit::textChanged, this, &frmExifNewAttribute::txtValue_Change);
    connect(ucDateTime, &ucDateTimePicker::DateChanged, this, &frmExifNewAttribute::ucDateTime_DateChanged);
    connect(cmdOK, &QPushButton::clicked, this, &frmExifNewAttribute::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmExifNewAttribute::cmdCancel_Click);
}

void frmExifNewAttribute::Form_Load(const ListView& lvExif)
{
    for (const char* name : arrEditableEXIF)
        if (fncAttributeNotInList(lvExif, QString::fromLatin1(name)))
            cmbAttribute->addItem(QString::fromLatin1(name));
    // With every name already in the list, the box shows a message and is disabled. No choice can
    // then be made, OK stays disabled, and Cancel is the way out.
    if (cmbAttribute->count() == 0) {
        cmbAttribute->addItem(QStringLiteral("No editable attribute to add!"));
        cmbAttribute->setCurrentIndex(0);
        cmbAttribute->setEnabled(false);
    } else {
        cmbAttribute->setCurrentIndex(-1);  // nothing is chosen until the user picks a name
    }
    txtValue->setEnabled(false);
    ucDateTime->setEnabled(false);
    cmdOK->setEnabled(false);
    txtValue->setVisible(true);
    ucDateTime->setVisible(false);
    lblDateFormat->setVisible(false);
}

void frmExifNewAttribute::cmbAttribute_Click()
{
    m_picker = fncIsEXIFDateAttribute(cmbAttribute->currentText());
    if (m_picker) {
        ucDateTime->setDateSelected(QDateTime::currentDateTime());
        ucDateTime->setEnabled(true);
        ucDateTime->setVisible(true);
        lblDateFormat->setVisible(true);
        txtValue->setVisible(false);
        // The picker already holds today, so there is a value to accept at once.
        cmdOK->setEnabled(true);
    } else {
        ucDateTime->setVisible(false);
        lblDateFormat->setVisible(false);
        txtValue->setEnabled(true);
        txtValue->setVisible(true);
        // The choice of a text attribute changes no text and sends no textChanged, so OK is set
        // here: after a date attribute with an empty text box it is disabled again.
        txtValue_Change();
    }
}

void frmExifNewAttribute::txtValue_Change()
{
    if (!m_picker)
        cmdOK->setEnabled(!txtValue->text().trimmed().isEmpty());
}

// The picker's day is stored with the clock time at which it was last changed.
void frmExifNewAttribute::ucDateTime_DateChanged() { m_timeOfDay = mddates::timeOfDay(QTime::currentTime()); }

void frmExifNewAttribute::cmdOK_Click()
{
    if (!m_picker) {
        strEditAttributeValue = txtValue->text().trimmed();
    } else {
        // No date change has been reported yet, so the time of the OK click is used.
        if (m_timeOfDay.isEmpty())
            m_timeOfDay = mddates::timeOfDay(QTime::currentTime());
        strEditAttributeValue = mddates::shortDate(ucDateTime->DateSelected().date()) + QLatin1Char(' ') + m_timeOfDay;
    }
    strEditAttributeName = cmbAttribute->currentText();
    blnEditAttributeOK = true;
    accept();
}

void frmExifNewAttribute::cmdCancel_Click()
{
    blnEditAttributeOK = false;
    reject();
}
