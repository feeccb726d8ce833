#pragma once

#include <QIcon>
#include <QImage>

namespace glyphcaster {

// The program's icon, drawn here: a dark tile with a grid of light cells that grow from one
// corner to the other, the way a character ramp grows from light to dark.
QImage DrawProgramIcon(int size);
QIcon ProgramIcon();

}  // namespace glyphcaster
