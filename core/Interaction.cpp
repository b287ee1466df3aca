/*
 * Carries the program's questions to the user through one replaceable object. ui() returns the
 * installed responder or the built-in QtInteraction, and MsgBox and the dialogfolder functions go
 * through it, so a responder sees their requests after captions and start folders are filled in.
 * QtInteraction translates classic style values and "|" filters into Qt's terms and turns the
 * user's choice back into the classic answers. The responder, the default title and the remembered
 * folders live in function-local statics for the length of the run.
 */
#include "core/Interaction.h"
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QHash>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace vbmsg {
namespace {
// The low three bits choose the button set: style 292 (4 + 32 + 256) gives 292 & 7 = 4, Yes and
// No. Values 6 and 7 have no set and get OK alone. The list order matters, because defaultAnswer
// picks by position.
QList<int> answersOf(int style)
{
    switch (style & 7) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
    }
}
}

int defaultAnswer(int style)
{
    const QList<int> a = answersOf(style);
    // The third button is tested first, so it wins when both bits are set. Style 260 (Yes/No,
    // second button) gives index 1, vbNo; style 516 asks for a third button that Yes/No lacks, so
    // value falls back to the first, vbYes.
    const int idx = (style & vbDefaultButton3) ? 2 : (style & vbDefaultButton2) ? 1 : 0;
    return a.value(idx, a.first());
}

int escapeAnswer(int style)
{
    const QList<int> a = answersOf(style);
    // Cancel is preferred wherever the box has it, so Yes/No/Cancel gives vbCancel, not vbNo.
    if (a.contains(vbCancel))
        return vbCancel;
    if (a.size() == 1)
        return a.first();
    return vbNo;  // Yes/No boxes and Abort/Retry/Ignore cannot be escaped; treat as the negative answer
}
}

Interaction::~Interaction() = default;

namespace {
QtInteraction& qtInteraction()
{
    static QtInteraction q;
    return q;
}
Interaction*& current()
{
    // Null stands for the built-in QtInteraction. The pointer is not owned, so a responder must
    // stay alive until another one or nullptr is installed.
    static Interaction* c = nullptr;
    return c;
}
QString& titleSlot()
{
    static QString t;
    return t;
}
}

Interaction& ui() { return current() ? *current() : qtInteraction(); }
void setInteraction(Interaction* responder) { current() = responder; }
void setDefaultMessageTitle(const QString& title) { titleSlot() = title; }
const QString& defaultMessageTitle() { return titleSlot(); }

int MsgBox(const QString& prompt, int style, const QString& title, QWidget* owner)
{
    const QString caption = title.isEmpty() ? defaultMessageTitle() : title;
    // Without an owner the active window becomes the parent, so the box is modal to what the user
    // is working in.
    return ui().messageBox(owner ? owner : QApplication::activeWindow(), prompt, style, caption);
}

QStringList convertDialogFilter(const QString& vbFilter)
{
    QStringList out;
    const QStringList parts = vbFilter.split(QLatin1Char('|'));
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    // Parts are taken in pairs: "Text|*.txt;*.log|All|*" gives "Text (*.txt *.log)" and "All (*)".
    // A last description without a pattern is left out, and an empty filter gives an empty list.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QStringList patterns = parts[i + 1].split(separators, Qt::SkipEmptyParts);
        QString desc = parts[i].trimmed();
        // A description that already ends in its own pattern list does not get it twice; Qt reads the
        // patterns from the last parentheses, separated by blanks.
        const qsizetype open = desc.lastIndexOf(QLatin1Char('('));
        // "Text (*.txt)" with the pattern "*.txt" is cut to "Text" here, and the next step puts
        // the list back once. Parentheses that hold anything else stay in the description.
        if (desc.endsWith(QLatin1Char(')')) && open >= 0
            && desc.mid(open + 1, desc.size() - open - 2).split(separators, Qt::SkipEmptyParts) == patterns)
            desc = desc.left(open).trimmed();
        out << QStringLiteral("%1 (%2)").arg(desc, patterns.join(QLatin1Char(' ')));
    }
    return out;
}

int QtInteraction::messageBox(QWidget* owner, const QString& prompt, int style, const QString& title)
{
    using namespace vbmsg;
    QMessageBox box(owner);
    box.setWindowTitle(title);
    box.setText(prompt);
    // The icon is a number in these bits, not a set of flags: vbExclamation is 48, which is 16 +
    // 32, so the masked value must be compared whole.
    switch (style & 0x70) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct B {
        int answer;
        QMessageBox::StandardButton button;
    };
    // Read in both directions: from answer to Qt button when the box is built, and from clicked
    // button to answer afterwards.
    static const B table[] = {{vbOK, QMessageBox::Ok},         {vbCancel, QMessageBox::Cancel},
                              {vbAbort, QMessageBox::Abort},   {vbRetry, QMessageBox::Retry},
                              {vbIgnore, QMessageBox::Ignore}, {vbYes, QMessageBox::Yes},
                              {vbNo, QMessageBox::No}};
    QList<int> answers;
    switch (style & 7) {
    case vbOKCancel: answers = {vbOK, vbCancel}; break;
    case vbAbortRetryIgnore: answers = {vbAbort, vbRetry, vbIgnore}; break;
    case vbYesNoCancel: answers = {vbYes, vbNo, vbCancel}; break;
    case vbYesNo: answers = {vbYes, vbNo}; break;
    case vbRetryCancel: answers = {vbRetry, vbCancel}; break;
    default: answers = {vbOK}; break;
    }
    QMessageBox::StandardButtons buttons;
    for (int a : answers)
        for (const B& b : table)
            if (b.answer == a)
                buttons |= b.button;
    box.setStandardButtons(buttons);
    const int def = defaultAnswer(style);
    for (const B& b : table)
        if (b.answer == def)
            box.setDefaultButton(b.button);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const B& b : table)
        if (b.button == clicked)
            return b.answer;
    // Reached when the box closed without one of the table's buttons being clicked.
    return escapeAnswer(style);
}

