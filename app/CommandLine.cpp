/*
 * Turns the program's arguments into an action and a list of paths, supplies the help and version
 * texts, and sorts paths by whether they exist. The parser makes one pass from left to right and
 * looks at nothing on disk; its paths go through existingAbsolutePaths afterwards. Options that
 * belong to Qt are stepped over and leave no trace in the result. Nothing here prints or exits.
 */
#include "app/CommandLine.h"
#include "foundation/errors/ErrorReport.h"
#include <QDir>
#include <QFileInfo>

namespace cmdline {
namespace {
// Qt's own options that take a value, and those that do not (QGuiApplication and the xcb platform).
const QStringList& qtOptionsWithValue()
{
    static const QStringList l{"platform",
                               "platformpluginpath",
                               "platformtheme",
                               "plugin",
                               "qwindowgeometry",
                               "qwindowicon",
                               "qwindowtitle",
                               "style",
                               "stylesheet",
                               "display",
                               "geometry",
                               "session",
                               "name",
                               "title",
                               "visual",
                               "ncols",
                               "cmap",
                               "im",
                               "inputstyle",
                               "fn",
                               "bg",
                               "fg",
                               "btn",
                               "qmljsdebugger"};
    return l;
}
const QStringList& qtFlags()
{
    static const QStringList l{"reverse", "widgetcount", "nograb", "dograb", "sync", "noxim"};
    return l;
}
}

Parsed parse(const QStringList& args)
{
    Parsed p;
    bool optionsEnd = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // A lone - counts as a path, and so does everything after --, so a file named -h can be
        // given as -- -h.
        if (optionsEnd || a == u"-" || !a.startsWith(u'-')) {
            p.paths << a;
            continue;
        }
        if (a == u"--") {
            optionsEnd = true;
        } else if (a == u"-h" || a == u"--help") {
            // The first of help and version wins: -V -h stays Version. The loop goes on, so a
            // wrong option further along still gives Unknown.
            if (p.action == Action::Start)
                p.action = Action::Help;
        } else if (a == u"-V" || a == u"--version") {
            if (p.action == Action::Start)
                p.action = Action::Version;
        } else {
            // Dashes and =value are cut off: --style=fusion and -style both become style.
            const QString name = a.mid(a.startsWith(u"--") ? 2 : 1).section(u'=', 0, 0);
            // Without = the value is the next argument, skipped so that it does not land among the
            // paths: -platform offscreen a.jpg leaves only a.jpg.
            if (qtOptionsWithValue().contains(name)) {
                if (!a.contains(u'='))
                    ++i;
            } else if (!qtFlags().contains(name)) {
                // Overrides a help or version request seen earlier; later arguments are not read.
                p.action = Action::Unknown;
                p.unknown = a;
                return p;
            }
        }
    }
    return p;
}

QString usageText()
{
    return QStringLiteral(
        "Usage: VelmoraTessivoF [FILE|FOLDER]...\n"
        "Browse folders of pictures, gather them into a basket and write them as one TIFF or PDF.\n"
        "\n"
        "  -h, --help     show this help and exit\n"
        "  -V, --version  show the version and exit\n"
        "\n"
        "A FOLDER is shown in the file list; a FILE is shown in the preview with its folder listed and the\n"
        "given files of that folder selected. When the program runs already, the files and folders are\n"
        "handed to it and its window comes to the front.\n"
        "\n"
        "Exit status: 0 done, 1 the files could not be handed to the running program, 2 a wrong option.\n");
}

QString versionText() { return QStringLiteral("VelmoraTessivoF %1\n").arg(QString::fromLatin1(kAppVersion)); }

QStringList existingAbsolutePaths(const QStringList& paths, QStringList& missing)
{
    QStringList out;
    for (const QString& p : paths) {
        const QFileInfo info(p);
        // Order and duplicates are kept. The path is tidied as text only: ../b.jpg given in
        // /home/u becomes /home/b.jpg.
        if (info.exists())
            out << QDir::cleanPath(info.absoluteFilePath());
        else
            missing << p;
    }
    return out;
}
}  // namespace cmdline
