// The window's command line: --help, --version, --new-window, and the files and folders to list.
#include "app/window/commandline.h"

#include <QDir>
#include <QUrl>

#include "common/paths.h"

#include "app/window/form1.h"

namespace glyphcaster {

namespace {
const QString kEndOfOptions = QStringLiteral("--");

// A lone "-" is not an option, so it is listed as a path.
bool IsOption(const QString& argument) {
    return argument.size() > 1 && argument.startsWith(u'-');
}
}  // namespace

// mid(1) skips the program's name. The first of --help, -h or --version wins, so "--version
// --help" gives Version. Anything after "--" is a file name, even "--help".
WindowRequest ParseWindowCommandLine(const QStringList& arguments) {
    for (const QString& argument : arguments.mid(1)) {
        if (argument == kEndOfOptions) break;
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return WindowRequest::Help;
        if (argument == QLatin1String("--version")) return WindowRequest::Version;
    }
    return WindowRequest::Run;
}

// Like the scan above, this stops at "--", so a file named "--new-window" given after it opens no
// new window.
bool AsksForANewWindow(const QStringList& arguments) {
    for (const QString& argument : arguments.mid(1)) {
        if (argument == kEndOfOptions) break;
        if (argument == QLatin1String("--new-window")) return true;
    }
    return false;
}

// Relative paths are resolved against workingFolder and cleaned, while absolute paths are only
// cleaned. For example, with "/home/u", the arguments "pics/../a.png -- -b.png" give
// "/home/u/a.png" and "/home/u/-b.png". Options before "--", such as --new-window, are skipped.
QStringList WindowPaths(const QStringList& arguments, const QString& workingFolder) {
    QStringList paths;
    bool optionsEnded = false;
    for (const QString& argument : arguments.mid(1)) {
        if (!optionsEnded && argument == kEndOfOptions) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && IsOption(argument)) continue;  // the toolkit's, already applied
        const QUrl url(argument);
        const QString path = url.isLocalFile() ? LocalPathOf(url) : argument;
        paths << QDir::cleanPath(QDir(workingFolder).absoluteFilePath(path));
    }
    return paths;
}

// The order matters: Form_Load runs before the window is shown, and the command line's paths are
// added only once it is on screen. When shown is given, that outer window is shown instead of the
// form.
void StartWindow(Form1& window, const QStringList& arguments, const QString& workingFolder,
                 QWidget* shown) {
    window.Form_Load();
    (shown ? shown : &window)->show();
    window.AddCommandLinePaths(WindowPaths(arguments, workingFolder));
}

QString WindowHelpText() {
    return QStringLiteral(
        "Usage: glyphcaster [OPTION]... [FILE|FOLDER]...\n"
        "Gathers pictures in a list and turns each into a text-art file, one character\n"
        "per pixel, with a choice of size, a ramp of characters and where results go.\n"
        "\n"
        "Files and folders given are added to the list as dropping them on it adds them:\n"
        "a folder is searched through its whole tree. Every choice is remembered per\n"
        "user in ~/.config/Corvane.ini, section [Glyphcaster].\n"
        "\n"
        "While your window is open, starting the program again hands the files to it\n"
        "(added as a drop adds them, for the next run if one is going) and brings it to\n"
        "the front.\n"
        "\n"
        "      --new-window  open another window all the same\n"
        "  -h, --help        show this help\n"
        "      --version     show the version\n"
        "  --                every argument after this is a file or folder\n"
        "\n"
        "The toolkit's own options (-platform, -style and the like) are accepted too.\n"
        "The same conversion runs from a shell as glyphcaster-cli.\n");
}

}  // namespace glyphcaster
