#include "ErrorReport.h"
#include "Interaction.h"
#include "Startup.h"
#include "frmMain.h"
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("VelmoraTessivoF"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kAppVersion));
    setDefaultMessageTitle(QString::fromLatin1(kAppTitle));
    subInstallMessageEchoWhenRequested();
    subFormInitialize();
    if (!fncFormLoadStartUp())
        return 0;  // another instance runs: nothing is shown or saved
    frmMain w;
    w.showMaximized();
    return app.exec();
}
