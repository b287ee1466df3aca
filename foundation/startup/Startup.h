#pragma once
// Start-up and shutdown steps of the program, in the order the main window runs them.
#include <QString>
#include <functional>

// First step, before any window: installs the error handler and creates FileSystem (subSetupFS).
void subFormInitialize();
// Creates FileSystem when it is empty. When that fails, runs the one-time repair and retries once; when
// the retry fails too, the error is reported and FileSystem stays empty.
void subSetupFS();
// The one-time repair of subSetupFS. Nothing needs repairing on this platform; tests install a hook.
void subRegisterScriptingRuntime();
void setScriptingRuntimeRepairForTesting(void (*repair)());
// Whether subRegisterScriptingRuntime has run in this process.
bool scriptingRuntimeRepaired();

// Load steps before the window is shown: TrappingString, subInitErrorReporting and the single-instance
// test. False when another instance runs: its message has been shown and the caller must end the process
// at once, without showing or saving anything.
bool fncFormLoadStartUp();
// The single-instance test: a lock file in the user's runtime folder, held until the process ends.
// Shows the critical message captioned AppDisplayName when another instance holds it.
bool fncIsFirstInstance();
// Whether this process holds the single-instance lock (false also when no lock could be made).
bool holdsInstanceLock();
// What a killed run left (last step of fncFormLoadStartUp): interrupted insertions are put back, and
// while this process is the only instance, temporary files beside targets and the page and spool files
// of the private temporary folder are removed (core/Leftovers).
void subRecoverInterruptedWork();
extern const char* const kAlreadyRunningText;
// A start with files to hand over: when another instance holds the lock, handOff runs before the
// message; when it returns true (the running instance took the files) no message is shown.
void setSecondStartHandOff(std::function<bool()> handOff);
bool secondStartHandedOff();

// With VT_ECHO_MESSAGES set in the environment, message boxes are printed to stdout
// ("<caption>|<text>") and answered with their default button instead of being shown; lets a script
// or a test see what a headless run would have asked.
void subInstallMessageEchoWhenRequested();

// Shutdown, settings part: TrappingString, then every settings record written (subSaveSettings).
void subShutdownSaveSettings();
// Shutdown, release part: FileSystem and CurrentFile released.
void subShutdownRelease();
// Last shutdown step: the program's temporary page files are deleted and the list emptied.
void subShutdownDeleteTempFiles();
// After the main window is gone, at a normal exit: the private temporary folder goes (its files of ours,
// then the folder when nothing else is in it), unless another instance may be using it.
void subShutdownRemoveTempFolder();
