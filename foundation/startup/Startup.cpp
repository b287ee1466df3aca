/*
 * Carries the process from its first step to its last through small functions that share a few
 * file-level flags. subFormInitialize installs the error handler before subSetupFS, so a failure
 * to create FileSystem can already be reported. fncFormLoadStartUp then makes the instance test,
 * whose result in g_soleInstance is handed to the start-up sweep and later decides whether the
 * temporary folder is removed. A hand-off function has to be set before that test, because it is
 * consulted only there.
 */
#include "foundation/startup/Startup.h"
#include "foundation/errors/ErrorReport.h"
#include "core/ErrorTrap.h"
#include "foundation/files/FileHelpers.h"
#include "platform/filesystem/FileSystemObject.h"
#include "core/Globals.h"
#include "core/Interaction.h"
#include "core/Leftovers.h"
#include "core/TempFolder.h"
#include "foundation/settings/Settings.h"
#include "core/VbError.h"
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <cstdio>
#include <memory>

const char* const kAlreadyRunningText =
    "There is already an instance of Velmora Tessivo running!\r\nMultiple instance is unsupported.";

namespace {
bool g_repaired = false;
std::function<bool()> g_handOff;
bool g_handedOff = false;
bool g_soleInstance = false;
void (*g_repairHook)() = nullptr;

class EchoInteraction : public QtInteraction {
public:
    int messageBox(QWidget*, const QString& prompt, int style, const QString& title) override
    {
        std::printf("%s|%s\n", title.toUtf8().constData(), prompt.toUtf8().constData());
        // Flushed at once, so a script reading a pipe gets the line while the program is still
        // running.
        std::fflush(stdout);
        return vbmsg::defaultAnswer(style);
    }
};
}

void subRegisterScriptingRuntime()
{
    ignoringErrors([] {
        if (g_repairHook)
            g_repairHook();
    });
}

void setScriptingRuntimeRepairForTesting(void (*repair)()) { g_repairHook = repair; }
bool scriptingRuntimeRepaired() { return g_repaired; }

void subSetupFS()
{
    if (FileSystem)
        return;
    TrappingString = QStringLiteral("Creating Scripting.FileSystemObject\r\n"
                                    "This component is normally installed with Internet Explorer 4.0 or later");
    int32_t number = 0;
    QString description;
    try {
        FileSystem = filesystemobject::create();
    } catch (...) {
        describeException(std::current_exception(), number, description);
    }
    if (FileSystem)
        return;
    // The flag is set before the nested call, so a second failure skips this block and is reported
    // there. The return afterwards keeps the first failure from being reported as well.
    if (!g_repaired) {
        subRegisterScriptingRuntime();
        g_repaired = true;
        subSetupFS();
        return;
    }
    // number is still 0 when create() gave back nothing without throwing; that case gets an error
    // number of its own.
    if (number == 0) {
        number = vb::errObjectRequired;
        description = QStringLiteral("The file-system object could not be created");
    }
    reportToGlobalErrorHandler(description, number, 4, QStringLiteral("subSetupFS"));
}

void subFormInitialize()
{
    subInstallGlobalErrorHandler();
    subSetupFS();
}

void subInstallMessageEchoWhenRequested()
{
    // Static because setInteraction receives its address, which must stay valid after this
    // function returns.
    static EchoInteraction echo;
    if (!qEnvironmentVariableIsEmpty("VT_ECHO_MESSAGES"))
        setInteraction(&echo);
}

bool fncIsFirstInstance()
{
    // Destroying a QLockFile releases its lock, so the object is kept in a static. A repeated call
    // in this process then answers from the lock already held.
    static std::unique_ptr<QLockFile> lock;
    if (lock && lock->isLocked())
        return true;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    lock = std::make_unique<QLockFile>(dir + QStringLiteral("/VelmoraTessivoF.lock"));
    lock->setStaleLockTime(0);  // a lock is stale only when its process is gone
    if (lock->tryLock(0)) {
        g_soleInstance = true;
        return true;
    }
    // Only this error means that another process holds the lock; other errors, such as a folder
    // without write permission, go on to the last return.
    if (lock->error() == QLockFile::LockFailedError) {
        if (g_handOff && g_handOff()) {
            g_handedOff = true;
            return false;
        }
        MsgBox(QString::fromLatin1(kAlreadyRunningText), vbmsg::vbCritical | vbmsg::vbOKOnly, AppDisplayName);
        return false;
    }
    return true;  // no usable runtime folder: the test cannot be made, so the program starts
}

void setSecondStartHandOff(std::function<bool()> handOff) { g_handOff = std::move(handOff); }
bool secondStartHandedOff() { return g_handedOff; }

bool fncFormLoadStartUp()
{
    TrappingString = QStringLiteral("Loading all controls and settings");
    subInitErrorReporting();
    // The test precedes the recovery, so a second start leaves before it can touch files the
    // running instance is using.
    if (!fncIsFirstInstance())
        return false;
    subRecoverInterruptedWork();
    return true;
}

bool holdsInstanceLock() { return g_soleInstance; }

void subRecoverInterruptedWork() { leftovers::sweepAtStart(g_soleInstance); }

void subShutdownRemoveTempFolder()
{
    if (g_soleInstance)
        tempfolder::removeFolders();
}

void subShutdownSaveSettings()
{
    TrappingString = QStringLiteral("Saving Settings before termination");
    subSaveSettings();
}

void subShutdownRelease()
{
    CurrentFile.reset();
    FileSystem.reset();
}

void subShutdownDeleteTempFiles()
{
    // Errors are swallowed here so that a page file that cannot be deleted does not stop the
    // shutdown.
    ignoringErrors([] { subDeleteTempPageFiles(); });
}
