#pragma once

#include <QString>
#include <QStringList>

namespace glyphcaster {

// What the window's command line asks for. Read before the toolkit starts, so --help and
// --version work without a display; the toolkit's own options (-platform and the like) are
// taken out by the toolkit afterwards and never reach WindowPaths.
enum class WindowRequest { Run, Help, Version };
WindowRequest ParseWindowCommandLine(const QStringList& arguments);

// The files and folders to list, from the arguments the toolkit left (the program's name first):
// relative paths taken from the working folder, file:// addresses as the files they name, and
// everything after "--" as a path even when it starts with "-".
QStringList WindowPaths(const QStringList& arguments, const QString& workingFolder);

QString WindowHelpText();

}  // namespace glyphcaster
