#pragma once

#include <QIcon>
#include <QImage>

namespace glyphcaster {

// The program's icon, drawn here: a dark tile with a grid of light cells that grow from one
// corner to the other, the way a character ramp grows from light to dark.
QImage DrawProgramIcon(int size);
// The same icon as scalable vector graphics, for desktops that draw icons at any size.
QByteArray ProgramIconSvg();
QIcon ProgramIcon();

}  // namespace glyphcaster
