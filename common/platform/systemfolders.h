#pragma once

// What the system itself treats as hidden and as its own folders, which the program's folder
// scan must pass by (here the conventions of Linux desktops). A port implements this file for
// its own system; docs/PORTING.md says how.
#include <QString>

namespace glyphcaster::platform {

// True for a name the system's file managers hide: a name starting with a dot.
bool IsHiddenName(const QString& name);
// That rule in words, for saying why a file was passed by: "its name starts with '.'".
QString HiddenNameRule();

// Where results go by default: the user's desktop folder; the home folder where there is no
// desktop folder (common on tiling desktops and servers), so the first conversion works.
QString DesktopOrHomeFolder();

// True for a folder the system keeps for itself (by its path as written, or as links resolve
// it): a mount point of a virtual file system (/proc, /sys, /dev, /run and every other mount of
// proc, sysfs, devtmpfs, devpts, cgroup, debugfs, tracefs, securityfs, and of tmpfs under
// /run), or a trash folder (.Trash, .Trash-UID, the user's Trash).
bool IsSystemFolderPath(const QString& path);

// The file of the monospace font whose characters shapes are chosen by, as the system installs
// it (DejaVu Sans Mono, the Debian desktop's default monospace font).
QString MonospaceFontFile();
// The font a terminal draws the characters the monospace font lacks with (braille, for one):
// DejaVu Sans, as the system installs it beside it.
QString FallbackFontFile();

}  // namespace glyphcaster::platform
