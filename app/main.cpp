#include "app/CommandLine.h"
#include "foundation/errors/ErrorReport.h"
#include "core/Interaction.h"
#include "core/WorkPool.h"
#include "foundation/imaging/LoadPic.h"
#include "foundation/startup/Startup.h"
#include "foundation/startup/WindowGeometry.h"
#include "platform/desktop/DesktopDialogs.h"
#include "platform/desktop/InstanceChannel.h"
#include "mainwindow/shell/frmMain.h"
#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <utility>

namespace {
void print(FILE* to, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fflush(to);
}
}

int main(int argc, char** argv)
{
    // The command line is read before the window system, so --help and --version need no display.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const cmdline::Parsed command = cmdline::parse(args);
    switch (command.action) {
    case cmdline::Action::Help: print(stdout, cmdline::usageText()); return cmdline::kExitOk;
    case cmdline::Action::Version: print(stdout, cmdline::versionText()); return cmdline::kExitOk;
    case cmdline::Action::Unknown:
        print(stderr,
              QStringLiteral("VelmoraTessivoF: unknown option '%1'\n\n").arg(command.unknown) + cmdline::usageText());
        return cmdline::kExitUsage;
    case cmdline::Action::Start: break;
    }

    // The pool's threads are made now, before any scanner opens (see core/WorkPool.h).
    workpool::start();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("VelmoraTessivoF"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kAppVersion));
    QGuiApplication::setApplicationDisplayName(QString::fromLatin1(kAppTitle));
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora-tessivo"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/VelmoraTessivo.svg")));
    setDefaultMessageTitle(QString::fromLatin1(kAppTitle));
    static DesktopInteraction desktop;
    setInteraction(&desktop);
    imaging::applyImageAllocationLimit();
    subInstallMessageEchoWhenRequested();

    QStringList missing;
    const QStringList paths = cmdline::existingAbsolutePaths(command.paths, missing);
    for (const QString& m : missing)
        print(stderr, QStringLiteral("VelmoraTessivoF: no such file or folder: %1\n").arg(m));
    if (!command.paths.isEmpty() && paths.isEmpty())
        return cmdline::kExitFailed;

    subFormInitialize();
    // A second start with files hands them to the running instance; without files it shows the message.
    if (!paths.isEmpty())
        setSecondStartHandOff([paths] { return instancechannel::sendToRunningInstance(paths); });
    if (!fncFormLoadStartUp()) {
        // Another instance runs: nothing is shown or saved.
        if (secondStartHandedOff() || paths.isEmpty())
            return cmdline::kExitOk;
        print(stderr, QStringLiteral("VelmoraTessivoF: the running instance did not take the files\n"));
        return cmdline::kExitFailed;
    }
    // Listening from the moment this instance holds the lock; what arrives before the window is kept.
    InstanceServer server;
    QPointer<frmMain> window;
    QList<QStringList> early;
    QObject::connect(&server, &InstanceServer::pathsReceived, [&](const QStringList& received) {
        if (window)
            window->subOpenArguments(received);
        else
            early << received;
    });
    if (!server.listen())
        print(stderr, QStringLiteral("VelmoraTessivoF: a second start cannot hand its files to this one\n"));

    int code = 0;
    {
        frmMain w;
        window = &w;
        // A missing engine library ends the program after its message, with the settings saved.
        imaging::setLibraryMissingHandler([&w] { w.subEnd(); });
        subShowWindowAtStart(w);  // where the user left it; maximised at the first start
        if (!paths.isEmpty())
            early.prepend(paths);
        QTimer::singleShot(0, &w, [&w, &early] {
            for (const QStringList& p : std::exchange(early, {}))
                w.subOpenArguments(p);
        });
        code = app.exec();
        imaging::setLibraryMissingHandler(nullptr);
    }
    subShutdownRemoveTempFolder();
    return code;
}
