#pragma once

// Art of block and braille characters, whose parts (2 x 2 quadrants, 2 x 4 dots) each stand for
// one pixel of the picture.
#include <optional>

#include "art/renderer.h"
#include "art/symbols.h"

namespace glyphcaster {

// Half and quadrant blocks (U+2580-U+259F), a part inked where its pixel is dark (dithered). With
// two colours per cell each cell takes the split of its four parts, and the two colours, that
// fit the parts' colours best.
std::optional<ColouredText> DrawBlocks(const QImage& picture, const DrawingStyle& style,
                                       const RenderHooks& hooks);
// Braille patterns (U+2800-U+28FF), a dot raised where its pixel is dark (dithered); the dots in
// their pixels' colour.
std::optional<ColouredText> DrawBraille(const QImage& picture, const DrawingStyle& style,
                                        const RenderHooks& hooks);

// The block for a pattern of inked quadrants: bit 0 the upper left, 1 the upper right, 2 the
// lower left, 3 the lower right.
char32_t BlockFor(int quadrants);
// The braille pattern for dots raised at (x, y) of its 2 x 4 dots, dot numbers as braille counts
// them: 1-3 and 7 down the left, 4-6 and 8 down the right; bit n - 1 for dot n.
char32_t BrailleFor(const bool (&dots)[4][2]);

}  // namespace glyphcaster
