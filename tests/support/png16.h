#pragma once

#include <QByteArray>
#include <array>
#include <vector>

namespace glyphcaster::testing {

// 16-bit channels: red, green, blue.
using Rgb16 = std::array<quint16, 3>;

// A 16-bit-per-channel RGB PNG written by libpng, with a tRNS chunk naming the colour that is
// transparent. Pixels run row by row.
QByteArray Rgb16PngWithTransparentColour(int width, int height, const std::vector<Rgb16>& pixels,
                                         const Rgb16& transparent);

}  // namespace glyphcaster::testing
