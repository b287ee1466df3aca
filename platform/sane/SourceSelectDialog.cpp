/*
 * Lets the user pick one device from a given list and hands back its name. The constructor fills
 * the list widget in the order of its copied device vector, so a row number is also an index into
 * that vector, and the name lookup relies on this.
 */
#include "platform/sane/SourceSelectDialog.h"
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace sane {

SourceSelectDialog::SourceSelectDialog(const std::vector<DeviceInfo>& devices, const QString& current, QWidget* owner)
    : QDialog(owner), m_devices(devices)
{
    setWindowTitle(QStringLiteral("Select Source"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Sources:"), this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstSources"));
    // Row 0 stays selected when no device bears the current name.
    int select = 0;
    for (size_t i = 0; i < devices.size(); ++i) {
        m_list->addItem(devices[i].label());
        if (devices[i].name == current)
            select = int(i);
    }
    if (!devices.empty())
        m_list->setCurrentRow(select);
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Select"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(360, 220);
}

QString SourceSelectDialog::chosen() const
{
    // The row is read whether the dialog was accepted or cancelled, so the caller has to check the
    // dialog's result first. An empty list gives row -1 and so an empty name.
    const int row = m_list->currentRow();
    return row >= 0 && size_t(row) < m_devices.size() ? m_devices[size_t(row)].name : QString();
}
}
