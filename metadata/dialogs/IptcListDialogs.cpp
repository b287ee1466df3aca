// The two IPTC list dialogs share their list editing: Add appends the typed text as it stands (a repeated
// entry too), Delete removes the selected entry.
#include "core/ErrorTrap.h"
#include "metadata/dialogs/frmIPTCCategory.h"
#include "metadata/dialogs/frmIPTCKeywords.h"
#include "platform/imagebox/control/ImageCore.h"
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {
// The parent owns the button and deletes it, so the dialogs keep plain pointers.
QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// Only an empty text is turned away; a single space counts as an entry.
void addTyped(QLineEdit& text, QListWidget& list)
{
    if (text.text().isEmpty())
        return;
    // The text is read again here, so the box may be cleared only after the entry is in the list.
    list.addItem(text.text());
    text.clear();
}

void removeSelected(QListWidget& list)
{
    // With nothing selected the list is empty and the click has no effect.
    const QList<QListWidgetItem*> selected = list.selectedItems();
    if (!selected.isEmpty())
        delete list.takeItem(list.row(selected.first()));
}

// List, text box and Add/Delete beside it; OK and Cancel under it.
QGridLayout* listLayout(QDialog* d, QListWidget* list, QLineEdit* text, QPushButton* add, QPushButton* del,
                        QPushButton* ok, QPushButton* cancel)
{
    // A grid built with the dialog as its parent becomes the dialog's layout, and the button row
    // added later belongs to it.
    auto* grid = new QGridLayout(d);
    grid->addWidget(text, 1, 0);
    grid->addWidget(add, 1, 1);
    // The list spans rows 2 and 3. Rows 0 and 4 stay free, and frmIPTCCategory puts its label and
    // its urgency line there.
    grid->addWidget(list, 2, 0, 2, 1);
    grid->addWidget(del, 2, 1, Qt::AlignTop);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 5, 0, 1, 2);
    return grid;
}
}

// The function is moved into m_apply and may be empty; cmdOK_Click tests it before the call.
frmIPTCKeywords::frmIPTCKeywords(Apply apply, QWidget* parent) : QDialog(parent), m_apply(std::move(apply))
{
    setObjectName(QStringLiteral("frmIPTCKeywords"));
    setWindowTitle(QStringLiteral("Keywords"));
    lstKeywords = new QListWidget(this);
    lstKeywords->setObjectName(QStringLiteral("lstKeywords"));
    txtKeywordAdd = new QLineEdit(this);
    txtKeywordAdd->setObjectName(QStringLiteral("txtKeywordAdd"));
    cmdAddKeyword = button(QStringLiteral("cmdAddKeyword"), QStringLiteral("Add"), this);
    cmdDelKeyword = button(QStringLiteral("cmdDelKeyword"), QStringLiteral("Delete"), this);
    cmdOK = button(QStringLiteral("cmdOK"), QStringLiteral("OK"), this);
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    listLayout(this, lstKeywords, txtKeywordAdd, cmdAddKeyword, cmdDelKeyword, cmdOK, cmdCancel);
    connect(cmdAddKeyword, &QPushButton::clicked, this, &frmIPTCKeywords::cmdAddKeyword_Click);
    connect(cmdDelKeyword, &QPushButton::clicked, this, &frmIPTCKeywords::cmdDelKeyword_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmIPTCKeywords::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmIPTCKeywords::cmdCancel_Click);
}

void frmIPTCKeywords::subSetUp(ImageCore& ImageBox1)
{
    runTrappedSub(QStringLiteral("subSetup"), [&](ErrorTrap& t) {
        t.step(1);
        if (!ImageBox1.ImgHasImage())
            return;
        // The old entries go only once an image is known to be there, so a call without one keeps
        // the list, and a repeated call does not double it.
        lstKeywords->clear();
        t.step(2);
        const int count = ImageBox1.ImgIptcKeywordCount();
        for (int i = 0; i < count; ++i)
            lstKeywords->addItem(ImageBox1.ImgIptcKeyword(i));
    });
}

void frmIPTCKeywords::cmdAddKeyword_Click() { addTyped(*txtKeywordAdd, *lstKeywords); }
void frmIPTCKeywords::cmdDelKeyword_Click() { removeSelected(*lstKeywords); }

void frmIPTCKeywords::cmdOK_Click()
{
    // The dialog leaves the screen before m_apply runs, but the object must live on through the
    // call, because the list is handed over by reference.
    hide();
    if (m_apply)
        m_apply(*lstKeywords);
    // hide() does not set the result, so accept() is still needed for the caller to see Accepted.
    accept();
}

