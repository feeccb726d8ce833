#pragma once

#include <QByteArray>

namespace glyphcaster::testing {

// A CMYK JPEG of the given size, its inks a repeating pattern, as print shops and some scanners
// write them (the toolkit writes none, and reads them its own way). Empty when it cannot be made.
QByteArray CmykJpeg(int width, int height);

}  // namespace glyphcaster::testing