FileDialogResult QtInteraction::fileDialog(const FileDialogRequest& r) { return runFileDialog(r, false); }

FileDialogResult QtInteraction::runFileDialog(const FileDialogRequest& r, bool native)
{
    QFileDialog dlg(r.owner, r.title);
    // An extension panel forces Qt's own dialog even when native is true, because the panel is
    // added to that dialog's layout.
    dlg.setOption(QFileDialog::DontUseNativeDialog, !native || r.extensionPanel);
    // The program asks before replacing a file itself, in its own words.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = convertDialogFilter(r.filter);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // The index counts from 1 and is held within the list: with three filters, 0 selects the
        // first and 9 the third.
        dlg.selectNameFilter(filters.value(qBound(1, r.filterIndex, int(filters.size())) - 1));
    }
    if (!r.initialDir.isEmpty())
        dlg.setDirectory(r.initialDir);
    if (!r.fileName.isEmpty())
        dlg.selectFile(r.fileName);
    if (r.extensionPanel) {
        // The panel gets a new row under the existing ones, across all columns. Should the layout
        // not be a grid, the dialog opens without it.
        if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout()))
            grid->addWidget(r.extensionPanel, grid->rowCount(), 0, 1, grid->columnCount());
    }
    FileDialogResult res;
    // Kept when the user cancels or the selected filter is not found in the list.
    res.filterIndex = r.filterIndex;
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) {
        res.fileName = dlg.selectedFiles().first();
        const int chosen = int(filters.indexOf(dlg.selectedNameFilter()));
        if (chosen >= 0)
            res.filterIndex = chosen + 1;
    }
    // Adding the panel made it a child of dlg, which would delete it on leaving this function.
    // Detaching it leaves it alive, without a parent.
    if (r.extensionPanel)
        r.extensionPanel->setParent(nullptr);
    return res;
}

std::optional<QColor> QtInteraction::colorDialog(QWidget* owner, const QColor& initial, bool)
{
    QColorDialog dlg(initial, owner);
    dlg.setOption(QColorDialog::DontUseNativeDialog, true);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    // selectedColor is the colour confirmed with OK, so it is read only after exec returned
    // Accepted.
    return dlg.selectedColor();
}

QString QtInteraction::folderDialog(QWidget* owner, const QString& prompt, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(owner, prompt, startFolder,
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}

int QtInteraction::execModal(QDialog& dialog) { return dialog.exec(); }

QAction* QtInteraction::popupMenu(QMenu& menu, const QPoint& globalPos) { return menu.exec(globalPos); }

bool QtInteraction::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

namespace dialogfolder {
namespace {
std::function<QString()>& listedSource()
{
    // Holds a function, not a path, so each startFolder call that needs the listed folder asks for
    // the current one.
    static std::function<QString()> f;
    return f;
}
QHash<QString, QString>& lastFolders()
{
    // Keys are lower-case extensions, "" for filters without one and "/" for picked folders.
    static QHash<QString, QString> h;
    return h;
}
// The kind of file a filter asks for: its first "*.ext" pattern's extension, lower case.
QString kindOf(const QString& filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch m = pattern.match(filter);
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}
}

void setListedFolderSource(std::function<QString()> source) { listedSource() = std::move(source); }

QString startFolder(const QString& filter)
{
    // "Pictures|*.PNG;*.jpg" has the kind "png". "All|*.*" has no plain extension, so it shares
    // the "" entry with similar filters.
    const QString last = lastFolders().value(kindOf(filter));
    // The folder may have been removed or unmounted since it was remembered, so it is checked
    // again.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    // Calling an empty std::function throws, hence the test before the call.
    const QString listed = listedSource() ? listedSource()() : QString();
    if (!listed.isEmpty() && QFileInfo(listed).isDir())
        return listed;
    return QDir::homePath();
}

void remember(const QString& filter, const QString& chosenPath)
{
    // A cancelled dialog gives an empty path and leaves the earlier folder remembered. For
    // "/home/u/a.txt" the stored folder is "/home/u".
    if (!chosenPath.isEmpty())
        lastFolders().insert(kindOf(filter), QFileInfo(chosenPath).absolutePath());
}

FileDialogResult fileDialog(FileDialogRequest request)
{
    // The request is taken by value, so filling in the folder does not touch the caller's copy.
    if (request.initialDir.isEmpty())
        request.initialDir = startFolder(request.filter);
    const FileDialogResult res = ui().fileDialog(request);
    remember(request.filter, res.fileName);
    return res;
}

QString folderDialog(QWidget* owner, const QString& prompt, const QString& start)
{
    // Folders are their own kind: no filter's extension can be "/".
    static const QString kFolders = QStringLiteral("/");
    QString from = start;
    if (from.isEmpty() || !QFileInfo(from).isDir()) {
        from = lastFolders().value(kFolders);
        // An empty filter has the kind "", so this tries the folder last used for filters without
        // an extension, then the listed folder, then home.
        if (from.isEmpty() || !QFileInfo(from).isDir())
            from = startFolder(QString());
    }
    const QString chosen = ui().folderDialog(owner, prompt, from);
    // The picked folder itself is stored, so absoluteFilePath is used; absolutePath would give its
    // parent.
    if (!chosen.trimmed().isEmpty())
        lastFolders().insert(kFolders, QFileInfo(chosen).absoluteFilePath());
    return chosen;
}
}
