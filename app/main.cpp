#include "foundation/errors/ErrorReport.h"
#include "core/Interaction.h"
#include "foundation/imaging/LoadPic.h"
#include "foundation/startup/Startup.h"
#include "foundation/startup/WindowGeometry.h"
#include "mainwindow/shell/frmMain.h"
#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("VelmoraTessivoF"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kAppVersion));
    QGuiApplication::setApplicationDisplayName(QString::fromLatin1(kAppTitle));
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora-tessivo"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/VelmoraTessivo.svg")));
    setDefaultMessageTitle(QString::fromLatin1(kAppTitle));
    imaging::applyImageAllocationLimit();
    subInstallMessageEchoWhenRequested();
    subFormInitialize();
    if (!fncFormLoadStartUp())
        return 0;  // another instance runs: nothing is shown or saved
    int code = 0;
    {
        frmMain w;
        // A missing engine library ends the program after its message, with the settings saved.
        imaging::setLibraryMissingHandler([&w] { w.subEnd(); });
        subShowWindowAtStart(w);  // where the user left it; maximised at the first start
        code = app.exec();
        imaging::setLibraryMissingHandler(nullptr);
    }
    subShutdownRemoveTempFolder();
    return code;
}
