#pragma once

// The desktop's own programs the program hands a file to (here the freedesktop ones on Linux).
// A port implements this file for its own system; docs/PORTING.md says how.
#include <QString>
#include <QStringList>

namespace glyphcaster::platform {

// The command that opens a file or folder with the desktop's program for it; it ends with a
// status other than 0 when nothing could open it.
struct Command {
    QString program;
    QStringList arguments;
};
Command OpenWithTheDesktop(const QString& path);

}  // namespace glyphcaster::platform
