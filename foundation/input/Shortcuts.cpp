/*
 * Builds one fixed list of commands with their keys and looks rows up in it by command. Both
 * lookups go through table(), so a key changed there changes the binding data and the tip text
 * together. tipWithKey() depends on entry() for the row and shows that row's first key.
 */
#include "foundation/input/Shortcuts.h"

namespace shortcuts {

const std::vector<Entry>& table()
{
    // Built on the first call and kept until the program ends, so the references that entry()
    // returns stay valid.
    static const std::vector<Entry> t{
        {ChooseFolder,
         QStringLiteral("Choose a folder to browse"),
         {QKeySequence(Qt::CTRL | Qt::Key_O)},
         QStringLiteral("Ctrl + O")},
        {Quit, QStringLiteral("Quit"), {QKeySequence(Qt::CTRL | Qt::Key_Q)}, QStringLiteral("Ctrl + Q")},
        {PrintPreview,
         QStringLiteral("Print the previewed image"),
         {QKeySequence(Qt::CTRL | Qt::Key_P)},
         QStringLiteral("Ctrl + P")},
        {SavePreviewAs,
         QStringLiteral("Save preview as"),
         {QKeySequence(Qt::CTRL | Qt::Key_S)},
         QStringLiteral("Ctrl + S")},
        {FullScreen,
         QStringLiteral("Full-screen preview (Escape leaves)"),
         {QKeySequence(Qt::Key_F11)},
         QStringLiteral("F11")},
        {ZoomIn,
         QStringLiteral("Zoom in"),
         {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Plus)},
         QStringLiteral("+")},
        {ZoomOut,
         QStringLiteral("Zoom out"),
         {QKeySequence(Qt::Key_Minus), QKeySequence(Qt::CTRL | Qt::Key_Minus)},
         QStringLiteral("-")},
        {BestFit, QStringLiteral("Best fit"), {QKeySequence(Qt::CTRL | Qt::Key_0)}, QStringLiteral("Ctrl + 0")},
        {Refresh, QStringLiteral("Refresh the file list"), {QKeySequence(Qt::Key_F5)}, QStringLiteral("F5")},
    };
    return t;
}

const Entry& entry(Command command)
{
    for (const Entry& e : table())
        if (e.command == command)
            return e;
    // A command without a row gets the first row, because a reference must refer to something.
    return table().front();
}

QString tipWithKey(const QString& tip, Command command)
{
    // ZoomIn has two keys and the first is shown, so "Zoom in" becomes "Zoom in (+)".
    const QString key = entry(command).keys.value(0).toString(QKeySequence::NativeText);
    return tip.isEmpty() ? key : tip + QStringLiteral(" (") + key + u')';
}

}  // namespace shortcuts
