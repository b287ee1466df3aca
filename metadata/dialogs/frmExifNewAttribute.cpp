#include "metadata/dialogs/frmExifNewAttribute.h"
#include "controls/datepicker/ucDateTimePicker.h"
#include "metadata/dates/MetadataDates.h"
#include "metadata/nametables/MetadataGlobals.h"
#include "metadata/nametables/NameTables.h"
#include "platform/listview/ListView.h"
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmExifNewAttribute::frmExifNewAttribute(const ListView& lvExif, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExifNewAttribute"));
    setWindowTitle(QStringLiteral("Add New Attribute"));
    lblAttribute = new QLabel(QStringLiteral("Select an Attribute"), this);
    lblValue = new QLabel(QStringLiteral("Value"), this);
    lblDateFormat = new QLabel(QStringLiteral("mm/dd/yyyy"), this);
    cmbAttribute = new QComboBox(this);
    cmbAttribute->setObjectName(QStringLiteral("cmbAttribute"));
    txtValue = new QLineEdit(this);
    txtValue->setObjectName(QStringLiteral("txtValue"));
    ucDateTime = new ucDateTimePicker(this);
    ucDateTime->setObjectName(QStringLiteral("ucDateTime"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblAttribute, 0, 0);
    grid->addWidget(cmbAttribute, 0, 1, 1, 2);
    grid->addWidget(lblValue, 1, 0);
    grid->addWidget(txtValue, 1, 1, 1, 2);
    grid->addWidget(ucDateTime, 1, 1);  // shares the value's row: one of the two is hidden
    grid->addWidget(lblDateFormat, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 2, 0, 1, 3);
    grid->setColumnMinimumWidth(1, 200);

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
        cmdOK->setEnabled(true);
    } else {
        ucDateTime->setVisible(false);
        lblDateFormat->setVisible(false);
        txtValue->setEnabled(true);
        txtValue->setVisible(true);
        txtValue_Change();
    }
}

void frmExifNewAttribute::txtValue_Change()
{
    if (!m_picker)
        cmdOK->setEnabled(!txtValue->text().trimmed().isEmpty());
}

void frmExifNewAttribute::ucDateTime_DateChanged()
{
    m_timeOfDay = mddates::timeOfDay(QTime::currentTime());
}

void frmExifNewAttribute::cmdOK_Click()
{
    if (!m_picker) {
        strEditAttributeValue = txtValue->text().trimmed();
    } else {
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
