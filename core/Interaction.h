#pragma once
// The one seam through which the program asks the user anything: message boxes, file, colour and folder
// dialogs, modal windows, pop-up menus and opened addresses. The program runs with QtInteraction; a test
// installs a scripted responder (tests/support) that records what was asked and answers it.
#include <QColor>
#include <QPoint>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QWidget;
class QDialog;
class QMenu;
class QAction;

namespace vbmsg {
// Buttons, icons and defaults of a message box, as the classic MsgBox style values.
enum Style : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
    vbApplicationModal = 0,
    vbSystemModal = 4096,
};
// Answers.
enum Result : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };
// The answer a box gives when its default button is taken (Enter).
int defaultAnswer(int style);
// The answer a box gives when it is closed with Escape or its close box.
int escapeAnswer(int style);
}

struct FileDialogRequest {
    bool save = false;
    QString title;
    QString fileName;     // start name or path
    QString filter;       // "Description|*.ext;*.ext2|Other|*.x": pairs separated by "|"
    int filterIndex = 1;  // 1-based, as the caller chose
    int flags = 0;
    QString initialDir;
    QWidget* owner = nullptr;
    QWidget* extensionPanel = nullptr;  // optional panel shown inside the dialog
};

struct FileDialogResult {
    QString fileName;  // "" when cancelled
    int filterIndex = 1;
};

class Interaction {
public:
    virtual ~Interaction();
    virtual int messageBox(QWidget* owner, const QString& prompt, int style, const QString& title) = 0;
    virtual FileDialogResult fileDialog(const FileDialogRequest& request) = 0;
    // Returns the chosen colour, or nothing when cancelled.
    virtual std::optional<QColor> colorDialog(QWidget* owner, const QColor& initial, bool centreOnOwner) = 0;
    // Returns the chosen folder, "" when cancelled.
    virtual QString folderDialog(QWidget* owner, const QString& prompt, const QString& startFolder) = 0;
    // Shows a dialog modally and returns what exec() returns.
    virtual int execModal(QDialog& dialog) = 0;
    // Pops a menu up and returns the chosen action (nullptr when dismissed); the action is also triggered.
    virtual QAction* popupMenu(QMenu& menu, const QPoint& globalPos) = 0;
    // Opens an address or file with its default handler; never runs a command line.
    virtual bool openUrl(const QUrl& url) = 0;
};

// The Qt dialogs of the running program.
class QtInteraction : public Interaction {
public:
    int messageBox(QWidget* owner, const QString& prompt, int style, const QString& title) override;
    FileDialogResult fileDialog(const FileDialogRequest& request) override;
    std::optional<QColor> colorDialog(QWidget* owner, const QColor& initial, bool centreOnOwner) override;
    QString folderDialog(QWidget* owner, const QString& prompt, const QString& startFolder) override;
    int execModal(QDialog& dialog) override;
    QAction* popupMenu(QMenu& menu, const QPoint& globalPos) override;
    bool openUrl(const QUrl& url) override;

protected:
    // Shows a file dialog for the request: Qt's own, or the desktop's where native is true (never with an
    // embedded panel, which only Qt's dialog can hold).
    static FileDialogResult runFileDialog(const FileDialogRequest& request, bool native);
};

// The seam in use. Never null: QtInteraction until another one is installed.
Interaction& ui();
// Installs another responder (not owned); nullptr goes back to QtInteraction.
void setInteraction(Interaction* responder);

// Caption of message boxes that name none (the application title).
void setDefaultMessageTitle(const QString& title);
const QString& defaultMessageTitle();

// Message box through the seam; an empty title takes the application title.
int MsgBox(const QString& prompt, int style = vbmsg::vbOKOnly, const QString& title = {}, QWidget* owner = nullptr);

// Converts a "Desc|pattern|Desc|pattern" filter into Qt's ";;"-separated form ("Desc (pattern)").
QStringList convertDialogFilter(const QString& vbFilter);

// Where a file dialog opens when its caller names no folder: the folder last chosen in a dialog for the
// same kind of file (its filter's first extension) during this run, else the folder the main window's
// file list shows, else the home folder; never the program's working directory.
namespace dialogfolder {
// The folder the file list shows ("" when none); the main window installs it.
void setListedFolderSource(std::function<QString()> source);
QString startFolder(const QString& filter);
// Remembers the folder of a chosen file for its kind.
void remember(const QString& filter, const QString& chosenPath);
// The seam's file dialog with initialDir filled when the caller left it empty, and the choice remembered.
FileDialogResult fileDialog(FileDialogRequest request);
// The seam's folder picker, opening in `start` when that is a folder, else in the folder last picked in
// this run, else where a file dialog would; the choice is remembered.
QString folderDialog(QWidget* owner, const QString& prompt, const QString& start);
}
