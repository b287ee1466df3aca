/*
 * Shows the program's version details and the maker's web address in a modal-style dialog with a
 * single OK button. The texts come from one shared version record, which must be filled before the
 * dialog is constructed, because the constructor reads it once at its end. The picture and the
 * address label act as links: the dialog filters their mouse events and opens the address in
 * strMakerWebSite.
 */
#include "foundation/forms/frmAbout.h"
#include "foundation/web/WebHelpers.h"
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

QString strMakerWebSite = QStringLiteral("https://www.korvane-imaging.com/");

// The record is created on the first call and lives until the program ends. Callers get a
// reference, so whoever fills it changes what later dialogs show.
VersionRecord& AppVersionRecord()
{
    static VersionRecord r;
    return r;
}

frmAbout::frmAbout(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Velmora Tessivo"));
    // Each label is a child of the dialog, which deletes it. Plain text format keeps characters
    // such as "<" in the version texts from being read as markup.
    auto make = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    lblTitle = make("lblTitle");
    QFont big = lblTitle->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    lblTitle->setFont(big);
    lblEdition = make("lblEdition");
    lblVersion = make("lblVersion");
    lblDescription = make("lblDescription");
    lblDescription->setWordWrap(true);
    lblTrademark = make("lblTrademark");
    lblTrademark->setWordWrap(true);
    lblCompany = make("lblCompany");
    lblCopyright = make("lblCopyright");
    Image1 = make("Image1");
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    Image1->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so the dialog watches the label's events itself; see
    // eventFilter.
    Image1->installEventFilter(this);
    lblDraskell = make("lblDraskell");
    lblDraskell->setCursor(Qt::PointingHandCursor);
    // Works on a copy of the label's palette, so only this label takes the link colour of the
    // current theme.
    QPalette linkPal = lblDraskell->palette();
    linkPal.setColor(QPalette::WindowText, linkPal.color(QPalette::Link));
    lblDraskell->setPalette(linkPal);
    lblDraskell->installEventFilter(this);
    Picture1 = make("Picture1");
    Picture1->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(32, 32));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });

    auto* g = new QGridLayout(this);
    g->addWidget(Image1, 0, 0, 3, 1, Qt::AlignTop);
    g->addWidget(lblTitle, 0, 1);
    g->addWidget(lblEdition, 1, 1);
    g->addWidget(lblVersion, 2, 1);
    g->addWidget(lblDescription, 3, 1);
    g->addWidget(Picture1, 4, 0, Qt::AlignTop);
    g->addWidget(lblCompany, 4, 1);
    g->addWidget(lblCopyright, 5, 1);
    g->addWidget(lblTrademark, 6, 1);
    g->addWidget(lblDraskell, 7, 1);
    g->addWidget(cmdOK, 8, 1, Qt::AlignRight);
    g->setColumnMinimumWidth(1, 300);
    // Runs last because it writes to labels that must exist by then.
    Form_Load();
}

void frmAbout::Form_Load()
{
    const VersionRecord& v = AppVersionRecord();
    lblTitle->setText(v.title);
    lblEdition->setText(v.comments);
    lblVersion->setText(QStringLiteral("Version %1.%2.%3").arg(v.major).arg(v.minor).arg(v.revision));
    lblDescription->setText(v.fileDescription);
    lblTrademark->setText(v.legalTrademarks);
    lblCompany->setText(v.companyName);
    lblCopyright->setText(v.legalCopyright);
    lblDraskell->setText(strMakerWebSite);
}

void frmAbout::Image1_Click() { subOpenURL(strMakerWebSite); }
void frmAbout::lblDraskell_Click() { subOpenURL(strMakerWebSite); }
void frmAbout::cmdOK_Click() { accept(); }

bool frmAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Image1)
            Image1_Click();
        else if (watched == lblDraskell)
            lblDraskell_Click();
    }
    // The release is passed on rather than consumed, so the labels still get their normal handling
    // after the link was opened.
    return QDialog::eventFilter(watched, event);
}
