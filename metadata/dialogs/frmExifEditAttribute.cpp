/*
 * Lets the user change one attribute value, either as free text or as a day. Form_Load picks the
 * way from the attribute name and keeps it in m_picker, which cmdOK_Click follows. For a date the
 * picker supplies just the day, while the old time of day waits in m_timeOfDay and is joined to
 * the new day on OK.
 */
#include "metadata/dialogs/frmExifEditAttribute.h"
#include "controls/datepicker/ucDateTimePicker.h"
#include "metadata/dates/MetadataDates.h"
#include "metadata/nametables/MetadataGlobals.h"
#include "metadata/nametables/NameTables.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmExifEditAttribute::frmExifEditAttribute(QWidget* parent)
    : AttributeValueDialog(QStringLiteral("frmExifEditAttribute"), QStringLiteral(" Edit Attribute"), parent)
{
    txtAttribute = new QLineEdit(this);
    txtAttribute->setObjectName(QStringLiteral("txtAttribute"));
    txtAttribute->setReadOnly(true);
    buildForm(QStringLiteral("Attribute"), txtAttribute);

    connect(cmdOK, &QPushButton::clicked, this, &frmExifEditAttribute::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmExifEditAttribute::cmdCancel_Click);
    Form_Load();
}

void frmExifEditAttribute::Form_Load()
{
    txtAttribute->setText(strEditAttributeName);
    txtValue->setText(strEditAttributeValue);
    m_picker = fncIsIPTCDateAttribute(strEditAttributeName) || fncIsEXIFDateAttribute(strEditAttributeName);
    if (m_picker) {
        if (!strEditAttributeValue.trimmed().isEmpty()) {
            QDateTime old;
            try {
                old = mddates::parse(strEditAttributeValue);
            } catch (...) {
                old = QDateTime::currentDateTime();  // a value the list could not read starts at today
            }
            // The picker gets midnight of the old day and the time is kept apart, so a value of
            // 14:30 stays at 14:30 when another day is picked.
            ucDateTime->setDateSelected(QDateTime(old.date(), QTime(0, 0)));
            m_timeOfDay = mddates::timeOfDay(old.time());
        } else {
            ucDateTime->setDateSelected(QDateTime::currentDateTime());
        }
    } else {
        txtValue->setCursorPosition(int(txtValue->text().size()));
        txtValue->setFocus();
    }
    ucDateTime->setVisible(m_picker);
    lblDateFormat->setVisible(m_picker);
    txtValue->setVisible(!m_picker);
}

void frmExifEditAttribute::cmdOK_Click()
{
    if (!m_picker) {
        // Trimmed first, so a space typed after "abc" is no change.
        const QString typed = txtValue->text().trimmed();
        blnEditAttributeOK = typed != strEditAttributeValue;
        if (blnEditAttributeOK)
            strEditAttributeValue = typed;
    } else {
        const QString picked = mddates::shortDate(ucDateTime->DateSelected().date());
        // Stays empty when the old value cannot be read, so the picked day then counts as a
        // change.
        QString oldDay;
        try {
            oldDay = mddates::shortDate(mddates::parse(strEditAttributeValue).date());
        } catch (...) {
        }
        // Both days are compared as short date text. When they match, the old value keeps its
        // exact wording.
        blnEditAttributeOK = picked != oldDay;
        if (blnEditAttributeOK)
            strEditAttributeValue = picked + QLatin1Char(' ') + m_timeOfDay;
    }
    accept();
}

void frmExifEditAttribute::cmdCancel_Click()
{
    blnEditAttributeOK = false;
    reject();
}
