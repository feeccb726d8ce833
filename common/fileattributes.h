#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// File attributes in the program's own terms (the marks its folder-scan rules are written in),
// mapped from POSIX:
//   directory      a folder, or a link to one;
//   reparse point  a symbolic link;
//   hidden         a name starting with ".";
//   read-only      no write permission bit at all;
//   archive        a regular file (every written file carries it, as the rules expect);
//   system         together with hidden, the folders a scan must never walk into: mount points
//                  of virtual file systems (/proc, /sys, /dev, /run and every other mount of
//                  proc, sysfs, devtmpfs, devpts, cgroup, debugfs, tracefs, securityfs, and of
//                  tmpfs under /run) and trash folders. They carry exactly hidden + system
//                  (+ directory, + reparse point for a link), as such folders do where the rules
//                  come from.
namespace glyphcaster {

enum FileAttribute : quint32 {
    kAttrReadOnly = 1,
    kAttrHidden = 2,
    kAttrSystem = 4,
    kAttrDirectory = 16,
    kAttrArchive = 32,
    kAttrReparsePoint = 1024,
};

// The attribute total of the path; empty when the path cannot be examined.
std::optional<quint32> FileAttributesOf(const QString& path);

// True for a mount point of a virtual file system or a trash folder (see above).
bool IsSystemFolder(const QString& path);

}  // namespace glyphcaster