// Edits live only in the list widget until OK, so leaving without calling m_apply drops them; the
// next subSetUp with an image clears them.
void frmIPTCKeywords::cmdCancel_Click() { reject(); }

frmIPTCCategory::frmIPTCCategory(Apply apply, QWidget* parent) : QDialog(parent), m_apply(std::move(apply))
{
    setObjectName(QStringLiteral("frmIPTCCategory"));
    setWindowTitle(QStringLiteral("Add Supplementaty Categories"));
    lstSupCats = new QListWidget(this);
    lstSupCats->setObjectName(QStringLiteral("lstSupCats"));
    txtSupCatAdd = new QLineEdit(this);
    txtSupCatAdd->setObjectName(QStringLiteral("txtSupCatAdd"));
    cmdAddSupCat = button(QStringLiteral("cmdAddSupCat"), QStringLiteral("Add"), this);
    cmdDelSupCat = button(QStringLiteral("cmdDelSupCat"), QStringLiteral("Delete"), this);
    cmdOK = button(QStringLiteral("cmdOK"), QStringLiteral("OK"), this);
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    cboUrgency = new QComboBox(this);
    cboUrgency->setObjectName(QStringLiteral("cboUrgency"));
    lblSupCat = new QLabel(QStringLiteral("Supplemental Categories:"), this);
    lblUrgency = new QLabel(QStringLiteral("Urgency:"), this);
    // The grid comes back so that the rows only this dialog has can be added to it.
    QGridLayout* grid = listLayout(this, lstSupCats, txtSupCatAdd, cmdAddSupCat, cmdDelSupCat, cmdOK, cmdCancel);
    grid->addWidget(lblSupCat, 0, 0, 1, 2);
    auto* urgency = new QHBoxLayout;
    urgency->addWidget(lblUrgency);
    urgency->addWidget(cboUrgency);
    urgency->addStretch();
    // Row 4 lies between the list, which ends in row 3, and the OK and Cancel buttons in row 5.
    grid->addLayout(urgency, 4, 0, 1, 2);
    connect(cmdAddSupCat, &QPushButton::clicked, this, &frmIPTCCategory::cmdAddSupCat_Click);
    connect(cmdDelSupCat, &QPushButton::clicked, this, &frmIPTCCategory::cmdDelSupCat_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmIPTCCategory::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmIPTCCategory::cmdCancel_Click);
}

// Unlike the keywords dialog, this one clears and fills its controls before it asks for an image;
// without one it shows an empty list and the urgency "None".
void frmIPTCCategory::subSetUp(ImageCore& ImageBox1)
{
    runTrappedSub(QStringLiteral("subSetup"), [&](ErrorTrap& t) {
        t.step(1);
        cboUrgency->clear();
        lstSupCats->clear();
        t.step(2);
        for (int i = 1; i <= 8; ++i)
            cboUrgency->addItem(QString::number(i));
        cboUrgency->addItem(QStringLiteral("None"));
        // "1" to "8" take the indexes 0 to 7, so index 8 is "None". A change to the loop above
        // must change this number too.
        cboUrgency->setCurrentIndex(8);
        t.step(3);
        if (!ImageBox1.ImgHasImage())
            return;
        const int count = ImageBox1.ImgIptcSupplementalCategoryCount();
        for (int i = 0; i < count; ++i)
            lstSupCats->addItem(ImageBox1.ImgIptcSupplementalCategory(i));
        t.step(4);
        const int urgency = ImageBox1.ImgIptcUrgency();
        // An urgency of 0 is looked up as "None"; any other is looked up by its digits, so 5 finds
        // the text "5" at index 4.
        const int at = cboUrgency->findText(urgency != 0 ? QString::number(urgency) : QStringLiteral("None"));
        if (at >= 0)
            cboUrgency->setCurrentIndex(at);
        else {
            cboUrgency->addItem(QString::number(urgency));  // an urgency of 9 stays as the file has it
            // For 9 the nine fixed entries are followed by a tenth, and count() - 1 selects it at
            // index 9.
            cboUrgency->setCurrentIndex(cboUrgency->count() - 1);
        }
    });
}

void frmIPTCCategory::cmdAddSupCat_Click() { addTyped(*txtSupCatAdd, *lstSupCats); }
void frmIPTCCategory::cmdDelSupCat_Click() { removeSelected(*lstSupCats); }

void frmIPTCCategory::cmdOK_Click()
{
    // Same order as in the keywords dialog: hide, hand over, then accept. The urgency goes out as
    // the text shown, so m_apply has to understand "None" as well as digits.
    hide();
    if (m_apply)
        m_apply(*lstSupCats, cboUrgency->currentText());
    accept();
}

void frmIPTCCategory::cmdCancel_Click() { reject(); }
