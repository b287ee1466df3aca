#pragma once
// The searchable-text option of every place that makes PDFs: a check box "Add searchable text (OCR)" and,
// beside it, the language of the text: a list of the installed languages in which several can be typed
// at once ("eng+deu"). Only a choice of installed languages is taken; another text is refused with a
// note (languageProblem) and the last good choice stays.
#include "foundation/settings/Settings.h"
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;

class ucOcrOption : public QWidget {
    Q_OBJECT
public:
    explicit ucOcrOption(QWidget* parent = nullptr);

    QCheckBox* chkOcr;
    QLabel* lblOcrLanguage;
    QComboBox* cboOcrLanguage;

    // The languages to offer (each alone, and English with each other one).
    void setInstalledLanguages(const QStringList& languages);
    // Shows a choice (without telling changed()).
    void setChoice(const OcrSettingsRecord& choice);
    OcrSettingsRecord choice() const { return m_choice; }
    // Why the typed languages are not taken, "" when they are.
    QString languageProblem() const { return m_problem; }

    static QString helpOcr();
    static QString helpLanguage();

Q_SIGNALS:
    void changed();

private:
    void chkOcr_Click();
    void cboOcrLanguage_Change();
    void showEnabled();
    QStringList m_installed;
    OcrSettingsRecord m_choice;
    QString m_problem;
    bool m_showing = false;
};
