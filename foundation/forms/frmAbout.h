#pragma once
// The about box, filled from the program's version record. The logo and the web-site label open the
// maker's web site.
#include <QDialog>

class QLabel;
class QPushButton;

// The program's version record as the about box shows it.
struct VersionRecord {
    QString title = QStringLiteral("Velmora Tessivo");
    QString comments = QStringLiteral("Free");
    int major = 1, minor = 0, revision = 0;
    QString fileDescription = QStringLiteral("Velmora Tessivo image basket and document writer");
    QString legalTrademarks;
    QString companyName = QStringLiteral("Korvane Imaging");
    QString legalCopyright;
};
VersionRecord& AppVersionRecord();
// The maker's web-site address (a setting; the about box only reads it).
extern QString strMakerWebSite;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* owner = nullptr);

    QLabel* lblTitle;
    QLabel* lblEdition;
    QLabel* lblVersion;
    QLabel* lblDescription;
    QLabel* lblTrademark;
    QLabel* lblCompany;
    QLabel* lblCopyright;
    QLabel* Image1;
    QLabel* lblDraskell;
    QLabel* Picture1;
    QPushButton* cmdOK;

    void Form_Load();
    void Image1_Click();
    void lblDraskell_Click();
    void cmdOK_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
