#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace glyphcaster {

// What the window's command line asks for. Read before the toolkit starts, so --help and
// --version work without a display; the toolkit's own options (-platform and the like) are
// taken out by the toolkit afterwards and never reach WindowPaths.
enum class WindowRequest { Run, Help, Version };
WindowRequest ParseWindowCommandLine(const QStringList& arguments);
// --new-window: a window of its own even when one is open already.
bool AsksForANewWindow(const QStringList& arguments);

// The files and folders to list, from the arguments the toolkit left (the program's name first):
// relative paths taken from the working folder, file:// addresses as the files they name, and
// everything after "--" as a path even when it starts with "-".
QStringList WindowPaths(const QStringList& arguments, const QString& workingFolder);

QString WindowHelpText();

class Form1;
// Starts the window as the program does: start-up, shown, then the files and folders of the
// command line (the toolkit's options already taken out) listed as a drop lists them.
// shown: the window around the client area, when there is one.
void StartWindow(Form1& window, const QStringList& arguments, const QString& workingFolder,
                 QWidget* shown = nullptr);

}  // namespace glyphcaster
