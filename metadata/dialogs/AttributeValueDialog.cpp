/*
 * Lays out the form common to the attribute dialogs. The constructor sets only the name and title;
 * a derived class then creates its attribute field and passes it to buildForm, which makes the
 * remaining widgets and the grid. Until buildForm has run, the widget pointers are null, and it
 * should run once because it installs the dialog's layout.
 */
#include "metadata/dialogs/AttributeValueDialog.h"
#include "controls/datepicker/ucDateTimePicker.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

AttributeValueDialog::AttributeValueDialog(const QString& objectName, const QString& title, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
}

void AttributeValueDialog::buildForm(const QString& attributeCaption, QWidget* attributeField)
{
    lblAttribute = new QLabel(attributeCaption, this);
    lblValue = new QLabel(QStringLiteral("Value"), this);
    lblDateFormat = new QLabel(QStringLiteral("mm/dd/yyyy"), this);
    // Creation order sets the Tab order here: value line, picker, OK, Cancel.
    txtValue = new QLineEdit(this);
    txtValue->setObjectName(QStringLiteral("txtValue"));
    ucDateTime = new ucDateTimePicker(this);
    ucDateTime->setObjectName(QStringLiteral("ucDateTime"));
    // The picker shows (and reads typed dates in) the form the label beside it gives, slashes included.
    ucDateTime->setDescriptionFormat(kDateFormatPicture);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Enter in the value line triggers OK.
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblAttribute, 0, 0);
    grid->addWidget(attributeField, 0, 1, 1, 2);
    grid->addWidget(lblValue, 1, 0);
    // Spans both columns that the picker and its format label use separately below.
    grid->addWidget(txtValue, 1, 1, 1, 2);
    grid->addWidget(ucDateTime, 1, 1);  // shares the value's row: one of the two is hidden
    grid->addWidget(lblDateFormat, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 2, 0, 1, 3);
    grid->setColumnMinimumWidth(1, 200);
}
