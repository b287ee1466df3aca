/*
 * One row with a check box for OCR and an editable language box, kept in step with the record
 * m_choice. User edits pass through the two change handlers, which update m_choice or m_problem
 * and then emit changed. The setters write to the same widgets, so they raise m_showing meanwhile
 * to keep the handlers from taking their updates as user input.
 */
#include "controls/ocroption/ucOcrOption.h"
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

QString ucOcrOption::helpOcr()
{
    return QStringLiteral("Recognise the text of every PDF page and add it invisibly over the picture, so that "
                          "the text can be searched, selected and copied.");
}

QString ucOcrOption::helpLanguage()
{
    return QStringLiteral("Choose the language of the text; type several at once as eng+deu.");
}

ucOcrOption::ucOcrOption(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ucOcrOption"));
    chkOcr = new QCheckBox(QStringLiteral("Add searchable text (OCR)"), this);
    chkOcr->setObjectName(QStringLiteral("chkOcr"));
    lblOcrLanguage = new QLabel(QStringLiteral("Language:"), this);
    lblOcrLanguage->setObjectName(QStringLiteral("lblOcrLanguage"));
    cboOcrLanguage = new QComboBox(this);
    cboOcrLanguage->setObjectName(QStringLiteral("cboOcrLanguage"));
    cboOcrLanguage->setEditable(true);
    // Pressing Enter on typed text must not add it to the offered languages.
    cboOcrLanguage->setInsertPolicy(QComboBox::NoInsert);
    // Room for a choice of two or three languages ("eng+deu+fra").
    cboOcrLanguage->setMinimumContentsLength(11);
    cboOcrLanguage->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboOcrLanguage->setAccessibleName(QStringLiteral("OCR language"));
    lblOcrLanguage->setBuddy(cboOcrLanguage);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(chkOcr);
    row->addSpacing(12);
    row->addWidget(lblOcrLanguage);
    row->addWidget(cboOcrLanguage, 1);
    connect(chkOcr, &QCheckBox::toggled, this, [this] { chkOcr_Click(); });
    connect(cboOcrLanguage, &QComboBox::currentTextChanged, this, [this] { cboOcrLanguage_Change(); });
    showEnabled();
}

void ucOcrOption::setInstalledLanguages(const QStringList& languages)
{
    m_installed = languages;
    // With eng, deu and fra installed the list reads eng, deu, fra, eng+deu, eng+fra. Without eng
    // no pairs are offered, though they can still be typed.
    QStringList offered = languages;
    if (languages.contains(QStringLiteral("eng")))
        for (const QString& l : languages)
            if (l != u"eng")
                offered << QStringLiteral("eng+") + l;
    // Clearing and refilling change the combo's text. Unguarded, the handler could overwrite
    // m_choice.Languages before it is put back into the edit field below.
    m_showing = true;
    cboOcrLanguage->clear();
    cboOcrLanguage->addItems(offered);
    cboOcrLanguage->setEditText(m_choice.Languages);
    m_showing = false;
}

void ucOcrOption::setChoice(const OcrSettingsRecord& choice)
{
    m_showing = true;
    m_choice = choice;
    chkOcr->setChecked(choice.AddText != 0);
    // Shown as stored, without a check against the installed languages; only typing or picking
    // runs that check.
    cboOcrLanguage->setEditText(choice.Languages);
    m_problem.clear();
    m_showing = false;
    // setChecked emits nothing when the state stays the same, so the enabling is not left to the
    // toggled signal.
    showEnabled();
}

void ucOcrOption::showEnabled()
{
    lblOcrLanguage->setEnabled(chkOcr->isChecked());
    cboOcrLanguage->setEnabled(chkOcr->isChecked());
}

void ucOcrOption::chkOcr_Click()
{
    // Comes before the guard, since the language box must follow the check box even when a setter
    // changed it.
    showEnabled();
    if (m_showing)
        return;
    // The languages are left alone, so switching OCR off and on again keeps the choice.
    m_choice.AddText = chkOcr->isChecked() ? 1 : 0;
    Q_EMIT changed();
}

void ucOcrOption::cboOcrLanguage_Change()
{
    if (m_showing)
        return;
    const QString typed = cboOcrLanguage->currentText().trimmed();
    m_problem.clear();
    // Empty parts are kept by split, so an empty box and "eng+" both end in the request to type a
    // language. The first bad part decides the message.
    for (const QString& part : typed.split(QLatin1Char('+'))) {
        if (!m_installed.contains(part.trimmed())) {
            m_problem = part.trimmed().isEmpty()
                            ? QStringLiteral("Type a language, or several joined by +.")
                            : QStringLiteral("The language \"%1\" is not installed.").arg(part.trimmed());
            break;
        }
    }
    // Only a fully valid text is stored, without blanks: "eng + deu" becomes "eng+deu". While
    // there is a problem, m_choice.Languages keeps its last value.
    if (m_problem.isEmpty()) {
        QStringList parts;
        for (const QString& part : typed.split(QLatin1Char('+')))
            parts << part.trimmed();
        m_choice.Languages = parts.join(QLatin1Char('+'));
    }
    // Emitted for invalid text too, after both members are set, so a listener also learns that a
    // problem has appeared or gone.
    Q_EMIT changed();
}
