#pragma once

// Art of patterns of parts (block elements, braille), each part of a character standing for one
// pixel of the picture, or for the pixels it covers in a cell drawn finer.
#include <optional>

#include "art/renderer.h"
#include "art/symbols.h"

namespace glyphcaster {

// Art of the style's way of patterns (its Patterns in symbols.h): a part inked where its pixel
// is dark (dithered), in the colour of the pixels under the ink. With two colours per cell each
// cell takes the pattern, and the two colours, that fit its parts' colours best. A cell drawn
// finer, for a width, is matched with the patterns as they are drawn, and split in two colours
// by the way's further characters too (splitExtras).
std::optional<ColouredText> DrawPatterns(const QImage& picture, const DrawingStyle& style,
                                         const RenderHooks& hooks);

// The block for a pattern of inked quadrants: bit 0 the upper left, 1 the upper right, 2 the
// lower left, 3 the lower right.
char32_t BlockFor(int quadrants);
// The braille pattern for dots raised at (x, y) of its 2 x 4 dots.
char32_t BrailleFor(const bool (&dots)[4][2]);

}  // namespace glyphcaster
