#pragma once

#include <QIcon>
#include <QImage>

namespace glyphcaster {

// The program's icon, drawn here: a dark tile with a grid of light cells that grow from one
// corner to the other, the way a character ramp grows from light to dark.
QImage DrawProgramIcon(int size);
// The name it is installed under in the icon theme (hicolor/*/apps/glyphcaster.png), as the menu
// entry's Icon key and the desktop's notifications name it.
inline constexpr char kProgramIconName[] = "glyphcaster";
// The same icon as scalable vector graphics, for desktops that draw icons at any size.
QByteArray ProgramIconSvg();
QIcon ProgramIcon();

}  // namespace glyphcaster
